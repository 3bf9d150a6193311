// Scene 7, the title and credits: light streaks, the texts, a darkening grid
// and an outward smear over an orange start, fading to black at the end.
#include <algorithm>

#include "app/form.h"
#include "app/random.h"
#include "app/rounding.h"
#include "render/blend.h"
#include "scenes/smear.h"

namespace {

// Texts are written in white on a clear brush; ":" in the symbol font is a pictogram.
void DrawTitleAndCredits(TDXDraw& draw) {
  TCanvas& canvas = draw.SurfaceCanvas();
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Font.SetName("wingdings");
  canvas.Font.Color = 0xFFFFFF;
  canvas.Font.Size = 50;
  canvas.TextOut(10, 150, ":");
  canvas.Font.Size = 40;
  canvas.Font.SetName("fixedsys");
  canvas.TextOut(80, 151, "DRIFTMOSAIC-B");
  canvas.Font.Size = 14;
  canvas.TextOut(95, 210, "512k intro by ZUB");
  canvas.TextOut(85, 230, "code, music: Vardek  support: jelko");
  draw.ReleaseCanvas();
}

// The tints of the 5 x 5 grid of darkening squares. Before the fade each
// square is left out with a chance of 1 in 9 (one draw per square, row by
// row); once the fade is on, all are drawn.
void PickGridSquares(TPixelLayout layout, bool fading, TTone (&squares)[5][5]) {
  for (int32_t j = 0; j <= 4; ++j)
    for (int32_t k = 0; k <= 4; ++k) {
      const int32_t c = RandomBelow(9);
      squares[j][k] = c != 0 || fading ? SubtractTone(layout, RGB(44 - 10 * k, 40 + 10 * k, 80 - 20 * j)) : TTone{};
    }
}

// The fade level for e = rounded clock - 639: 5 per unit, held at 255 so a
// last frame past 690.5 stays black instead of wrapping to a faint grey.
int32_t FadeLevel(int32_t e) { return e >= 51 ? 255 : 5 * e; }

}  // namespace

void TForm1::RunScene7() {
  TSurface& frame = DXDraw1.Surface;
  // Tested before the advance: the first frame (two under "-scene7", whose
  // first frame runs with TimeStep 0) starts from orange.
  if (Scene7Clock < 2.0) FillSurface(frame, DeviceColor(frame, RGB(200, 100, 10)));
  DrawStreaks();
  Scene7Clock += TimeStep;
  if (Scene7Clock > 690.0) ++Scene;  // this frame is still drawn in full
  const int32_t e = RoundEven(Scene7Clock) - 639;
  const bool fading = e >= 1;

  DrawTitleAndCredits(DXDraw1);
  // The grid, the smear and the fade in one pass.
  TTone squares[5][5];
  PickGridSquares(frame.Layout, fading, squares);
  const int32_t g = fading ? FadeLevel(e) : 0;
  DarkenSmearAndFade(frame, squares, SubtractTone(frame.Layout, RGB(g, g, g)));
  DXDraw1.PresentFrame();
}
