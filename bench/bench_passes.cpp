// The one-pass frame operations of the scenes beside the separate operations
// they stand for, and the blends at each vector width, each as a multiple of
// a memcpy of the surface timed after it in the same run ("memcpys"). The
// argument "lanes" is the widest vector set allowed: 0 plain code, 1 SSE2,
// 2 AVX2 (where the processor has it; otherwise the widest it has).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_common.h"
#include "render/blend.h"
#include "render/plot.h"
#include "scenes/plasma.h"
#include "scenes/scene_steps.h"
#include "scenes/smear.h"

namespace {

using bench::ThreadNanoseconds;
using bench::TSurfaceCopy;

TSurface PatternFrame() {
  TSurface f;
  f.Allocate(512, 384, TPixelLayout::Layout565);
  for (int y = 0; y < 384; ++y)
    for (int x = 0; x < 512; ++x) f.Row(y)[x] = uint16_t(x * 131 + y * 977);
  return f;
}

// Times op in this thread's CPU time with a memcpy of the surface after each
// run, at the vector width of the benchmark's argument.
template <typename Op>
void MeasureBeside(benchmark::State& state, Op op) {
  const TVectorWidth width = LimitVectorWidth(TVectorWidth(state.range(0)));
  state.SetLabel(width == TVectorWidth::Avx2 ? "avx2" : width == TVectorWidth::Sse2 ? "sse2" : "plain");
  TSurfaceCopy copy;
  double ops = 0.0, copies = 0.0;
  for (auto _ : state) {
    const double t0 = ThreadNanoseconds();
    op();
    benchmark::ClobberMemory();
    ops += ThreadNanoseconds() - t0;
    state.PauseTiming();
    copies += copy.Time();
    state.ResumeTiming();
  }
  LimitVectorWidth(TVectorWidth::Avx2);
  if (copies > 0.0) state.counters["memcpys"] = ops / copies;
}

#define LANES ->Arg(0)->Arg(1)->Arg(2)->ArgName("lanes")

constexpr TRect Whole = SizedRect(0, 0, 512, 384);

// Scene 5: the smear and the fade over the whole surface.
void BM_Scene5SmearAndFade_Separate(benchmark::State& state) {
  TSurface f = PatternFrame();
  MeasureBeside(state, [&] {
    SmearOutward(f);
    SubtractFromRect(f, Whole, RGB(10, 20, 30));
  });
}
BENCHMARK(BM_Scene5SmearAndFade_Separate) LANES;

void BM_Scene5SmearAndFade_OnePass(benchmark::State& state) {
  TSurface f = PatternFrame();
  MeasureBeside(state, [&] { SmearOutwardToned(f, SubtractTone(f.Layout, RGB(10, 20, 30))); });
}
BENCHMARK(BM_Scene5SmearAndFade_OnePass) LANES;

// Scene 7: the grid (one square left out), the smear and a fade.
void Scene7Squares(const TSurface& f, TTone (&squares)[5][5]) {
  for (int j = 0; j < 5; ++j)
    for (int k = 0; k < 5; ++k)
      squares[j][k] = j == 1 && k == 3 ? TTone{} : SubtractTone(f.Layout, RGB(44 - 10 * k, 40 + 10 * k, 80 - 20 * j));
}

void BM_Scene7GridSmearFade_Separate(benchmark::State& state) {
  TSurface f = PatternFrame();
  TTone squares[5][5];
  Scene7Squares(f, squares);
  MeasureBeside(state, [&] {
    for (int j = 0; j < 5; ++j)
      for (int k = 0; k < 5; ++k) ToneRect(f, SizedRect(100 * k, 100 * j, 100, 100), squares[j][k]);
    SmearOutward(f);
    SubtractFromRect(f, Whole, RGB(25, 25, 25));
  });
}
BENCHMARK(BM_Scene7GridSmearFade_Separate) LANES;

void BM_Scene7GridSmearFade_OnePass(benchmark::State& state) {
  TSurface f = PatternFrame();
  TTone squares[5][5];
  Scene7Squares(f, squares);
  MeasureBeside(state, [&] { DarkenSmearAndFade(f, squares, SubtractTone(f.Layout, RGB(25, 25, 25))); });
}
BENCHMARK(BM_Scene7GridSmearFade_OnePass) LANES;

// The hidden scene: its smear and a band.
void BM_HiddenSmearAndBand_Separate(benchmark::State& state) {
  TSurface f = PatternFrame();
  MeasureBeside(state, [&] {
    SmearHidden(f);
    AddToRect(f, SizedRect(90, 0, 360, 384), RGB(109, 0, 0));
  });
}
BENCHMARK(BM_HiddenSmearAndBand_Separate) LANES;

void BM_HiddenSmearAndBand_OnePass(benchmark::State& state) {
  TSurface f = PatternFrame();
  MeasureBeside(state, [&] { SmearHiddenWithBand(f, SizedRect(90, 0, 360, 384), AddTone(f.Layout, RGB(109, 0, 0))); });
}
BENCHMARK(BM_HiddenSmearAndBand_OnePass) LANES;

// Scene 1: a band and the trails.
void BM_Scene1BandAndTrail_Separate(benchmark::State& state) {
  TSurface f = PatternFrame();
  MeasureBeside(state, [&] {
    AddToRect(f, SizedRect(50, 50, 362, 234), RGB(30, 0, 0));
    CopySurface(&f, 2, 2, &f, false);
  });
}
BENCHMARK(BM_Scene1BandAndTrail_Separate) LANES;

void BM_Scene1BandAndTrail_OnePass(benchmark::State& state) {
  TSurface f = PatternFrame();
  MeasureBeside(state, [&] { AddBandAndTrail(f, SizedRect(50, 50, 362, 234), AddTone(f.Layout, RGB(30, 0, 0))); });
}
BENCHMARK(BM_Scene1BandAndTrail_OnePass) LANES;

// Scene 3's plasma, cell by cell and four columns at a time (both modes).
template <void (*Plot)(double, int32_t)>
void BM_Plasma(benchmark::State& state) {
  TSurface f = PatternFrame();
  LockSurface(f);
  int frame = 0;
  MeasureBeside(state, [&] {
    const double clock = 2.0 + (frame++ % 40);
    Plot(clock, int32_t(clock));
  });
  UnlockSurface();
}
BENCHMARK(BM_Plasma<PlotPlasmaPlain>)->Name("BM_Plasma_CellByCell")->Arg(2)->ArgName("lanes");
BENCHMARK(BM_Plasma<PlotPlasma>)->Name("BM_Plasma_FourColumns")->Arg(2)->ArgName("lanes");

// Forty 100 x 100 glows and 474 sparks of 8 x 8, at each width.
// An image list holding a patterned, transparent 100 x 100 image at 8.
void PatternImageAt8(TDXImageList& list, TPixelLayout layout) {
  TSurface& img = list.Items[8].Surface;
  img.Allocate(100, 100, layout);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) img.Row(y)[x] = uint16_t((x * 40503u) ^ (y * 2654435761u));
  list.Items[8].Transparent = true;
  list.Prepared = true;
}

void BM_GlowsAdd40(benchmark::State& state) {
  TSurface f = PatternFrame();
  TDXImageList list;
  PatternImageAt8(list, f.Layout);
  list.Items[8].Surface.ColorKey = list.Items[8].Surface.Row(0)[0];
  MeasureBeside(state, [&] {
    for (int k = 0; k < 40; ++k)
      DrawImageAdd(f, list, 8, SizedRect((k * 97) % 500 - 40, (k * 61) % 380 - 40, 100, 100), 0, 40 + k);
  });
}
BENCHMARK(BM_GlowsAdd40) LANES;

void BM_SparksSampled474(benchmark::State& state) {
  TSurface f = PatternFrame();
  TDXImageList list;
  PatternImageAt8(list, f.Layout);
  MeasureBeside(state, [&] {
    TSampledImage spark;
    SampleImageAdd(spark, f, list, 8, 8, 8, state.range(1) ? 255 : -1);
    for (int k = 0; k < 474; ++k) DrawSampledAdd(f, spark, (k * 37) % 520 - 4, (k * 53) % 390 - 3, 255);
  });
}
// steps:1 samples the image at the strength it is drawn with, as scene 1 does.
BENCHMARK(BM_SparksSampled474)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"lanes", "steps"});

}  // namespace
