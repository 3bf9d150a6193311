// One frame of scene 1, of scene 3 in each plasma mode and of the hidden
// scene on the headless display, each beside a memcpy of the 393,216-byte
// frame surface: the "memcpys" counter is the frame's cost in surface copies,
// both timed in this thread's CPU time so that a shared machine's load
// weighs on both alike. Presenting on the headless display only counts.
#include <benchmark/benchmark.h>

#include "bench_common.h"
#include "music/beat.h"
#include "render/plot.h"
#include "scenes/scene_steps.h"

namespace {

using bench::RunSceneFrames;

void BM_Scene1Frame(benchmark::State& state) {
  // Mid-scene, the sparks flying; the scroller runs its course and is put back.
  RunSceneFrames(
      state, "-scene1",
      [](TForm1& f) {
        f.Scene1Clock = 100.0;
        if (f.ScrollRows[20].Y < -380) f.SetScrollStartValues();
      },
      [](TForm1& f) { f.RunScene1(); });
}
BENCHMARK(BM_Scene1Frame);

void BM_Scene3Frame(benchmark::State& state, double clock) {
  RunSceneFrames(
      state, "-scene3",
      [clock](TForm1& f) {
        f.Scene3Clock = clock;
        StoreBeat(240);
      },
      [](TForm1& f) { f.RunScene3(); });
}
BENCHMARK_CAPTURE(BM_Scene3Frame, ModeA, 5.0);
BENCHMARK_CAPTURE(BM_Scene3Frame, ModeB, 25.0);

void BM_HiddenSceneFrame(benchmark::State& state) {
  RunSceneFrames(
      state, "-scene0",
      [](TForm1& f) {
        if (f.ScrollRows[60].Y < -380) f.SetScrollStartValues();
      },
      [](TForm1& f) { f.RunHiddenScene(); });
}
BENCHMARK(BM_HiddenSceneFrame);

// The layers of scene 1 alone, to show where a frame's time goes.
void BM_Scene1NoiseOnly(benchmark::State& state) {
  RunSceneFrames(
      state, "-scene1", [](TForm1&) {},
      [](TForm1& f) {
        LockSurface(f.DXDraw1.Surface);
        PlotNoise(NoiseColour(1, 240));
        UnlockSurface();
      });
}
BENCHMARK(BM_Scene1NoiseOnly);

// The scroller from the canvas's kept glyphs, and (Plain) from the engine's,
// asked for glyph by glyph and drawn a pixel at a time.
void BM_ScrollerOnly(benchmark::State& state, TGlyphSource source) {
  // Mid-text: about twenty rows in view, all of them drawn.
  RunSceneFrames(
      state, "-scene1",
      [source](TForm1& f) {
        f.DXDraw1.SurfaceCanvas().GlyphSource = source;
        if (f.ScrollRows[30].Y < -300) f.SetScrollStartValues();
      },
      [](TForm1& f) { f.DrawScroller(); });
}
BENCHMARK_CAPTURE(BM_ScrollerOnly, Kept, TGlyphSource::Kept);
BENCHMARK_CAPTURE(BM_ScrollerOnly, Plain, TGlyphSource::Engine);

}  // namespace
