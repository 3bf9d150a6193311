// The show as a user starts it, on X servers without a window manager: the
// window, full screen, Escape, the close box, the message box on a 24-bit
// desktop, and a machine with no display at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "tests/x11/x11_helpers.h"

namespace {

constexpr const char* BoxCaption = "driftmosaic-B";
constexpr int Generous = 15000;  // ms; the machine may be busy

// On a 16-bit desktop and on a 15-bit (5-5-5) one, which counts as 16 bits.
TEST(ShowOnX11, WindowedRunsFramesAndEndsOnEscape) {
  for (const std::string& d : {Display16(), Display15()}) {
    SCOPED_TRACE(d);
    ReleaseKeys(d);
    TProcess show = StartShow({"-windowed", "-nosound", "-loop", "-scene4"}, d);
    const auto win = WaitForWindow(d, ShowCaption, Generous);
    ASSERT_TRUE(win.has_value());
    EXPECT_EQ(win->Width, 512);
    EXPECT_EQ(win->Height, 384);
    // Centred on the 1024 x 768 screen.
    EXPECT_EQ(win->X, (1024 - 512) / 2);
    EXPECT_EQ(win->Y, (768 - 384) / 2);
    // Frames run without a window manager: the flash lights the window.
    EXPECT_TRUE(WindowLightsUp(d, ShowCaption, Generous));
    const auto now = WaitForWindow(d, ShowCaption, Generous);
    ASSERT_TRUE(now.has_value());
    SendKey(d, now->Id, "Escape");
    EXPECT_EQ(WaitForExit(show, Generous), std::optional<int>(0));
  }
}

TEST(ShowOnX11, FullScreenCoversTheScreenAndEndsOnEscape) {
  const std::string d = Display16();
  ReleaseKeys(d);
  TProcess show = StartShow({"-nosound", "-scene0"}, d);
  const auto win = WaitForWindow(d, ShowCaption, Generous);
  ASSERT_TRUE(win.has_value());
  EXPECT_EQ(win->X, 0);
  EXPECT_EQ(win->Y, 0);
  EXPECT_EQ(win->Width, 1024);
  EXPECT_EQ(win->Height, 768);
  // The id changes when the renderer re-creates the window; look again.
  const auto now = WaitForWindow(d, ShowCaption, Generous);
  ASSERT_TRUE(now.has_value());
  SendKey(d, now->Id, "Escape");
  EXPECT_EQ(WaitForExit(show, Generous), std::optional<int>(0));
}

TEST(ShowOnX11, CloseBoxEndsTheShow) {
  const std::string d = Display16();
  ReleaseKeys(d);
  TProcess show = StartShow({"-windowed", "-nosound", "-scene0"}, d);
  const auto win = WaitForWindow(d, ShowCaption, Generous);
  ASSERT_TRUE(win.has_value());
  SendCloseRequest(d, win->Id);
  EXPECT_EQ(WaitForExit(show, Generous), std::optional<int>(0));
}

TEST(ShowOnX11, WindowOnA24BitDesktopShowsTheDepthMessageAndEndsAfterOk) {
  const std::string d = Display24();
  ReleaseKeys(d);
  TProcess show = StartShow({"-windowed", "-nosound"}, d);
  const auto box = WaitForWindow(d, BoxCaption, Generous);
  ASSERT_TRUE(box.has_value());
  // Wrapped, so it fits the screen; centred on it.
  EXPECT_LT(box->Width, 1024);
  EXPECT_LE(std::abs(box->X - (1024 - box->Width) / 2), 1);
  EXPECT_LE(std::abs(box->Y - (768 - box->Height) / 2), 1);
  // Modal: the show waits for the box.
  SleepMs(300);
  EXPECT_TRUE(Running(show)) << "the show ended before OK";
  SendKey(d, box->Id, "Return");
  EXPECT_EQ(WaitForExit(show, Generous), std::optional<int>(0));
}

// No display named, or one that does not answer: a plain sentence saying
// so (and how to choose one), nothing from the libraries the show tried,
// and a failing exit code.
TEST(ShowOnX11, NoDisplaySaysSoAndFails) {
  // A display number with neither a server socket nor a lock file.
  int unused = 4000;
  while (access(("/tmp/.X11-unix/X" + std::to_string(unused)).c_str(), F_OK) == 0 ||
         access(("/tmp/.X" + std::to_string(unused) + "-lock").c_str(), F_OK) == 0)
    ++unused;
  std::string dead = ":";
  dead.append(std::to_string(unused));
  const struct {
    std::string Display, Says;
  } cases[] = {
      {"", "no display found: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set"},
      {dead, "no display found: the X display DISPLAY=" + dead + " does not answer"},
  };
  for (const auto& c : cases) {
    TProcess show = StartShow({"-windowed", "-nosound"}, c.Display);
    EXPECT_EQ(WaitForExit(show, Generous), std::optional<int>(1)) << c.Display;
    const std::string err = ReadStderr(show);
    EXPECT_EQ(err.rfind("driftmosaic-B: " + c.Says, 0), 0u) << err;
    EXPECT_NE(err.find("e.g. DISPLAY=:0"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

}  // namespace
