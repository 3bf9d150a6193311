// 16-bit pixels widened to 8 bits a channel, as every output of the show
// shows them: the window, the PNG pictures and the capture's video.
#pragma once
#include <cstdint>
#include <vector>

#include "render/surface.h"

// A 5- or 6-bit channel widened to 8 bits by repeating its top bits, so that
// the full value (31 or 63) gives 255.
constexpr uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
constexpr uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }

// The pixel of the given layout as 0x00RRGGBB.
constexpr uint32_t WidenToRgb(TPixelLayout layout, uint16_t pixel) {
  if (layout == TPixelLayout::Layout565)
    return (Widen5((pixel >> 11) & 31) << 16) | (Widen6((pixel >> 5) & 63) << 8) | Widen5(pixel & 31);
  return (Widen5((pixel >> 10) & 31) << 16) | (Widen5((pixel >> 5) & 31) << 8) | Widen5(pixel & 31);
}

// A table of all 65,536 pixels of the layout, each widened and then put in
// an output's own form by toOutput(0x00RRGGBB): a frame converts through it
// a look-up a pixel.
template <class TValue, class F>
void FillPixelTable(std::vector<TValue>& table, TPixelLayout layout, F toOutput) {
  table.resize(65536);
  for (uint32_t p = 0; p < 65536; ++p) table[p] = TValue(toOutput(WidenToRgb(layout, uint16_t(p))));
}
