// The show on Wayland, under Debian's weston: full screen it presents its
// frames (read back from the X window that weston's nested output draws
// into), ends cleanly on SIGTERM and writes no file, not even the GL
// driver's shader cache; windowed it says that a window needs
// a 16-bit desktop; on an output scaled by 2 it draws at the output's real
// pixel size, every frame pixel a sharp 2 x 2 block; a compositor without
// a seat, on which SDL itself would crash, gets a plain sentence or X11.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/i_system.h"
#include "platform/sdl/i_video.h"
#include "tests/test_hardening_strace.h"
#include "tests/test_process.h"
#include "tests/x11/x11_helpers.h"

namespace {

constexpr int Generous = 15000;

std::vector<std::string> OnWayland(const std::string& socket) {
  return {"WAYLAND_DISPLAY=" + socket, "SDL_VIDEODRIVER=wayland"};
}

// What weston's nested output shows: its X window, the only one on its Xvfb.
std::vector<uint32_t> Output(const std::string& x11) { return ReadWindow(x11, 0, 0, 0, 1024, 768); }

int64_t Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return 0;
  int64_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// True once the output has changed over most of its pixels three times: the
// hidden scene's noise does that every frame, while what a show that ended
// before leaves behind (its last frame, the compositor clearing it) settles.
bool FramesKeepMoving(const std::string& x11) {
  std::vector<uint32_t> last = Output(x11);
  int changes = 0;
  return PollUntil(Generous, [&] {
    std::vector<uint32_t> now = Output(x11);
    if (Changed(last, now) > 1024 * 768 / 2) ++changes;
    last = std::move(now);
    return changes >= 3;
  });
}

// True when the process has a handler for SIGTERM, so that the signal ends
// the show through its own way out rather than killing it.
bool CatchesSigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1u;
  return false;
}

TEST(ShowOnWayland, FullScreenPresentsFramesOverTheWholeOutputAndEndsOnSigterm) {
  const std::string x11 = EnvOr("DM_WAYLAND_X11");
  TProcess show = StartShowWith({"-nosound", "-scene0"}, OnWayland(EnvOr("DM_WAYLAND")));
  EXPECT_TRUE(FramesKeepMoving(x11)) << ReadStderr(show);
  ASSERT_TRUE(Running(show)) << ReadStderr(show);
  EXPECT_TRUE(PollUntil(Generous, [&] { return CatchesSigterm(show.Pid); }));
  kill(show.Pid, SIGTERM);
  EXPECT_EQ(WaitForExit(show, Generous), std::optional<int>(0)) << ReadStderr(show);
}

// On Wayland the show always draws through SDL's GL renderer (llvmpipe
// here). Under strace, with a throwaway home and cache folder, where the GL
// driver would keep its shader cache: no file is written, and both folders
// stay empty.
TEST(ShowOnWayland, FullScreenWritesNoFile) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  namespace fs = std::filesystem;
  const fs::path dir = FreshDir("dm-wayland-nofile"), home = FreshDir("dm-wayland-nofile-home");
  const fs::path log = Beside(dir, ".strace");
  std::vector<std::string> settings = OnWayland(EnvOr("DM_WAYLAND"));
  settings.insert(settings.end(), {"HOME=" + home.string(), "XDG_CACHE_HOME=" + (home / ".cache").string()});
  TProcess show = StartShowTraced(dir.string(), log.string(), {"-nosound", "-scene0"}, settings);
  // The GL driver is loaded before the first frame; the frames counted
  // after it are the show's.
  EXPECT_TRUE(PollUntil(Generous, [&] { return OpenedFile(log.string(), "_dri.so"); })) << ReadStderr(show);
  EXPECT_TRUE(FramesKeepMoving(EnvOr("DM_WAYLAND_X11"))) << ReadStderr(show);
  const pid_t traced = TracedShow(show);
  ASSERT_GT(traced, 0) << ReadStderr(show);
  EXPECT_TRUE(PollUntil(Generous, [&] { return CatchesSigterm(traced); }));
  kill(traced, SIGTERM);
  EXPECT_EQ(WaitForExit(show, Generous), std::optional<int>(0)) << ReadStderr(show);
  for (const std::string& line : FileWrites(log.string())) ADD_FAILURE() << line;
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_TRUE(fs::is_empty(home));
}

TEST(ShowOnWayland, WindowedShowsTheSixteenBitDesktopMessage) {
  const std::string x11 = EnvOr("DM_WAYLAND_X11");
  TProcess show = StartShowWith({"-windowed", "-nosound"}, OnWayland(EnvOr("DM_WAYLAND")));
  // The box's light grey, RGB(240, 240, 240) drawn in 5-6-5 and widened.
  EXPECT_TRUE(PollUntil(Generous, [&] {
    const std::vector<uint32_t> out = Output(x11);
    return std::count(out.begin(), out.end(), 0xF7F3F7u) > 20000;
  })) << ReadStderr(show);
  ASSERT_TRUE(Running(show)) << ReadStderr(show);
  kill(show.Pid, SIGTERM);
  EXPECT_EQ(WaitForExit(show, Generous), std::optional<int>(0)) << ReadStderr(show);
}

