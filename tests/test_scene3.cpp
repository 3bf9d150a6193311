// Scene 3: the plasma formulas and their worked values, the plasma's coverage,
// the mode switches, the first-frame fill, the beat decay and the length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

#include "app/random.h"
#include "music/beat.h"
#include "render/blend.h"
#include "render/plot.h"
#include "scenes/plasma.h"
#include "tests/test_scene_fixture.h"

namespace {

// The sines and cosine of cell (i, j) written out from the formulas.
double SineA(double clock, int32_t n) { return std::sin(clock / 1800 * n); }
double SineB(double clock, int32_t n) { return std::sin(clock / 10000 * n); }
double CosA(int32_t i) { return std::cos(i / 40.0); }
double CosB(int32_t i) { return std::cos(i / 30.0); }

TEST(Plasma, ModeAWorkedValuesAtClock2WithBeat230) {
  const double clock = 2.0;
  const int32_t R = 2, beat = 230;
  // i = 1, j = 40: row 150, n = 54.
  const TPlasmaPair first = PlasmaValueA(SineA(clock, 54), CosA(1), beat, 1, 150, R);
  EXPECT_EQ(first.Even, 19564u);  // RoundEven(83.758 * 230 = 19264.4) + 300
  EXPECT_EQ(first.Odd, 75u);      // 1 * 1 * 150 div 2
  // i = 255, j = 100: row 270, n = 368.
  const TPlasmaPair last = PlasmaValueA(SineA(clock, 368), CosA(255), beat, 255, 270, R);
  EXPECT_EQ(last.Even, 19877u);     // RoundEven(84.074 * 230 = 19337.0) + 540
  EXPECT_EQ(last.Odd, 8778375u);    // 255 * 255 * 270 div 2
}

TEST(Plasma, ModeBWorkedValuesAtClock20) {
  // i = 1, j = 40: row 150, n = 54.
  const TPlasmaPair p = PlasmaValueB(SineB(20.0, 54), SineA(20.0, 54), CosB(1), 150);
  EXPECT_EQ(p.Even, 2310u);   // RoundEven(13.006 * 143 = 1859.9) + 450
  EXPECT_EQ(p.Odd, 39100u);   // RoundEven(15.563 * 243 = 3781.8) + 2550 + 32768
}

TEST(Plasma, AbsoluteValueOnlyOnTheFirstValueOfEachMode) {
  // Mode A with a negative product: |-19264| + 300; the second value has no sign to lose.
  EXPECT_EQ(PlasmaValueA(SineA(2.0, 54), CosA(1), -230, 1, 150, 2).Even, 19564u);
  // Mode B with c = 1 and made-up sines of -20: (5 * 2.58 - 20) * 143 = -1015.3
  // gives |-1015| + 450; (5 * 3 - 20) * 243 = -1215 keeps its sign: -1215 + 2550 + 32768.
  const TPlasmaPair b = PlasmaValueB(-20.0, -20.0, 1.0, 150);
  EXPECT_EQ(b.Even, 1465u);
  EXPECT_EQ(b.Odd, 34103u);
}

TEST(Plasma, OddPixelOfModeATruncates) {
  // 3 * 3 * 152 = 1368; 1368 div 5 = 273 (273.6 truncated).
  EXPECT_EQ(PlasmaValueA(0.0, 1.0, 240, 3, 152, 5).Odd, 273u);
}

TEST(Plasma, ModesTakeTurnsEvery20UnitsOfR) {
  const struct { double clock; int32_t mode; } cases[] = {
      {2.0, 0},  {19.0, 0}, {18.5, 0}, {19.5, 1}, {20.0, 1}, {20.5, 1}, {39.0, 1},
      {39.5, 0}, {40.0, 0}, {59.0, 0}, {60.0, 1}, {400.0, 0}, {401.0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PlasmaMode(RoundEven(c.clock)), c.mode) << c.clock;
}

TEST(Plasma, FastRoundingAgreesWithRoundEven) {
  const double values[] = {0.5,         1.5,          2.5,        -2.5,     -3.5,        19264.39,
                           -19264.5,    19265.5,      3781.8,     1e-300,   -0.49999999, 2147483646.5,
                           2147483647.0, 2147483648.0, -2147483649.0, 1e300, std::nan("")};
  for (double v : values) EXPECT_EQ(RoundEvenFast(v), RoundEven(v)) << v;
}

// Plots one frame's plasma into a padded test surface filled with a marker
// and compares every pixel and every padding byte with the cell formulas.
struct TPlasmaCase {
  double clock;
  TPixelLayout layout;
};

// How a case is shown in the test's name: without it the name would show
// the struct's bytes, padding included, and change from build to build.
void PrintTo(const TPlasmaCase& c, std::ostream* os) {
  *os << "clock " << c.clock << (c.layout == TPixelLayout::Layout565 ? " 565" : " 555");
}

class PlasmaCoverage : public ::testing::TestWithParam<TPlasmaCase> {};

TEST_P(PlasmaCoverage, Plots31110PixelsOnEvenRowsFromColumn2) {
  const TPlasmaCase pc = GetParam();
  constexpr uint16_t Marker = 0xA5A5;
  TSurface s;
  s.Allocate(512, 384, pc.layout, 1100);
  std::memset(s.Storage.data(), 0x5A, s.Storage.size());
  FillSurface(s, Marker);
  StoreBeat(230);
  const int32_t R = RoundEven(pc.clock);
  ASSERT_TRUE(LockSurface(s));
  PlotPlasma(pc.clock, R);
  UnlockSurface();

  int plotted = 0;
  for (int32_t y = 0; y < 384; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      uint32_t want = Marker;
      const bool inBand = y >= 150 && y <= 270 && y % 2 == 0 && x >= 2;
      if (inBand) {
        const int32_t i = x / 2, j = (y - 70) / 2, n = i + j + 13;
        TColor rgb;
        if (PlasmaMode(R) == 0) {
          const int32_t v = RoundEven(((CosA(i) + 14) * 5.58 + SineA(pc.clock, n)) * 230);
          rgb = x % 2 == 0 ? TColor(std::abs(v) + 2 * y) : TColor((i * i * y) / R);
        } else {
          const double c = CosB(i);
          rgb = x % 2 == 0 ? TColor(std::abs(RoundEven(((c + 4) * 2.58 + SineB(pc.clock, n)) * 143)) + 3 * y)
                           : TColor(RoundEven(((c + 4) * 3 + SineA(pc.clock, n)) * 243) + 17 * y + 0x8000);
        }
        want = ConvertColor(pc.layout, rgb);
        ++plotted;
      }
      ASSERT_EQ(s.Pixel(x, y), want) << x << "," << y;
    }
    for (int32_t b = 1024; b < s.Pitch; ++b) ASSERT_EQ(s.Storage[size_t(y) * s.Pitch + b], 0x5A) << y;
  }
  EXPECT_EQ(plotted, 31110);
}

INSTANTIATE_TEST_SUITE_P(ModesAndLayouts, PlasmaCoverage,
                         ::testing::Values(TPlasmaCase{2.0, TPixelLayout::Layout565},
                                           TPlasmaCase{20.0, TPixelLayout::Layout565},
                                           TPlasmaCase{47.0, TPixelLayout::Layout555},
                                           TPlasmaCase{401.0, TPixelLayout::Layout565},
                                           TPlasmaCase{233.5, TPixelLayout::Layout555}));

// The show started at scene 3 without sound, seeded, ticks of no work.
struct Scene3 : SceneTest {
  Scene3() : SceneTest({"-scene3"}, 7u) {}
  uint16_t& corner() { return Frame().Row(0)[0]; }
};

TEST_F(Scene3, FirstFrameFillHappensTwiceWhenTheShowStartsAtScene3) {
  const uint16_t green = uint16_t(DeviceColor(F->DXDraw1.Surface, RGB(0, 70, 0)));
  ASSERT_EQ(green, (70 >> 2) << 5);
  const struct { double clockAfter; bool filled; } frames[] = {{1.0, true}, {2.0, true}, {3.0, false}};
  for (const auto& f : frames) {
    corner() = 0x1234;  // the corner is drawn by nothing but the fill
    Show.Tick(0);
    EXPECT_EQ(F->Scene3Clock, f.clockAfter);
    EXPECT_EQ(corner(), f.filled ? green : 0x1234) << f.clockAfter;
  }
}

TEST_F(Scene3, OnlyAClockOfExactlyOneFills) {
  F->Scene3Clock = 1.5;
  corner() = 0x1234;
  Show.Tick(0);
  EXPECT_EQ(corner(), 0x1234);
}

TEST_F(Scene3, LastsFourHundredFramesAtTimeStepOne) {
  F->TimeStep = 1.0;
  int frames = 0;
  while (F->Scene == 3 && frames < 1000) {
    Show.Tick(0);
    ++frames;
    if (frames == 399) {
      EXPECT_EQ(F->Scene3Clock, 400.0);  // 400.0 does not end the scene
      EXPECT_EQ(F->Scene, 3);
    }
  }
  EXPECT_EQ(frames, 400);
  EXPECT_EQ(F->Scene3Clock, 401.0);
  EXPECT_EQ(F->Scene, 4);
}

TEST_F(Scene3, BeatDecaysByTenPerFrameDownToTen) {
  ASSERT_EQ(LoadBeat(), 240);
  for (int k = 1; k <= 30; ++k) {
    Show.Tick(0);
    EXPECT_EQ(LoadBeat(), std::max(240 - 10 * k, 10)) << k;
  }
  StoreBeat(7);
  Show.Tick(0);
  EXPECT_EQ(LoadBeat(), 7);
}

TEST_F(Scene3, ASyncSetsTheBeatTo240AndTheNextFrameLowersItTo230) {
  for (int32_t level : {10, 120, 240, -5}) {
    StoreBeat(level);
    BeatSync(0, 0, 0, nullptr);
    EXPECT_EQ(LoadBeat(), 240) << level;
    Show.Tick(0);
    EXPECT_EQ(LoadBeat(), 230) << level;
  }
}

// One frame rebuilt from its steps as the scene describes them, on a
// patterned frame: the plasma light plain at (-60, 150), or added with a
// random strength into SizedRect(l, 150, 605, 120), l from -60 to -46; the
// plasma; the caption in black "fixedsys" 14 at (5, 270); the band over rows
// 110 to 309 lifted by red 50 to 149; the symbol at (300, 250).
TEST_F(Scene3, FrameIsTheLightThePlasmaTheCaptionTheBandAndTheSymbol) {
  const TDXImageList& images = F->DXImageList1;
  // The plain light; the added one at its two extremes, l = -60 and -46.
  const struct { int32_t coin, jitter; } cases[] = {{0, -1}, {1, 0}, {1, 14}};
  for (const auto& c : cases) {
    const int32_t coin = c.coin;
    auto drawsThem = [&](uint32_t s) {
      RandSeed = s;
      if (RandomBelow(2) != coin) return false;
      if (coin == 0) return true;
      RandomBelow(255);
      return RandomBelow(15) == c.jitter;
    };
    uint32_t seed = 1;
    while (!drawsThem(seed)) ++seed;
    F->Scene3Clock = 40.5;  // not the first frame: no fill
    F->TimeStep = 1.0;
    StoreBeat(130);
    FillTestPattern(Frame());
    TSurface expected = Frame();
    RandSeed = seed;
    Show.Tick(0);
    const uint32_t after = RandSeed;

    RandSeed = seed;
    const double clock = 41.5;
    const int32_t R = 42;  // 41.5 rounds to the even 42: mode (42 div 20) mod 2 = 0, the beat mode
    EXPECT_EQ(LoadBeat(), 120);  // lowered before the plasma reads it
    if (RandomBelow(2) == 0) {
      DrawImage(expected, images, 7, -60, 150);
    } else {
      const int32_t alpha = RandomBelow(255);
      const int32_t left = RandomBelow(15) - 60;
      DrawImageAdd(expected, images, 7, SizedRect(left, 150, 605, 120), 0, alpha);
    }
    ASSERT_TRUE(LockSurface(expected));
    PlotPlasma(clock, R);
    UnlockSurface();
    TCanvas caption;
    caption.Attach(&expected, SharedFonts());
    caption.Brush.Style = TBrushStyle::bsClear;
    caption.Font.SetName("fixedsys");
    caption.Font.Size = 14;
    caption.Font.Color = 0;
    caption.TextOut(5, 270, "butterbrot mit marmelade");
    AddToRect(expected, SizedRect(0, 110, 512, 200), TColor(RandomBelow(100) + 50));
    DrawImage(expected, images, 13, 300, 250);
    EXPECT_EQ(RandSeed, after) << "coin " << coin << " jitter " << c.jitter;
    EXPECT_EQ(F->Scene3Clock, clock);
    EXPECT_EQ(DifferingPixels(Frame(), expected), 0) << "coin " << coin << " jitter " << c.jitter;
  }
}

TEST_F(Scene3, DrawsTheLightsCoinItsStrengthAndJitterThenTheBand) {
  for (int frame = 0; frame < 40; ++frame) {
    const uint32_t before = RandSeed;
    Show.Tick(0);
    const uint32_t after = RandSeed;
    // Replay: the coin, on 1 the alpha and the left edge, then the band colour.
    RandSeed = before;
    if (RandomBelow(2) == 1) {
      RandomBelow(255);
      RandomBelow(15);
    }
    RandomBelow(100);
    EXPECT_EQ(RandSeed, after) << frame;
    RandSeed = after;
  }
}

}  // namespace
