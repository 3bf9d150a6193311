// The hidden scene, reached only by "-scene0"; it never ends by itself.
// A sprinkle of coloured pixels, the rest of the scroll text, an outward
// smear and a red band, each frame drawn over the one before.
#include "app/form.h"
#include "app/random.h"
#include "render/blend.h"
#include "render/plot.h"
#include "scenes/scene_steps.h"
#include "scenes/smear.h"

void PlotSprinkle() {
  for (int32_t k = 1; k <= 4000; ++k) {
    const TColor c = TColor(RandomBelow(0x800000));
    const int32_t y = RandomBelow(384);
    const int32_t x = RandomBelow(512);
    PlotPixel(x, y, c);
  }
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
