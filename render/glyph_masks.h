// A glyph's pixels as bit masks, the form the canvas draws text from: each
// row of the glyph is cut into blocks of 8 pixels, one byte each, bit i of
// block j standing for column 8j + i. A row's pixels then go into the
// surface a block at a time, as a vector of 8 pixels where the processor
// has one.
#pragma once
#include <cstdint>
#include <vector>

#include "render/surface.h"

struct TGlyph;

struct TGlyphMasks {
  int32_t Width = 0, Height = 0;  // of the glyph's bitmap
  int32_t Blocks = 0;             // per row: (Width + 7) / 8
  std::vector<uint8_t> Bits;      // Height rows of Blocks bytes

  // Made from the glyph's bytes (nonzero where it has a pixel); a glyph
  // without a bitmap gives no rows. Allocates: done once per glyph.
  void Make(const TGlyph& glyph);
};

// Writes value into every pixel of the glyph, the top-left corner of its
// bitmap at (x, y), clipped to the surface; every other pixel keeps its
// value. The same pixels as writing value wherever the glyph's bytes are
// nonzero, a pixel at a time.
void DrawGlyphMasks(TSurface& surface, int64_t x, int64_t y, const TGlyphMasks& glyph, uint16_t value);
