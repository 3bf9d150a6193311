// The show as a desktop user sees it, under openbox: full screen it covers
// the screen in the window manager's full-screen state, windowed its client area is 512 x 384; the pointer is hidden
// over it; when another window is raised and takes the focus the show
// stands still, and it runs on when it gets the focus back; Escape ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_process.h"
#include "tests/x11/x11_helpers.h"

// Last: its macros would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

constexpr int Generous = 15000;

// True when the pointer shows no pixel: the cursor the X server draws at
// the pointer's place now is wholly transparent.
bool PointerHidden(const std::string& display) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return false;
  bool hidden = false;
  if (XFixesCursorImage* cursor = XFixesGetCursorImage(dpy)) {
    hidden = true;
    for (int i = 0; i < int(cursor->width) * int(cursor->height); ++i)
      if ((cursor->pixels[i] >> 24) != 0) hidden = false;
    XFree(cursor);
  }
  XCloseDisplay(dpy);
  return hidden;
}

// True when the window manager holds the window in its full-screen state
// (_NET_WM_STATE_FULLSCREEN), as a desktop's panels and other windows then
// give way to it.
bool ManagedFullScreen(const std::string& display, unsigned long id) {
  return CommandOutput("xprop -display '" + display + "' -id " + std::to_string(id) + " _NET_WM_STATE 2>&1")
             .find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
}

// Another program's window, raised and given the focus through the window
// manager (as a user's click or Alt+Tab would).
class TOtherWindow {
 public:
  explicit TOtherWindow(const std::string& display) : Dpy(XOpenDisplay(display.c_str())) {
    if (Dpy == nullptr) return;
    Id = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 64, 48, 0, 0, 0xFFFF);
    XStoreName(Dpy, Id, "dm-other-window");
    XMapRaised(Dpy, Id);
    XSync(Dpy, False);
  }
  ~TOtherWindow() {
    if (Dpy == nullptr) return;
    XDestroyWindow(Dpy, Id);
    XCloseDisplay(Dpy);
  }
  TOtherWindow(const TOtherWindow&) = delete;
  TOtherWindow& operator=(const TOtherWindow&) = delete;
  unsigned long WindowId() const { return Id; }

 private:
  Display* Dpy;
  Window Id = 0;
};

void Activate(const std::string& display, unsigned long id) {
  CommandOutput("DISPLAY='" + display + "' xdotool windowactivate --sync " + std::to_string(id) + " 2>&1");
}

std::vector<uint32_t> Picture(const std::string& display, const TWindowInfo& w) {
  return ReadRawPixels(display, w.Id, 0, 0, w.Width, w.Height);
}

// True once the picture stays the same for 600 ms.
bool StandsStill(const std::string& display, const TWindowInfo& w) {
  std::vector<uint32_t> last = Picture(display, w);
  return PollUntil(Generous, [&] {
    SleepMs(600);
    std::vector<uint32_t> now = Picture(display, w);
    const bool same = !now.empty() && now == last;
    last = std::move(now);
    return same;
  });
}

// True once the picture changes.
bool Moves(const std::string& display, const TWindowInfo& w) {
  const std::vector<uint32_t> first = Picture(display, w);
  return PollUntil(Generous, [&] { return Picture(display, w) != first; });
}

TEST(ShowUnderOpenbox, FillsItsPlaceHidesThePointerPausesWithoutTheFocusAndEndsOnEscape) {
  const std::string d = Display16();
  const struct {
    const char* Name;
    std::vector<std::string> Args;
    int X, Y, Width, Height;
  } modes[] = {
      {"full screen", {"-nosound", "-scene0"}, 0, 0, 1024, 768},
      {"windowed", {"-windowed", "-nosound", "-scene0"}, -1, -1, 512, 384},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.Name);
    ReleaseKeys(d);
    TProcess show = StartShow(m.Args, d);
    ASSERT_TRUE(WindowLightsUp(d, ShowCaption, Generous));
    std::optional<TWindowInfo> win;
    EXPECT_TRUE(PollUntil(Generous, [&] {
      win = WaitForWindow(d, ShowCaption, 0);
      return win && win->Width == m.Width && win->Height == m.Height && (m.X < 0 || (win->X == m.X && win->Y == m.Y));
    })) << (win ? std::to_string(win->X) + "," + std::to_string(win->Y) + " " + std::to_string(win->Width) + "x" +
                      std::to_string(win->Height)
                : "no window");
    ASSERT_TRUE(win.has_value());
    const bool fullScreen = m.X >= 0;
    EXPECT_TRUE(PollUntil(Generous, [&] { return ManagedFullScreen(d, win->Id) == fullScreen; }));

    // The pointer over the middle of the picture is hidden; beside a
    // window it shows.
    if (m.X < 0) {
      CommandOutput("DISPLAY='" + d + "' xdotool mousemove 2 2");
      EXPECT_TRUE(PollUntil(Generous, [&] { return !PointerHidden(d); }));
    }
    CommandOutput("DISPLAY='" + d + "' xdotool mousemove " + std::to_string(win->X + win->Width / 2) + " " +
                  std::to_string(win->Y + win->Height / 2));
    EXPECT_TRUE(PollUntil(Generous, [&] { return PointerHidden(d); }));

    // Running; standing still while another window has the focus; running
    // again once the show has it back.
    EXPECT_TRUE(Moves(d, *win));
    {
      TOtherWindow other(d);
      Activate(d, other.WindowId());
      EXPECT_TRUE(StandsStill(d, *win));
      Activate(d, win->Id);
      EXPECT_TRUE(Moves(d, *win));
    }
    SendKey(d, win->Id, "Escape");
    EXPECT_EQ(WaitForExit(show, Generous), std::optional<int>(0)) << ReadStderr(show);
  }
}

}  // namespace