// In this process: the display device on the output scaled by 2.
TEST(ShowOnWayland, ScaledOutputGetsItsRealPixelsAndSharpBlocks) {
  setenv("WAYLAND_DISPLAY", EnvOr("DM_WAYLAND_SCALED").c_str(), 1);
  setenv("SDL_VIDEODRIVER", "wayland", 1);
  std::string error;
  ASSERT_TRUE(InitVideo(error)) << error;
  {
    TSdlDisplay device;
    TDisplayMode got;
    ASSERT_TRUE(device.Open(true, TDisplayMode{512, 384, 16, 0x07E0, 0}, got));
    SDL_ShowCursor(SDL_DISABLE);  // as the show does: no pointer over the picture
    EXPECT_EQ(device.Path(), TPresentPath::Renderer);  // Wayland windows have no pixels of their own
    TSurface frame;
    frame.Allocate(512, 384, TPixelLayout::Layout565);
    for (int32_t y = 0; y < 384; ++y)
      for (int32_t x = 0; x < 512; ++x) frame.Row(y)[x] = uint16_t((y * 512 + x) * 40503u);
    const std::string x11 = EnvOr("DM_WAYLAND_SCALED_X11");
    std::vector<uint32_t> out;
    const uint32_t corner = WidenToRgb(TPixelLayout::Layout565, frame.Pixel(511, 383));
    EXPECT_TRUE(PollUntil(Generous, [&] {
      SDL_Event e;
      while (SDL_PollEvent(&e)) device.HandleEvent(e);
      device.Present(frame);
      out = Output(x11);
      return out.size() == size_t(1024 * 768) && device.OutputWidth() == 1024 &&
             std::abs(int(out.back() & 0xFF) - int(corner & 0xFF)) <= 1 && out.back() != 0;
    }));
    int w = 0, h = 0;
    SDL_GetWindowSize(device.Window(), &w, &h);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 384);
    EXPECT_EQ(device.OutputWidth(), 1024);
    EXPECT_EQ(device.OutputHeight(), 768);
    ASSERT_EQ(out.size(), size_t(1024 * 768));
    // Every 2 x 2 block is one colour (no blur between neighbours, which
    // this frame makes very different), and that colour is the frame
    // pixel's; the GL driver may round a channel down by one (llvmpipe does).
    int64_t blurred = 0, wrong = 0;
    for (int32_t y = 0; y < 768; ++y)
      for (int32_t x = 0; x < 1024; ++x) {
        const uint32_t shown = out[size_t(y) * 1024 + size_t(x)];
        blurred += shown != out[size_t(y & ~1) * 1024 + size_t(x & ~1)];
        const uint32_t want = WidenToRgb(TPixelLayout::Layout565, frame.Pixel(x / 2, y / 2));
        for (int shift : {0, 8, 16})
          wrong += std::abs(int((shown >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 1;
      }
    EXPECT_EQ(blurred, 0);
    EXPECT_EQ(wrong, 0);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
}

// weston's headless backend offers no seat; SDL 2.26 dereferences the
// missing seat while it starts. Without an X display the show says so; with
// one it plays there.
TEST(ShowOnWayland, CompositorWithoutASeatGetsAPlainSentenceOrX11) {
  const std::vector<std::string> seatless = OnWayland(EnvOr("DM_WAYLAND_SEATLESS"));
  {
    TProcess show = StartShowWith({"-nosound"}, seatless);
    EXPECT_EQ(WaitForExit(show, Generous), std::optional<int>(1));
    const std::string err = ReadStderr(show);
    EXPECT_EQ(err.rfind("driftmosaic-B: cannot start on the Wayland display WAYLAND_DISPLAY=" +
                            EnvOr("DM_WAYLAND_SEATLESS") + ": it offers no seat",
                        0),
              0u)
        << err;
  }
  {
    const std::string x11 = EnvOr("DM_WAYLAND_X11");
    std::vector<std::string> settings = seatless;
    settings.push_back("DISPLAY=" + x11);
    TProcess show = StartShowWith({"-nosound", "-scene0"}, settings);
    const auto win = WaitForWindow(x11, ShowCaption, Generous);
    ASSERT_TRUE(win.has_value()) << ReadStderr(show);
    SendKey(x11, win->Id, "Escape");
    EXPECT_EQ(WaitForExit(show, Generous), std::optional<int>(0)) << ReadStderr(show);
  }
}

}  // namespace
