// What many of the headless tests need: the generator's state some draws
// ahead, and one font engine for all the forms of a test program.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/fonts/i_fonts.h"

// The generator's state after n more draws (every draw moves it the same
// way: seed := seed * 134775813 + 1).
inline uint32_t SeedAfter(uint32_t seed, int draws) {
  for (int k = 0; k < draws; ++k) seed = seed * 134775813u + 1u;
  return seed;
}

// The font engine the forms draw their texts with, made once.
inline IFontEngine* SharedFonts() {
  static const std::unique_ptr<IFontEngine> fonts = CreateFontEngine();
  return fonts.get();
}
