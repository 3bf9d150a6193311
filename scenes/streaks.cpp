// The band of 181 light streaks of the closing scene: each slides right at
// its own speed and jumps back to the left once it has gone its length.
#include "app/form.h"
#include "app/random.h"
#include "app/rounding.h"
#include "render/blend.h"

void TForm1::SetStreakStartValues() {
  StreakLength = 540;
  for (int i = 100; i <= 280; ++i) {
    Streaks[i].StreakX = RandomBelow(StreakLength) + 1;
    Streaks[i].Kind = uint8_t(RandomBelow(3) + 1);
  }
}

void TForm1::DrawStreaks() {
  // The three lights squeezed into 20 x 10, each sampled once per call.
  TSampledImage lights[3];
  for (int kind = 1; kind <= 3; ++kind)
    SampleImageAdd(lights[kind - 1], DXDraw1.Surface, DXImageList1, kind + 7, 20, 10);
  for (int i = 100; i <= 280; ++i) {
    TStreak& streak = Streaks[i];
    streak.StreakX += streak.Kind * TimeStep;
    if (streak.StreakX > StreakLength) {
      // Back to the start without carrying the excess, with a new speed.
      streak.StreakX = 1.0;
      streak.Kind = uint8_t(RandomBelow(3) + 1);
    }
    const int32_t alpha = RandomBelow(55) + 100;
    const int32_t x = RoundEven(streak.StreakX);
    // The 100 x 100 light of its kind (image 7 + kind) squeezed into
    // SizedRect(x - 70, i, 20, 10), trailing its position.
    if (streak.Kind >= 1 && streak.Kind <= 3)
      DrawSampledAdd(DXDraw1.Surface, lights[streak.Kind - 1], x - 70, i, alpha);
    else  // a kind the reset never gives
      DrawImageAdd(DXDraw1.Surface, DXImageList1, streak.Kind + 7, SizedRect(x - 70, i, 20, 10), 0, alpha);
  }
}
