// Full-screen scaling in one pass: the 16-bit frame, in either layout,
// converted and scaled nearest-neighbour straight into an output buffer of
// 2 or 4 bytes a pixel (the window's own pixels). Each output column's
// source column comes from a map made once per output size; each distinct
// output row is computed once and the rows that repeat it are copied.
#pragma once
#include <cstdint>
#include <vector>

#include "render/surface.h"

// The source index that output index i of n shows, for a source of size m:
// the fixed-point walk of SDL's nearest-neighbour stretch (a step of
// (m << 16) / n, starting half a step in), so the picture is the one SDL's
// own scaler gave.
constexpr int32_t NearestSource(int32_t i, int32_t m, int32_t n) {
  const uint32_t step = (uint32_t(m) << 16) / uint32_t(n);
  return int32_t((step / 2 + uint32_t(i) * step) >> 16);
}

// The largest outputs the maps hold; larger pictures are cut to this.
inline constexpr int32_t MaxScaledSize = 16384;

struct TScaleMap {
  int32_t FrameW = 0, FrameH = 0;  // the source
  int32_t OutW = 0, OutH = 0;      // the picture in the output
  std::vector<uint16_t> Column;    // source column of each output column
  std::vector<uint16_t> Row;       // source row of each output row
  // How many output columns show each source column (0 for those none
  // shows), and the most of them.
  std::vector<uint16_t> Run;
  int32_t LongestRun = 0;
  // One computed output row, which the rows that repeat it copy, with room
  // for a run written past its end.
  std::vector<uint8_t> Scratch;
  static constexpr int32_t ScratchSpare = 8;

  TScaleMap()
      : Column(MaxScaledSize),
        Row(MaxScaledSize),
        Run(MaxScaledSize),
        Scratch(size_t(MaxScaledSize + ScratchSpare) * 4) {}
  // Makes the maps for a frame of frameW x frameH shown at outW x outH.
  // Nothing is allocated: the maps have their full size from the start.
  void Build(int32_t frameW, int32_t frameH, int32_t outW, int32_t outH);
};

// An output buffer: the address of the picture's top-left pixel, the bytes
// between rows, and 2 or 4 bytes a pixel.
struct TOutput {
  uint8_t* Pixels = nullptr;
  int32_t Pitch = 0;
  int32_t BytesPerPixel = 4;
};

// The 65,536 output pixel values, one for each 16-bit frame pixel.
struct TPixelTable {
  std::vector<uint32_t> Wide;    // 4-byte outputs
  std::vector<uint16_t> Narrow;  // 2-byte outputs
};

// Writes the whole picture: map.OutW x map.OutH pixels at out (nothing for
// frames wider than MaxScaledSize).
void ScaleFrame(const TSurface& frame, TScaleMap& map, const TPixelTable& table, const TOutput& out);

// Fills w x h pixels at out with value (black borders).
void FillOutput(const TOutput& out, int32_t w, int32_t h, uint32_t value);
