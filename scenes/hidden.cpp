// The hidden scene, reached only by "-scene0"; it never ends by itself.
// A sprinkle of coloured pixels, the rest of the scroll text, an outward
// smear and a red band, each frame drawn over the one before.
#include "app/form.h"
#include "app/random.h"
#include "render/blend.h"
#include "render/plot.h"
#include "scenes/draws_ahead.h"
#include "scenes/scene_steps.h"
#include "scenes/smear.h"

namespace {

constexpr TJump Ahead[7] = {Jump(0), Jump(1), Jump(2), Jump(3), Jump(4), Jump(5), Jump(6)};

}  // namespace

// Two pixels (six draws: colour, y, x, colour, y, x) per step, each seed
// computed straight from the step's starting seed, so that the generator's
// multiplications overlap instead of waiting for each other.
void PlotSprinkle() {
  uint32_t seed = RandSeed;
  for (int32_t k = 0; k < 4000; k += 2) {
    const TColor c1 = TColor(Below(Ahead[1].From(seed), 0x800000));
    const int32_t y1 = Below(Ahead[2].From(seed), 384);
    const int32_t x1 = Below(Ahead[3].From(seed), 512);
    const TColor c2 = TColor(Below(Ahead[4].From(seed), 0x800000));
    const int32_t y2 = Below(Ahead[5].From(seed), 384);
    seed = Ahead[6].From(seed);
    const int32_t x2 = Below(seed, 512);
    PlotPixel(x1, y1, c1);
    PlotPixel(x2, y2, c2);
  }
  RandSeed = seed;
}

void SmearHidden(TSurface& frame) { SmearFromSeam(frame, 3, 2); }

void TForm1::RunHiddenScene() {
  TSurface& frame = DXDraw1.Surface;
  LockSurface(frame);
  PlotSprinkle();
  UnlockSurface();
  DrawScroller();
  // The smear and the band in one pass; the band always covers columns 140
  // to 353, whatever the draws.
  const int32_t w = RandomBelow(100);
  const int32_t b = RandomBelow(100);
  const TColor red = TColor(RandomBelow(9) + 105);
  SmearHiddenWithBand(frame, SizedRect(140 - b, 0, 412 - w, 384), AddTone(frame.Layout, red));
  DXDraw1.PresentFrame();
}
