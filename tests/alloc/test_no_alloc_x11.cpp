// Nothing is allocated while the show plays on X11 either: its message loop,
// display and frames, run in this process on the private X servers from a
// cold start, make no heap allocation on the main thread from the end of the
// first frame on, windowed and full screen, with and without music.
//
// One thing is left out of the count: what the X client library (libX11 and
// libxcb) allocates while SDL updates the window's pixels or reads events.
// SDL ends every update with a round trip to the server (XSync, so that the
// server has read the shared pixels before the next frame writes them), and
// the library allocates its record of the request and the reply it reads,
// three blocks a frame; an event that arrives is read into memory of the
// library's own too. Those are counted apart. Any other allocation, by the
// show, by SDL, or by the X client library on a call of the show's elsewhere,
// fails the test.
#include <SDL.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "app/form.h"
#include "music/bass.h"
#include "platform/fonts/i_fonts.h"
#include "platform/sdl/i_system.h"
#include "platform/sdl/i_video.h"
#include "tests/alloc/allocation_hook.h"
#include "tests/test_process.h"

// Last: its macros would spoil the headers above.
#include <X11/Xlib.h>

namespace {

constexpr int StackDepth = 32;

struct TStack {
  void* Pc[StackDepth];
  int Depth = 0;
};

// Set on the main thread only, while the frames run.
thread_local bool Counting = false;
thread_local bool InCounter = false;
// Inside SDL's update of the window's pixels or its reading of events.
thread_local int InSdlRoundTrip = 0;
long Own = 0;       // every other allocation
long XLibrary = 0;  // the X client library's, inside SDL's calls
std::vector<TStack>* OwnStacks = nullptr;  // the first few, to say where

bool InXLibrary(const TStack& stack) {
  for (int i = 0; i < stack.Depth; ++i) {
    Dl_info info{};
    if (dladdr(stack.Pc[i], &info) != 0 && info.dli_fname != nullptr &&
        (std::strstr(info.dli_fname, "/libX11.so") != nullptr || std::strstr(info.dli_fname, "/libxcb.so") != nullptr))
      return true;
  }
  return false;
}

void CountAllocation() {
  if (!Counting || InCounter) return;
  InCounter = true;
  TStack stack;
  stack.Depth = backtrace(stack.Pc, StackDepth);
  if (InSdlRoundTrip > 0 && InXLibrary(stack)) {
    ++XLibrary;
  } else {
    ++Own;
    if (OwnStacks != nullptr && OwnStacks->size() < OwnStacks->capacity()) OwnStacks->push_back(stack);
  }
  InCounter = false;
}

void StartCounting() {
  Own = XLibrary = 0;
  Counting = true;
}

}  // namespace

void OnAllocation() { CountAllocation(); }

namespace {

// The frames presented so far in this run, and how many to count after the
// first one.
int Presented = 0;
int FramesToCount = 0;

}  // namespace

// The show presents each frame by updating the window's pixels, and reads
// its events; this program sees each call on its way to SDL. Counting starts
// once the first frame is on the screen and stops after FramesToCount more.
namespace {

template <class TCall>
TCall Sdl(const char* name) {
  return reinterpret_cast<TCall>(dlsym(RTLD_NEXT, name));
}

// The X client library's allocations inside call() are counted apart.
template <class F>
int RoundTrip(F call) {
  ++InSdlRoundTrip;
  const int result = call();
  --InSdlRoundTrip;
  return result;
}

}  // namespace

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
  static const auto sdl = Sdl<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  const int result = RoundTrip([&] { return sdl(window, rects, numrects); });
  ++Presented;
  if (Presented == 1) StartCounting();
  if (Presented == 1 + FramesToCount) Counting = false;
  return result;
}
extern "C" int SDL_PollEvent(SDL_Event* event) {
  static const auto sdl = Sdl<int (*)(SDL_Event*)>("SDL_PollEvent");
  return RoundTrip([&] { return sdl(event); });
}
extern "C" int SDL_WaitEvent(SDL_Event* event) {
  static const auto sdl = Sdl<int (*)(SDL_Event*)>("SDL_WaitEvent");
  return RoundTrip([&] { return sdl(event); });
}
extern "C" int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  static const auto sdl = Sdl<int (*)(SDL_Event*, int)>("SDL_WaitEventTimeout");
  return RoundTrip([&] { return sdl(event, timeout); });
}

