// The show closed at awkward moments, again and again, while another thread
// keeps a core busy: as soon as its window exists (before the first frame),
// right after the first frame, and while its message box is up. Every time
// it ends with exit code 0 and no X error. (SDL wakes its event wait by
// sending an event to the window over a second X connection; the window
// destroyed on the first one just then used to end the show with Xlib's
// "BadWindow" and exit code 1.)
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/x11/x11_helpers.h"

namespace {

constexpr int Generous = 15000;
constexpr int Rounds = 6;

// Keeps one core busy for as long as it lives.
class TBusyCore {
 public:
  TBusyCore()
      : Worker([this] {
          unsigned long n = 0;
          while (!Stop.load(std::memory_order_relaxed)) n = n * 3 + 1;
          Spun = n;
        }) {}
  ~TBusyCore() {
    Stop = true;
    Worker.join();
  }

 private:
  std::atomic<bool> Stop{false};
  std::atomic<unsigned long> Spun{0};
  std::thread Worker;
};

void ExpectCleanEnd(TProcess& show, const char* moment, int round) {
  const std::optional<int> code = WaitForExit(show, Generous);
  const std::string err = ReadStderr(show);
  EXPECT_EQ(code, std::optional<int>(0)) << moment << ", round " << round << ": " << err;
  EXPECT_EQ(err.find("X Error"), std::string::npos) << moment << ", round " << round << ": " << err;
}

TEST(ClosingOnX11, EndsWithZeroHoweverQuicklyItIsClosed) {
  const std::string d16 = Display16(), d24 = Display24();
  TBusyCore busy;
  for (int round = 0; round < Rounds; ++round) {
    {
      // The close box, the moment the window is there.
      ReleaseKeys(d16);
      TProcess show = StartShow({"-windowed", "-nosound", "-scene0"}, d16);
      const auto win = WaitForWindow(d16, ShowCaption, Generous);
      ASSERT_TRUE(win.has_value());
      SendCloseRequest(d16, win->Id);
      ExpectCleanEnd(show, "during start-up", round);
    }
    {
      // Escape, right after the first frame lit the window.
      ReleaseKeys(d16);
      TProcess show = StartShow({"-windowed", "-nosound", "-scene2"}, d16);
      ASSERT_TRUE(WindowLightsUp(d16, ShowCaption, Generous));
      const auto win = WaitForWindow(d16, ShowCaption, Generous);
      ASSERT_TRUE(win.has_value());
      SendKey(d16, win->Id, "Escape");
      ExpectCleanEnd(show, "after the first frame", round);
    }
    {
      // The message box's own close box, and the show's, while it is up.
      ReleaseKeys(d24);
      TProcess show = StartShow({"-windowed", "-nosound"}, d24);
      const auto box = WaitForWindow(d24, "driftmosaic-B", Generous);
      ASSERT_TRUE(box.has_value());
      if (const auto main = WaitForWindow(d24, ShowCaption, 0)) SendCloseRequest(d24, main->Id);
      SendCloseRequest(d24, box->Id);
      ExpectCleanEnd(show, "with the message box up", round);
    }
  }
}

}  // namespace
