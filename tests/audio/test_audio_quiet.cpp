// The show with its real audio path, as a new user runs it: on a private X
// server, with a throwaway home folder, under strace. With no sound server
// it ends at once with one line and exit code 1; with a PulseAudio server
// the music reaches the server's sink and the beat sync fires; either way it
// creates no file or folder and starts no program, not even a session bus.
// Every way the signals end it joins its threads first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/i_quiet_libs.h"
#include "tests/audio/audio_world.h"
#include "tests/test_hardening_strace.h"
#include "tests/test_process.h"

namespace {

namespace fs = std::filesystem;

constexpr int Generous = 20000;

fs::path Tune() { return fs::path(DM_SHOW).parent_path() / "driftb.mo3"; }

// One run of the show: its folder with the tune, a throwaway home, the
// strace log and stderr beside them.
struct TShowRun {
  explicit TShowRun(const std::string& name) {
    Dir = FreshDir("dm-audio-" + name);
    Home = Beside(Dir, ".home");
    fs::remove_all(Home);
    fs::create_directories(Home);
    Log = Beside(Dir, ".strace").string();
    Err = Beside(Dir, ".err").string();
    fs::copy_file(Tune(), Dir / "driftb.mo3");
  }

  // The environment a user's shell gives it: the user's PATH, the display,
  // the home folder; no session bus, no runtime folder, no sound server
  // unless added.
  std::vector<std::string> Env(const TPrivateX& x, const std::vector<std::string>& extra) const {
    std::vector<std::string> env{"PATH=" + EnvOr("PATH", "/usr/bin:/bin"), "DISPLAY=" + x.Display,
                                 "HOME=" + Home.string(),
                                 // The libraries under SDL keep memory to the end; our own leaks
                                 // are checked by the headless suites.
                                 "ASAN_OPTIONS=detect_leaks=0"};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

  TChild Start(const TPrivateX& x, const std::vector<std::string>& args, const std::vector<std::string>& extra) {
    std::vector<std::string> show{DM_SHOW};
    show.insert(show.end(), args.begin(), args.end());
    return TChild::Start(UnderStraceLog(Log, show), Env(x, extra), Dir, {}, Err);
  }

  // Nothing created, nothing started, the home folder and the show's folder
  // as they were.
  void ExpectNothingLeft(const std::string& what) const {
    const TTraceFindings f = ReadTrace(Log);
    EXPECT_GT(f.Calls, 10) << what << ": the log saw nothing";
    for (const std::string& c : f.Created) ADD_FAILURE() << what << " created: " << c;
    for (const std::string& s : f.Started) ADD_FAILURE() << what << " started: " << s;
    EXPECT_TRUE(fs::is_empty(Home)) << what;
    EXPECT_EQ(EntriesBesideTheTune(Dir), 0u) << what;
  }

  void ExpectThreadsJoined(const std::string& what) const {
    const TTraceFindings f = ReadTrace(Log);
    EXPECT_TRUE(f.Exited) << what;
    for (const std::string& t : f.Unjoined) ADD_FAILURE() << what << ": " << t << " still ran at exit";
  }

  std::string Stderr() const { return Slurp(Err); }

  fs::path Dir, Home;
  std::string Log, Err;
};

// The show's window is up (its frames run).
bool WindowUp(const TPrivateX& x) {
  return CommandOutput("xwininfo -display '" + x.Display + "' -name 'driftmosaic-b [zub]' 2>/dev/null")
             .find("Window id") != std::string::npos;
}

// Sends sig to the show under the strace process and returns the exit code.
std::optional<int> EndWith(TChild& traced, int sig) {
  const pid_t show = FirstChildOf(traced.Pid(), Generous);
  if (show <= 0) return std::nullopt;
  ::kill(show, sig);
  return traced.Wait(Generous);
}

class QuietStart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(Tune())) GTEST_SKIP() << "no tune at " << Tune();
    ASSERT_TRUE(X.Up()) << "Xvfb did not start";
  }
  TPrivateX X;
};

constexpr const char* NoDevice = "driftmosaic-B: no sound device could be opened; -nosound plays without music\n";

