// The glyphs the show draws, rasterised at build time by the desktop's font
// engine (tools/glyph_atlas) and compiled into the browser build, which has
// no font files of its own: its text pixels are the desktop's text pixels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/canvas.h"

// One font at one pixel height, with its glyphs in Glyphs[First .. First + Count).
struct TAtlasStrike {
  const char* FontName;
  int32_t PixelHeight;
  TFontMetrics Metrics;
  size_t First;
  size_t Count;
};

struct TAtlasGlyph {
  uint8_t Character;
  TGlyph Glyph;  // Bits point into the atlas's pixel bytes
};

extern const TAtlasStrike AtlasStrikes[];
extern const size_t AtlasStrikeCount;
extern const TAtlasGlyph AtlasGlyphs[];
