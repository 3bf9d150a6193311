// Scene 1: the opening scene. Beat-tinted noise, the scroller, 79 sparks with
// mirrored glows, a red band, and the whole frame copied two pixels down and
// right so that everything leaves trails.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/form.h"
#include "app/random.h"
#include "music/beat.h"
#include "render/blend.h"
#include "render/plot.h"
#include "scenes/draws_ahead.h"
#include "scenes/scene_steps.h"

namespace {

constexpr int ImageBigLight = 8;  // and 9, "biglight2"

struct TPoint {
  int32_t X, Y;
};

}  // namespace

void TForm1::SetSparkStartValues() {
  for (int i = 1; i <= 79; ++i) {
    Sparks[i].TargetX = RandomBelow(320) + 1;
    Sparks[i].TargetY = RandomBelow(240) + 1;
    Sparks[i].Countdown = i;
  }
}

namespace {

constexpr TJump Ahead1 = Jump(1), Ahead2 = Jump(2), Ahead3 = Jump(3), Ahead4 = Jump(4);

}  // namespace

// The noise is most of the frame's work, and its cost is the generator's
// chain of dependent multiplications. Two pixels (four draws) are taken per
// step, each seed computed straight from the step's starting seed, so the
// multiplications overlap; the values drawn, their order and the seed left
// behind are exactly those of RandomBelow called for y, then x, 38,401 times.
void PlotNoise(TColor colour) {
  uint32_t seed = RandSeed;
  for (int32_t k = 0; k < 38400; k += 2) {
    const int32_t y1 = Below(Ahead1.From(seed), 384);
    const int32_t x1 = Below(Ahead2.From(seed), 512);
    const int32_t y2 = Below(Ahead3.From(seed), 384);
    seed = Ahead4.From(seed);
    const int32_t x2 = Below(seed, 512);
    PlotPixel(x1, y1, colour);
    PlotPixel(x2, y2, colour);
  }
  RandSeed = seed;
  const int32_t y = RandomBelow(384);  // the 38,401st pixel
  const int32_t x = RandomBelow(512);
  PlotPixel(x, y, colour);
}

// The red band and the trails in one pass, the same pixels as AddToRect of
// the band followed by CopySurface of the frame onto itself at (2, 2). From
// the bottom up, so that every row is read before it is overwritten, row y
// takes row y - 2 moved two columns right, toned where that row lay in the
// band; its own first two columns stay, toned in place, and so do rows 0 and 1.
void AddBandAndTrail(TSurface& frame, TRect band, const TTone& tone) {
  const int32_t w = frame.Width, h = frame.Height;
  if (!frame.Exists() || w <= 2 || h <= 2) {
    ToneRect(frame, band, tone);
    CopySurface(&frame, 2, 2, &frame, false);
    return;
  }
  // The band as ToneRect clips it; rows outside [top, bottom) are not toned.
  const int32_t left = std::max(band.Left, 0), right = std::min(band.Right, w);
  int32_t top = std::max(band.Top, 0), bottom = std::min(band.Bottom, h);
  if (left >= right || top >= bottom || tone.Kind == TTone::TKind::Keep) bottom = top;
  // Columns [x0, x1) of row sy from src to dst, toned where in the band.
  auto run = [&](uint16_t* dst, const uint16_t* src, int32_t sy, int32_t x0, int32_t x1) {
    const int32_t a = std::clamp(left, x0, x1), b = std::clamp(right, a, x1);
    if (sy < top || sy >= bottom || a == b) {
      if (dst != src) std::memcpy(dst, src, size_t(x1 - x0) * 2);
      return;
    }
    if (dst != src) std::memcpy(dst, src, size_t(a - x0) * 2);
    ToneRow(dst + (a - x0), src + (a - x0), b - a, tone);
    if (dst != src) std::memcpy(dst + (b - x0), src + (b - x0), size_t(x1 - b) * 2);
  };
  for (int32_t y = h - 1; y >= 2; --y) {
    uint16_t* row = frame.Row(y);
    run(row + 2, frame.Row(y - 2), y - 2, 0, w - 2);
    run(row, row, y, 0, 2);
  }
  for (int32_t y = 1; y >= 0; --y) run(frame.Row(y), frame.Row(y), y, 0, w);
}

void TForm1::RunScene1() {
  TSurface& frame = DXDraw1.Surface;
  // 1.-4. One coin per frame picks the plain or the beat-tinted colour.
  const int32_t coin = RandomBelow(2);
  const TColor colour = NoiseColour(coin, LoadBeat());
  LockSurface(frame);
  PlotNoise(colour);
  UnlockSurface();
  // 5.-6.
  Scene1Clock += TimeStep;
  if (Scene1Clock > 630.0) ++Scene;
  const int32_t R = RoundEven(Scene1Clock);
  // 7.
  DrawScroller();
  // 8. Sparks: each flies from its anchors towards its target, re-aiming on
  // a spiral that widens with the clock when its countdown runs out.
  const double c = Scene1Clock;
  const int32_t A = RoundEven(std::atan(c) * c);
  // The frame's point on the spiral, the same for every spark that re-aims.
  const int32_t aimX = RoundEven(std::sin(c) * c * 6.0);
  const int32_t aimY = RoundEven(std::cos(c) * c * 6.0);
  // Every glow is one of two images squeezed into 8 x 8 and added at full
  // strength: each is sampled once, at that strength, for the frame's up to
  // 474 draws.
  TSampledImage glows[2];
  for (int k = 0; k < 2; ++k) SampleImageAdd(glows[k], frame, DXImageList1, ImageBigLight + k, 8, 8, 255);
  for (int i = 1; i <= 79; ++i) {
    TSpark& spark = Sparks[i];
    if (spark.Countdown > 1.0) {
      spark.Countdown -= TimeStep;
    } else {
      spark.Countdown = 79.0;
      spark.TargetX = aimX;
      spark.TargetY = aimY;
    }
    int32_t d = RoundEven(spark.Countdown);
    if (d < 1) d = 1;
    const int32_t ox = spark.TargetX / d;
    const int32_t oy = spark.TargetY / d;
    const TPoint points[3] = {{A + ox, A + oy}, {R + ox, R + oy}, {ox, oy + R / 2}};
    if (!(points[2].Y > 0 && points[0].X > 0)) continue;
    // Each glow and its mirror image about the line y = R / 2.
    for (const TPoint& p : points) {
      const TSampledImage& g = glows[RandomBelow(2)];  // image 8 or 9
      DrawSampledAdd(frame, g, p.X, p.Y, 255);
      DrawSampledAdd(frame, g, p.X, R - p.Y, 255);
    }
  }
  // 9. A random band touched with red.
  const int32_t h = RandomBelow(300);
  const int32_t w = RandomBelow(300);
  const int32_t t = RandomBelow(100);
  const int32_t l = RandomBelow(100);
  const TColor red = TColor(RandomBelow(40) + 10);
  // 10. Trails, in the same pass as the band.
  AddBandAndTrail(frame, SizedRect(l, t, 512 - w, 384 - h), AddTone(frame.Layout, red));
  // 11.
  DXDraw1.PresentFrame();
}
