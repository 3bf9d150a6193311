// 16-bit pixels widened to 8 bits a channel, as every output of the show
// shows them: the window, the PNG pictures and the capture's video.
#pragma once
#include <cstdint>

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