// With no sound server, whatever else the machine has: one line, exit code
// 1, nothing made and nothing started on the way.
TEST_F(QuietStart, WithoutASoundServerTheShowSaysSoAndLeavesNothing) {
  const fs::path runtime = Beside(FreshDir("dm-audio-runtime"), "");
  ::chmod(runtime.c_str(), 0700);
  const struct {
    const char* Name;
    std::vector<std::string> Env;
  } cases[] = {
      {"pulse-no-server", {}},
      {"pulse-no-server-runtime-dir", {"XDG_RUNTIME_DIR=" + runtime.string()}},
      {"no-device-at-all", {"ALSA_CONFIG_PATH=/dev/null"}},
      {"no-audio-driver", {"SDL_AUDIODRIVER=nonexistent"}},
  };
  for (const auto& c : cases) {
    TShowRun run(c.Name);
    TChild show = run.Start(X, {"-windowed"}, c.Env);
    EXPECT_EQ(show.Wait(Generous), std::optional<int>(1)) << c.Name;
    EXPECT_EQ(run.Stderr(), NoDevice) << c.Name;
    EXPECT_FALSE(WindowUp(X)) << c.Name;
    run.ExpectNothingLeft(c.Name);
    EXPECT_TRUE(fs::is_empty(runtime)) << c.Name;
  }
}

// "-nosound" starts SDL's video, which looks for a session bus: none is
// launched.
TEST_F(QuietStart, WithoutSoundNoSessionBusIsLaunched) {
  TShowRun run("nosound");
  TChild show = run.Start(X, {"-windowed", "-nosound", "-scene0"}, {});
  ASSERT_TRUE(PollUntil(Generous, [&] { return WindowUp(X); }));
  EXPECT_EQ(EndWith(show, SIGINT), std::optional<int>(0));
  EXPECT_EQ(run.Stderr(), "");
  run.ExpectNothingLeft("nosound");
  run.ExpectThreadsJoined("nosound");
}

class WithPulse : public QuietStart {
 protected:
  void SetUp() override {
    QuietStart::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(Pulse.Up()) << "pulseaudio did not start";
  }
  TPrivatePulse Pulse;
};

// The server named by PULSE_SERVER, and found the way a desktop's is, in
// XDG_RUNTIME_DIR: the music is heard at its sink, no cookie or runtime
// folder is made, and SIGINT ends the show with its threads joined.
TEST_F(WithPulse, TheMusicReachesTheServerAndNothingIsLeft) {
  const struct {
    const char* Name;
    std::vector<std::string> Env;
  } cases[] = {
      {"pulse-named", {"PULSE_SERVER=unix:" + Pulse.Socket}},
      {"pulse-desktop", {"XDG_RUNTIME_DIR=" + Pulse.RuntimeDir.string()}},
  };
  for (const auto& c : cases) {
    TShowRun run(c.Name);
    TRecorder recorder(Pulse, Beside(run.Dir, ".raw"));
    TChild show = run.Start(X, {"-windowed"}, c.Env);
    ASSERT_TRUE(PollUntil(Generous, [&] { return WindowUp(X); })) << c.Name << ": " << run.Stderr();
    SleepMs(3000);
    EXPECT_EQ(EndWith(show, SIGINT), std::optional<int>(0)) << c.Name;
    const std::vector<int16_t> heard = recorder.Stop();
    // The tune plays at about -25 dB; silence is 0.
    EXPECT_GT(heard.size(), 2u * 44100u) << c.Name;
    EXPECT_GT(Rms(heard), 300.0) << c.Name;
    std::printf("%s: %.1f s recorded, RMS %.0f of 32768\n", c.Name, double(heard.size()) / 88200.0, Rms(heard));
    EXPECT_EQ(run.Stderr(), "") << c.Name;
    run.ExpectNothingLeft(c.Name);
    run.ExpectThreadsJoined(c.Name);
    std::vector<std::string> pulseEntries;
    for (const auto& e : fs::directory_iterator(Pulse.RuntimeDir / "pulse")) pulseEntries.push_back(e.path().filename());
    EXPECT_EQ(pulseEntries, std::vector<std::string>{"native"}) << c.Name;
  }
}

// The beat sync of the form's music fires while it plays through the
// server, once a bar: the intro strikes the beat every 1.92 s of music,
// 84,672 frames apart.
TEST_F(WithPulse, TheBeatSyncFiresWhileTheMusicPlays) {
  TShowRun run("beats");
  std::vector<std::string> env = run.Env(X, {"PULSE_SERVER=unix:" + Pulse.Socket});
  const std::string out = Beside(run.Dir, ".out").string();
  TChild probe = TChild::Start({DM_MUSIC_PROBE, "--beats", "2"}, env, run.Dir, out, run.Err);
  EXPECT_EQ(probe.Wait(Generous + 20000), std::optional<int>(0)) << run.Stderr();
  unsigned beats = 0;
  unsigned long long first = 0, second = 0;
  ASSERT_EQ(std::sscanf(Slurp(out).c_str(), "beats %u frames %llu %llu", &beats, &first, &second), 3) << Slurp(out);
  EXPECT_GE(beats, 2u);
  EXPECT_EQ(second - first, 84672u);
}