namespace {

// Ends the message loop once the frames are counted (or after a minute).
class TCountingHost final : public TSdlHost {
 public:
  using TSdlHost::TSdlHost;
  uint32_t timeGetTime() override {
    const uint32_t now = TSdlHost::timeGetTime();
    if (Presented > FramesToCount || uint32_t(now - Begin) > 60000u) Terminate();
    return now;
  }

 private:
  uint32_t Begin = uint32_t(MonotonicNanoseconds() / 1000000u);
};

struct TRun {
  int Frames = 0;  // presented after the first
  long Own = 0, XLibrary = 0;
  std::vector<TStack> Stacks;
};

// The show with these options on the display, in this process, as the
// program runs it, for frames frames after its first.
TRun PlayShow(const std::string& display, std::vector<std::string> args, int frames) {
  setenv("DISPLAY", display.c_str(), 1);
  std::string error;
  TRun run;
  if (!InitVideo(error)) {
    ADD_FAILURE() << error;
    return run;
  }
  run.Stacks.reserve(4);
  OwnStacks = &run.Stacks;
  Presented = 0;
  FramesToCount = frames;
  {
    auto fonts = CreateFontEngine();  // cold: nothing rasterised yet
    TSdlDisplay device;
    TCountingHost host(device);
    args.insert(args.begin(), "driftmosaic-b");
    TForm1 form(std::move(args), host, device, fonts.get());
    form.FormCreate();
    RunMessageLoop(form, host, device);
    Counting = false;
    form.DXDraw1.Finalize();
    BASS_Free();
  }
  OwnStacks = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  run.Frames = Presented - 1;
  run.Own = Own;
  run.XLibrary = XLibrary;
  return run;
}

// The counter tells the X client library's allocations inside SDL's calls
// from every other one: it would otherwise let anything through, or nothing.
TEST(NoAllocationOnX11, CounterTellsTheXLibraryInsideSdlFromTheRest) {
  void* warm[4];
  backtrace(warm, 4);  // loads the unwinder before anything is counted
  ::Display* dpy = XOpenDisplay(EnvOr("DM_X16_DISPLAY").c_str());
  ASSERT_NE(dpy, nullptr);
  StartCounting();
  void* p = std::malloc(64);
  auto* q = new std::string(100, 'x');
  // A round trip: the library reads the reply into memory of its own.
  RoundTrip([&] { return XSync(dpy, False); });
  const long own = Own, xLibrary = XLibrary;
  XSync(dpy, False);  // the same outside SDL's calls counts
  Counting = false;
  std::free(p);
  delete q;
  XCloseDisplay(dpy);
  EXPECT_GE(own, 2);
  EXPECT_GE(xLibrary, 1);
  EXPECT_GT(Own, own);
  EXPECT_EQ(XLibrary, xLibrary);
}

TEST(NoAllocationOnX11, ShowAllocatesNothingAfterItsFirstFrame) {
  void* warm[4];
  backtrace(warm, 4);
  // The music is played on SDL's dummy audio driver, from the build folder,
  // where the tune lies.
  const std::filesystem::path build = std::filesystem::path(DM_SHOW).parent_path();
  ASSERT_TRUE(std::filesystem::exists(build / "driftb.mo3"));
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(build);
  const struct {
    const char* Name;
    std::string Display;
    std::vector<std::string> Args;
  } runs[] = {
      // Scene 1; the flashes into scenes 3, 5 and 7, each flash a scene of
      // its own; full screen at 2 and 4 bytes a pixel.
      {"windowed", EnvOr("DM_X16_DISPLAY"), {"-windowed", "-nosound", "-scene1"}},
      {"full screen, 16 bits", EnvOr("DM_X16_DISPLAY"), {"-nosound", "-scene4"}},
      {"windowed, music", EnvOr("DM_X16_DISPLAY"), {"-windowed", "-scene2"}},
      {"full screen, 24 bits, music", EnvOr("DM_X24_DISPLAY"), {"-scene6"}},
  };
  for (const auto& r : runs) {
    const TRun run = PlayShow(r.Display, r.Args, 75);
    EXPECT_GE(run.Frames, 75) << r.Name;
    EXPECT_EQ(run.Own, 0) << r.Name << " (the X client library made " << run.XLibrary << ")";
    for (const TStack& s : run.Stacks) {
      std::fprintf(stderr, "%s: an allocation after the first frame, from\n", r.Name);
      backtrace_symbols_fd(s.Pc, s.Depth, 2);
    }
  }
  std::filesystem::current_path(here);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
