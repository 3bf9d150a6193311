// Every glyph the show can draw: each font and size that a scene writes with,
// and the characters it writes in it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TGlyphSetEntry {
  const char* FontName;
  int32_t Points;
  std::string Characters;  // each character byte once, in ascending order
};

// The show's texts grouped by the font and size they are drawn in.
std::vector<TGlyphSetEntry> ShowGlyphSet();
