// The set-up the scene tests share: the real form on the headless display,
// seeded, without sound, started at a scene and ready for its first tick,
// drawing its texts with the test program's one font engine.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless_show.h"
#include "tests/test_common.h"

// A pixel pattern with every value different from its neighbours, so that
// anything drawn one pixel off shows.
inline uint16_t TestPattern(int32_t x, int32_t y) { return uint16_t(x * 157 + y * 9973 + 0x1234); }

inline void FillTestPattern(TSurface& s) {
  for (int32_t y = 0; y < s.Height; ++y)
    for (int32_t x = 0; x < s.Width; ++x) s.Row(y)[x] = TestPattern(x, y);
}

// How many pixels of two surfaces of one size differ.
inline long DifferingPixels(const TSurface& a, const TSurface& b) {
  long n = 0;
  for (int32_t y = 0; y < a.Height; ++y)
    for (int32_t x = 0; x < a.Width; ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

class SceneTest : public ::testing::Test {
 protected:
  // options come after "-nosound"; fonts replaces the shared engine.
  SceneTest(std::vector<std::string> options, uint32_t seed, IFontEngine* fonts = SharedFonts(),
            TPixelLayout layout = TPixelLayout::Layout565)
      : Show(WithoutSound(std::move(options)), seed, 0, layout, fonts) {}

  void SetUp() override {
    ASSERT_TRUE(Show.Start());
    F = Show.Form.get();
  }

  TSurface& Frame() { return F->DXDraw1.Surface; }

  THeadlessShow Show;
  TForm1* F = nullptr;

 private:
  static std::vector<std::string> WithoutSound(std::vector<std::string> options) {
    options.insert(options.begin(), "-nosound");
    return options;
  }
};
