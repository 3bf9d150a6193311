// Nothing is allocated while the show runs: from a cold start (a font engine
// that has drawn nothing yet), every tick of every scene, the restart under
// "-loop" and the restore of lost surfaces make no heap allocation on this
// thread. Everything the frames need is made before the first tick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/fonts/i_fonts.h"
#include "platform/headless/headless_show.h"
#include "tests/alloc/allocation_hook.h"

namespace {
thread_local bool Counting = false;
thread_local long Allocations = 0;
}  // namespace

void OnAllocation() {
  if (Counting) ++Allocations;
}

namespace {

// The allocations made inside the ticks of one run of the show, started with
// the option from cold: its own font engine, which has rasterised nothing
// before the show starts. Every tick counts, the first one too. Every
// lostEvery-th tick begins with the surfaces lost, so that it restores them.
struct TCount {
  long Allocations = 0;
  int FirstTick = -1;  // the first tick that allocated
};

TCount CountFromColdStart(const char* option, int ticks, int lostEvery = 0) {
  std::unique_ptr<IFontEngine> fonts = CreateFontEngine();
  THeadlessShow show({"-nosound", "-loop", option}, 4242u, 0, TPixelLayout::Layout565, fonts.get());
  TCount count;
  if (!show.Start()) return {-1, -1};
  for (int t = 0; t < ticks && !show.Ended(); ++t) {
    if (lostEvery > 0 && t % lostEvery == lostEvery - 1) show.Display.Lost = true;
    Allocations = 0;
    Counting = true;
    show.Tick(t % 7 == 0 ? 55 : 3);  // some slow frames, so clocks take uneven steps
    Counting = false;
    if (Allocations > 0 && count.FirstTick < 0) count.FirstTick = t;
    count.Allocations += Allocations;
  }
  return count;
}

}  // namespace

// The counter itself must see both kinds of allocation, or the tests below
// would pass for nothing.
TEST(NoAllocation, CounterSeesNewAndMalloc) {
  Allocations = 0;
  Counting = true;
  auto* p = new std::vector<int>(100);
  void* q = std::malloc(64);
  Counting = false;
  delete p;
  std::free(q);
  EXPECT_GE(Allocations, 3);
}

TEST(NoAllocation, NoTickAllocatesFromAColdStart) {
  // The whole show and its restart under "-loop" (scene 1 on), each later
  // scene started on its own, and the hidden scene as far as the scroller
  // draws (row 80 shows on its 1593rd call).
  const struct { const char* option; int ticks; } runs[] = {
      {"-scene1", 3200}, {"-scene3", 450}, {"-scene5", 1300}, {"-scene7", 750},
      {"-scene2", 40},   {"-scene4", 40},  {"-scene6", 40},   {"-scene0", 1700},
  };
  for (const auto& run : runs) {
    const TCount count = CountFromColdStart(run.option, run.ticks);
    EXPECT_EQ(count.Allocations, 0) << run.option << ", first at tick " << count.FirstTick;
  }
}

TEST(NoAllocation, RestoringLostSurfacesReusesTheirMemory) {
  for (const char* option : {"-scene3", "-scene5", "-scene7"}) {
    const TCount count = CountFromColdStart(option, 60, 10);
    EXPECT_EQ(count.Allocations, 0) << option << ", first at tick " << count.FirstTick;
  }
}
