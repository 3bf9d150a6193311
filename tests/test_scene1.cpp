// Scene 1: the noise, the sparks' re-aiming and their draw rule, the order
// and number of the frame's random draws, and the scene's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/random.h"
#include "music/beat.h"
#include "render/blend.h"
#include "render/plot.h"
#include "scenes/scene_steps.h"
#include "tests/test_common.h"
#include "tests/test_scene_fixture.h"

namespace {

TEST(Scene1Noise, ColourIsTheBeatTimesTheCoinPlus8080) {
  EXPECT_EQ(NoiseColour(0, 240), 0x8080u);
  EXPECT_EQ(NoiseColour(1, 240), 0x89E0u);  // 32896 + 2400: red 224, green 137
  EXPECT_EQ(NoiseColour(1, 10), 32996u);
  EXPECT_EQ(NoiseColour(0, 10), 0x8080u);
}

TEST(Scene1Noise, Plots38401PixelsOfOneColourYBeforeX) {
  for (TPixelLayout layout : {TPixelLayout::Layout565, TPixelLayout::Layout555}) {
    constexpr uint16_t Marker = 0x0421;
    TSurface s;
    s.Allocate(512, 384, layout, 1040);
    std::memset(s.Storage.data(), 0x77, s.Storage.size());
    FillSurface(s, Marker);
    const TColor colour = 0x89E0;
    const uint16_t device = uint16_t(ConvertColor(layout, colour));
    ASSERT_NE(device, Marker);

    RandSeed = 99;
    ASSERT_TRUE(LockSurface(s));
    PlotNoise(colour);
    UnlockSurface();
    EXPECT_EQ(RandSeed, SeedAfter(99, 2 * 38401));

    // The same draws, replayed: y then x for each of the 38,401 pixels.
    std::vector<bool> hit(512 * 384, false);
    RandSeed = 99;
    for (int k = 0; k < 38401; ++k) {
      const int32_t y = RandomBelow(384);
      const int32_t x = RandomBelow(512);
      hit[size_t(y) * 512 + size_t(x)] = true;
    }
    for (int32_t y = 0; y < 384; ++y) {
      for (int32_t x = 0; x < 512; ++x)
        ASSERT_EQ(s.Pixel(x, y), hit[size_t(y) * 512 + size_t(x)] ? device : Marker) << x << "," << y;
      for (int32_t b = 1024; b < s.Pitch; ++b) ASSERT_EQ(s.Storage[size_t(y) * s.Pitch + b], 0x77);
    }
  }
}

// The show from its start without sound, seeded, with the sparks as the
// reset left them.
struct Scene1Show : SceneTest {
  Scene1Show() : SceneTest({}, 1u) {}
  TSpark reset[80];
  void SetUp() override {
    SceneTest::SetUp();
    std::memcpy(reset, F->Sparks, sizeof reset);
  }
};
using Scene1Sparks = Scene1Show;
using Scene1 = Scene1Show;
using Scene1Band = Scene1Show;

// The draws of one frame when spark i draws exactly when drawn[i]:
// the coin, the noise, three glow coins per drawing spark, the band.
int FrameDraws(const bool (&drawn)[80]) {
  int draws = 1 + 2 * 38401 + 5;
  for (int i = 1; i <= 79; ++i) draws += drawn[i] ? 3 : 0;
  return draws;
}

TEST_F(Scene1Sparks, FirstFrameAfterAResetWithTimeStepOne) {
  F->TimeStep = 1.0;
  const uint32_t seed = RandSeed;
  F->RunScene1();  // c = 2.0, R = 2, A = 2
  const TSpark& one = F->Sparks[1];
  EXPECT_EQ(one.TargetX, 11);   // RoundEven(sin 2 * 2 * 6 = 10.91)
  EXPECT_EQ(one.TargetY, -5);   // RoundEven(cos 2 * 2 * 6 = -4.99)
  EXPECT_EQ(one.Countdown, 79.0);
  // Spark 2 counts down to 1.0 (re-aiming waits for the next frame); the
  // others count down by one and keep their targets.
  for (int i = 2; i <= 79; ++i) {
    EXPECT_EQ(F->Sparks[i].Countdown, double(i - 1)) << i;
    EXPECT_EQ(F->Sparks[i].TargetX, reset[i].TargetX) << i;
    EXPECT_EQ(F->Sparks[i].TargetY, reset[i].TargetY) << i;
  }
  // Every spark draws: spark 1's P3 is (0, 1) and P1 (2, 2); the others'
  // offsets are at least 0 and R div 2 is 1.
  bool drawn[80];
  for (bool& d : drawn) d = true;
  EXPECT_EQ(RandSeed, SeedAfter(seed, FrameDraws(drawn)));
}

TEST_F(Scene1Sparks, ProgramsVeryFirstFrameReaimsSparkOneWhichDrawsNothing) {
  ASSERT_EQ(F->TimeStep, 0.0);
  const uint32_t seed = RandSeed;
  Show.Tick(0);  // c = 1.0, R = 1, A = 1
  EXPECT_EQ(F->Scene1Clock, 1.0);
  const TSpark& one = F->Sparks[1];
  EXPECT_EQ(one.TargetX, 5);  // RoundEven(sin 1 * 6 = 5.05)
  EXPECT_EQ(one.TargetY, 3);  // RoundEven(cos 1 * 6 = 3.24)
  EXPECT_EQ(one.Countdown, 79.0);
  bool drawn[80] = {};
  for (int i = 2; i <= 79; ++i) {
    EXPECT_EQ(F->Sparks[i].Countdown, double(i)) << i;
    // d = i; P1.x = 1 + TargetX div i > 0 always; P3.y = TargetY div i + 0.
    drawn[i] = reset[i].TargetY / i > 0;
  }
  // Spark 1 has P3.y = 3 div 79 + 1 div 2 = 0: none of its glows is drawn.
  EXPECT_EQ(RandSeed, SeedAfter(seed, FrameDraws(drawn)));
}

TEST_F(Scene1Sparks, ACountdownOfExactlyOneReaims) {
  F->TimeStep = 1.0;
  F->Sparks[5].Countdown = 1.0;
  F->Sparks[6].Countdown = 1.25;
  F->RunScene1();
  EXPECT_EQ(F->Sparks[5].Countdown, 79.0);
  EXPECT_EQ(F->Sparks[5].TargetX, 11);
  EXPECT_EQ(F->Sparks[6].Countdown, 0.25);
  EXPECT_EQ(F->Sparks[6].TargetX, reset[6].TargetX);
}

// One frame rebuilt from its steps as the scene describes them, on a
// patterned frame, at clock 100 + 1 = 101: R = 101 (R div 2 = 50), A =
// RoundEven(arctan(101) * 101 = 157.65) = 158, and a spark that re-aims
// takes RoundEven(sin(101) * 606 = 273.93) = 274 and RoundEven(cos(101) *
// 606 = 540.55) = 541. Right after a sync the beat is 240, so the noise is
// 0x8080 or 0x89E0.
TEST_F(Scene1Sparks, FrameIsTheNoiseTheSparksTheBandAndTheTrails) {
  const TDXImageList& images = F->DXImageList1;
  const int32_t R = 101, A = 158;
  struct TCase {
    double countdown;
    int32_t targetX, targetY;
    int32_t d;  // the divisor, RoundEven of the counted-down value, at least 1
  };
  const TCase sparks[] = {
      {1.0, 5, 5, 79},       // re-aims to (274, 541): ox = 3, oy = 6
      {3.5, 120, 90, 2},     // 2.5 rounds to 2
      {4.5, 120, 90, 4},     // 3.5 rounds to 4
      {1.25, 120, 90, 1},    // 0.25 rounds to 0, held at 1
      {2.0, 120, 90, 1},     // 1.0: counted down, re-aims next frame
      {8.6, -100, 300, 8},   // 7.6 rounds to 8: ox = -12.5 truncated toward zero, -12
      {30.0, 300, -200, 29}, // oy = -6, P3.y = 44
      {60.0, 10, -3000, 59}, // oy = -50: P3.y = 0, not drawn
  };
  for (int32_t coin : {0, 1}) {
    uint32_t seed = 1;
    for (RandSeed = seed; RandomBelow(2) != coin; RandSeed = ++seed) {
    }
    F->TimeStep = 1.0;
    F->Scene1Clock = 100.0;
    for (int i = 1; i <= 79; ++i) {
      const TCase& c = sparks[(i - 1) % std::size(sparks)];
      F->Sparks[i] = TSpark{c.targetX, c.targetY, c.countdown};
    }
    StoreBeat(10);
    BeatSync(0, 0, 0, nullptr);
    FillTestPattern(Frame());
    TSurface expected = Frame();
    RandSeed = seed;
    F->RunScene1();
    const uint32_t after = RandSeed;

    RandSeed = seed;
    const TColor colour = RandomBelow(2) == 0 ? 0x8080 : 0x89E0;
    for (int k = 0; k <= 38400; ++k) {
      const int32_t y = RandomBelow(384), x = RandomBelow(512);
      PutPixel(expected, x, y, ConvertColor(expected.Layout, colour));
    }
    for (int i = 1; i <= 79; ++i) {
      const TCase& c = sparks[(i - 1) % std::size(sparks)];
      const bool reaims = c.countdown <= 1.0;
      const int32_t tx = reaims ? 274 : c.targetX, ty = reaims ? 541 : c.targetY;
      EXPECT_EQ(F->Sparks[i].Countdown, reaims ? 79.0 : c.countdown - 1.0) << i;
      EXPECT_EQ(F->Sparks[i].TargetX, tx) << i;
      EXPECT_EQ(F->Sparks[i].TargetY, ty) << i;
      const int32_t ox = tx / c.d, oy = ty / c.d;
      const int32_t px[3] = {A + ox, R + ox, ox}, py[3] = {A + oy, R + oy, oy + R / 2};
      if (!(py[2] > 0 && px[0] > 0)) continue;
      for (int p = 0; p < 3; ++p) {
        const int g = RandomBelow(2) + 8;
        DrawImageAdd(expected, images, g, SizedRect(px[p], py[p], 8, 8), 0, 255);
        DrawImageAdd(expected, images, g, SizedRect(px[p], R - py[p], 8, 8), 0, 255);
      }
    }
    const int32_t h = RandomBelow(300), w = RandomBelow(300), t = RandomBelow(100), l = RandomBelow(100);
    AddToRect(expected, SizedRect(l, t, 512 - w, 384 - h), TColor(RandomBelow(40) + 10));
    CopySurface(&expected, 2, 2, &expected, false);
    EXPECT_EQ(RandSeed, after) << "coin " << coin;
    EXPECT_EQ(DifferingPixels(Frame(), expected), 0) << "coin " << coin;
  }
}

TEST_F(Scene1, LastsSixHundredThirtyFramesAtTimeStepOne) {
  F->TimeStep = 1.0;
  int frames = 0;
  while (F->Scene == 1 && frames < 2000) {
    Show.Tick(0);
    ++frames;
    if (frames == 629) {
      EXPECT_EQ(F->Scene1Clock, 630.0);  // 630.0 does not end the scene
      EXPECT_EQ(F->Scene, 1);
    }
  }
  EXPECT_EQ(frames, 630);
  EXPECT_EQ(F->Scene1Clock, 631.0);
  EXPECT_EQ(F->Scene, 2);
}

TEST_F(Scene1Band, RedBandFromItsFiveDrawsMovesWithTheTrails) {
  F->TimeStep = 1.0;
  // The first frame after the reset: every spark draws (see above), so the
  // band's draws come after the coin, the noise and 79 * 3 glow coins.
  RandSeed = 2024;
  const uint32_t seed = RandSeed;
  F->RunScene1();
  RandSeed = SeedAfter(seed, 1 + 2 * 38401 + 79 * 3);
  const int32_t h = RandomBelow(300), w = RandomBelow(300), t = RandomBelow(100), l = RandomBelow(100);
  const int32_t k = RandomBelow(40) + 10;
  const TSurface& f = F->DXDraw1.Surface;
  auto red5 = [&](int32_t x, int32_t y) { return f.Pixel(x, y) >> 11; };
  // The band was added before the frame moved by (2, 2): every pixel of it
  // holds at least the band's red, whatever was below.
  const int32_t right = std::min(l + 512 - w, 510), bottom = std::min(t + 384 - h, 382);
  for (int32_t y = t; y < bottom; ++y)
    for (int32_t x = l; x < right; ++x) ASSERT_GE(red5(x + 2, y + 2), k >> 3) << x << "," << y;
  // Left of it the frame is mostly the black it started from.
  if (l > 0) {
    int black = 0;
    for (int32_t y = t; y < bottom; ++y) black += red5(l + 1, y + 2) == 0;
    EXPECT_GT(black, (bottom - t) / 2);
  }
}

}  // namespace