// A closed terminal (SIGHUP) ends the show as SIGINT and SIGTERM do: exit
// code 0, the music's threads joined and its device closed before exit.
TEST_F(WithPulse, EverySignalEndsTheShowWithItsThreadsJoined) {
  const struct {
    int Sig;
    const char* Name;
  } cases[] = {{SIGINT, "sigint"}, {SIGTERM, "sigterm"}, {SIGHUP, "sighup"}};
  for (const auto& c : cases) {
    TShowRun run(c.Name);
    TChild show = run.Start(X, {"-windowed"}, {"PULSE_SERVER=unix:" + Pulse.Socket});
    ASSERT_TRUE(PollUntil(Generous, [&] { return WindowUp(X); })) << c.Name << ": " << run.Stderr();
    SleepMs(500);
    EXPECT_EQ(EndWith(show, c.Sig), std::optional<int>(0)) << c.Name;
    run.ExpectThreadsJoined(c.Name);
    EXPECT_FALSE(WindowUp(X)) << c.Name;
  }
}

// A music module that is no plain file ends the show at once, as a missing
// one does, each with its own line.
TEST_F(WithPulse, AModuleThatCannotBeReadEndsTheShowAtOnce) {
  const struct {
    const char* Name;
    const char* Line;
  } cases[] = {
      {"fifo", "driftb.mo3 in the current folder is not a readable regular file of at most 64 MiB"},
      {"folder", "driftb.mo3 in the current folder is not a readable regular file of at most 64 MiB"},
      {"missing", "no music module driftb.mo3 in the current folder"},
      {"garbage", "driftb.mo3 in the current folder is not a music module"},
  };
  for (const auto& c : cases) {
    TShowRun run(std::string("module-") + c.Name);
    const fs::path module = run.Dir / "driftb.mo3";
    fs::remove(module);
    const std::string kind = c.Name;
    if (kind == "fifo") ::mkfifo(module.c_str(), 0644);
    if (kind == "folder") fs::create_directory(module);
    if (kind == "garbage") std::ofstream(module) << std::string(5000, '?');
    TChild show = run.Start(X, {"-windowed"}, {"PULSE_SERVER=unix:" + Pulse.Socket});
    EXPECT_EQ(show.Wait(Generous), std::optional<int>(1)) << c.Name;
    EXPECT_EQ(run.Stderr(), std::string("driftmosaic-B: ") + c.Line + "; -nosound plays without music\n");
    run.ExpectThreadsJoined(c.Name);
  }
}

// The choice of library settings, by what the surroundings offer.
TEST(QuietLibraries, SettingsFollowTheSurroundings) {
  const struct {
    const char* Name;
    TSurroundings S;
    std::string Bus, Pulse;
    bool Cookie;
  } cases[] = {
      // A desktop with a session bus, a sound server and a cookie: unchanged.
      {"desktop", {true, true, false, true, true}, "", "", false},
      {"bus in the runtime folder only", {false, true, false, true, true}, "", "", false},
      {"no bus", {false, false, false, true, true}, "unix:path=/dev/null", "", false},
      {"no sound server", {true, false, false, false, false}, "", "unix:/dev/null", false},
      {"no server, no cookie", {true, false, false, false, false}, "", "unix:/dev/null", false},
      {"server but no cookie", {true, false, false, true, false}, "", "", true},
      {"server named but no cookie", {true, false, true, false, false}, "", "", true},
      {"server named and cookie", {true, false, true, false, true}, "", "", false},
      {"bare machine", {false, false, false, false, false}, "unix:path=/dev/null", "unix:/dev/null", false},
  };
  for (const auto& c : cases) {
    const TLibrarySettings s = ChooseLibrarySettings(c.S);
    EXPECT_EQ(s.SessionBusAddress, c.Bus) << c.Name;
    EXPECT_EQ(s.PulseServer, c.Pulse) << c.Name;
    EXPECT_EQ(s.CookieInMemory, c.Cookie) << c.Name;
  }
}

}  // namespace
