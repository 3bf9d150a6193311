// The show's side of the music: every failure of the start ends the program
// at once, before a frame, through the host, which is told which failure it
// was; the runner ends at once on a module that is no plain file too;
// "-nosound" keeps every call but Escape's free away; a restart under
// "-loop" plays one copy; the SDL output through its dummy and disk
// drivers, and its sound libraries kept off stderr without taking stderr
// away from the rest of the program.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "music/bass.h"
#include "music/bass_seams.h"
#include "music/beat.h"
#include "platform/headless/headless_show.h"
#include "tests/test_process.h"
#include "tools/capture/audio.h"

namespace {

namespace fs = std::filesystem;

std::string TuneBytes() { return Slurp(DM_TUNE_FILE); }

// How "driftb.mo3" is spoiled in the show's folder.
enum class ESpoil { Missing, Empty, Garbage, Truncated, Directory, Fifo, Device };

void Spoil(const fs::path& dir, ESpoil how) {
  const fs::path file = dir / "driftb.mo3";
  const std::string tune = TuneBytes();
  auto write = [&](const char* data, size_t n) { std::ofstream(file, std::ios::binary).write(data, std::streamsize(n)); };
  switch (how) {
    case ESpoil::Missing: break;
    case ESpoil::Empty: write("", 0); break;
    case ESpoil::Garbage: write(std::string(5000, '?').c_str(), 5000); break;
    case ESpoil::Truncated: write(tune.data(), 100); break;  // cut inside the header
    case ESpoil::Directory: fs::create_directory(file); break;
    case ESpoil::Fifo: ::mkfifo(file.c_str(), 0644); break;
    case ESpoil::Device: fs::create_symlink("/dev/zero", file); break;
  }
}

// The runner ends at once, before its first frame, whatever the module's
// name holds (a FIFO would make a blocking open wait for ever); unlike the
// show it says why in one line, exits with code 2 and takes back the picture
// folder it made.
TEST(MusicStartFailure, UnusableModuleEndsTheRunnerAtOnceBeforeAnyFrame) {
  const struct {
    ESpoil How;
    const char* Name;
  } cases[] = {{ESpoil::Missing, "missing"},     {ESpoil::Empty, "empty"}, {ESpoil::Garbage, "garbage"},
               {ESpoil::Truncated, "truncated"}, {ESpoil::Directory, "directory"}, {ESpoil::Fifo, "fifo"},
               {ESpoil::Device, "device"}};
  for (const auto& c : cases) {
    const fs::path dir = FreshDir(std::string("dm-show-") + c.Name);
    Spoil(dir, c.How);
    const TRun run =
        RunShellIn(dir, std::string("timeout -s KILL 30 ") + DM_CAPTURE + " --seed 1 --trace --frames 5 --png frames");
    EXPECT_NE(run.Code, -1) << c.Name << ": did not end by itself";
    EXPECT_NE(run.Code, 137) << c.Name << ": did not end within 30 s";
    EXPECT_EQ(run.Code, 2) << c.Name;
    EXPECT_EQ(run.Out, "") << c.Name;
    EXPECT_EQ(run.Err.rfind("driftmosaic-capture: cannot start the music: ", 0), 0u) << c.Name << ": " << run.Err;
    EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << c.Name << ": " << run.Err;
    EXPECT_FALSE(fs::exists(dir / "frames")) << c.Name;
    fs::remove_all(dir);
  }
}

TEST(MusicStartFailure, GoodModuleRunsTheRunner) {
  const fs::path dir = FreshDir("dm-show-good");
  fs::copy_file(DM_TUNE_FILE, dir / "driftb.mo3");
  const TRun run = RunShellIn(dir, std::string(DM_CAPTURE) + " --seed 1 --trace --frames 5");
  EXPECT_EQ(run.Code, 0);
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 5);
  fs::remove_all(dir);
}

// Why the music could not start: the headless host's halt hook throws it,
// which leaves StartMusic instead of ending the program.
struct THalted {
  TMusicFailure Why;
};

// StartMusic in a folder of the given module, with the given output device
// and reported version; the failure the host was told, or nothing.
std::optional<TMusicFailure> StartMusicIn(const fs::path& dir, int32_t device, uint32_t version) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  OverrideReportedVersion(version);
  THeadlessHost host;
  host.Device = device;
  host.OnMusicHalt = [](TMusicFailure why) { throw THalted{why}; };
  THeadlessDisplay display;
  TForm1 form({"driftmosaic-b"}, host, display, nullptr);
  std::optional<TMusicFailure> why;
  try {
    form.StartMusic();
  } catch (const THalted& halted) {
    why = halted.Why;
  }
  OverrideReportedVersion(0);
  BASS_Free();
  fs::current_path(old);
  return why;
}

// Each failure of the start reaches the host as what it is, so that the
// host can name it to the user.
TEST(MusicStartFailure, TheHostIsToldWhichFailureItWas) {
  const struct {
    const char* Name;
    std::optional<ESpoil> How;  // nothing: the good tune
    int32_t Device;
    uint32_t Version;
    std::optional<TMusicFailure> Why;
  } cases[] = {
      {"good", std::nullopt, 0, 0, std::nullopt},
      {"version", std::nullopt, 0, 0x00020004, TMusicFailure::WrongVersion},
      {"no device", std::nullopt, 5, 0, TMusicFailure::NoOutput},
      {"missing", ESpoil::Missing, 0, 0, TMusicFailure::NoModule},
      {"directory", ESpoil::Directory, 0, 0, TMusicFailure::ModuleNotAFile},
      {"fifo", ESpoil::Fifo, 0, 0, TMusicFailure::ModuleNotAFile},
      {"garbage", ESpoil::Garbage, 0, 0, TMusicFailure::ModuleNotMusic},
      {"empty", ESpoil::Empty, 0, 0, TMusicFailure::ModuleNotMusic},
  };
  for (const auto& c : cases) {
    const fs::path dir = FreshDir("dm-show-start");
    if (c.How) Spoil(dir, *c.How);
    else fs::copy_file(DM_TUNE_FILE, dir / "driftb.mo3");
    EXPECT_EQ(StartMusicIn(dir, c.Device, c.Version), c.Why) << c.Name;
    fs::remove_all(dir);
  }
}

// Runs the form in a folder holding the tune.
class ShowInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    BASS_Free();
    Dir = FreshDir("dm-show-inproc");
    fs::copy_file(DM_TUNE_FILE, Dir / "driftb.mo3");
    Old = fs::current_path();
    fs::current_path(Dir);
    ResetMusicCallCounts();
  }
  void TearDown() override {
    BASS_Free();
    fs::current_path(Old);
    fs::remove_all(Dir);
  }
  fs::path Dir, Old;
};

TEST_F(ShowInFolder, NoSoundMakesNoCallButEscapesFree) {
  THeadlessShow show({"-nosound"}, 1u);
  ASSERT_TRUE(show.Start());
  TRunnerAudio audio;
  std::string error;
  ASSERT_TRUE(audio.Begin("", 0, error));
  for (int t = 0; t < 50; ++t) {
    audio.DecodeUntil(show.TickStart(), show.Form->SoundOn);
    show.Tick(0);
  }
  const TMusicCalls before = MusicCallCounts();
  EXPECT_EQ(before.GetVersion + before.Init + before.MusicLoad + before.SetSync + before.Start + before.PlayEx +
                before.Free + before.Decode,
            0u);
  uint16_t key = 27;
  show.Form->FormKeyDown(key);
  const TMusicCalls after = MusicCallCounts();
  EXPECT_EQ(after.Free, 1u);
  EXPECT_EQ(after.GetVersion + after.Init + after.MusicLoad + after.SetSync + after.Start + after.PlayEx + after.Decode, 0u);
}

TEST_F(ShowInFolder, StartMakesTheCallsInOrderAndARestartPlaysOneCopyFromTheStart) {
  THeadlessShow show({"-loop"}, 1u);
  ASSERT_TRUE(show.Start());
  const TMusicCalls calls = MusicCallCounts();
  EXPECT_EQ(calls.GetVersion, 1u);
  EXPECT_EQ(calls.Init, 1u);
  EXPECT_EQ(calls.MusicLoad, 1u);
  EXPECT_EQ(calls.SetSync, 1u);
  EXPECT_EQ(calls.Start, 2u);   // StartMusic's and ResetShow's
  EXPECT_EQ(calls.PlayEx, 2u);
  EXPECT_EQ(calls.Free, 0u);
  const HMUSIC first = show.Form->MusicHandle;
  std::vector<int16_t> a(2 * 100000), b(2 * 100000);
  ASSERT_EQ(MusicDecode(a.data(), 100000), 100000u);
  // The restart under "-loop": a full reset, no free before it. (The first
  // module a process renders starts differently inside libopenmpt: the
  // audio of two restarts is compared.)
  show.Form->ResetShow();
  const uint32_t s0 = BeatSyncCount.load();
  ASSERT_EQ(MusicDecode(a.data(), 100000), 100000u);
  const uint32_t s1 = BeatSyncCount.load();
  show.Form->ResetShow();
  EXPECT_EQ(MusicCallCounts().Free, 0u);
  EXPECT_NE(show.Form->MusicHandle, first);
  ASSERT_EQ(MusicDecode(b.data(), 100000), 100000u);
  EXPECT_EQ(a, b);  // one copy, from its start: two would sum
  // The intro strikes the beat once a bar: rows 0 and 16 of 100,000 frames.
  EXPECT_EQ(s1 - s0, 2u);
  EXPECT_EQ(BeatSyncCount.load() - s1, 2u);
}

TEST(SdlAudioOutput, DummyDriverPlaysAndDeliversBeats) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string tune = TuneBytes();
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
  const HMUSIC music = BASS_MusicLoad(true, tune.data(), 0, uint32_t(tune.size()), 5);
  ASSERT_NE(music, 0u);
  const uint32_t before = BeatSyncCount.load();
  ASSERT_NE(BASS_ChannelSetSync(music, 1, 0x00370009, BeatSync, nullptr), 0u);
  ASSERT_TRUE(BASS_Start());
  ASSERT_TRUE(BASS_MusicPlayEx(music, 0, -1, -1));
  // The intro strikes the beat at every bar (1.92 s); the first at once.
  for (int i = 0; i < 300 && BeatSyncCount.load() == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(BeatSyncCount.load(), before);
  EXPECT_TRUE(BASS_Free());
  EXPECT_FALSE(BASS_Free());
}

TEST(SdlAudioOutput, NonexistentDriverFailsTheInit) {
  ::setenv("SDL_AUDIODRIVER", "nonexistent", 1);
  EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr));
  EXPECT_FALSE(BASS_Free());
}

// alsa-lib, finding no card, would complain on stderr: its complaints are
// kept off through its own error hook, while everything the program itself
// writes to stderr meanwhile, from any thread, still arrives.
TEST(SdlAudioOutput, OpeningKeepsLibraryNoiseOffStderrButNotTheProgramsOwnLines) {
  const fs::path dir = FreshDir("dm-show-stderr");
  const std::string errFile = (dir / "stderr.txt").string();
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  ::setenv("PULSE_SERVER", "unix:/dev/null", 1);  // ALSA's pulse plugin finds no server either
  std::fflush(stderr);
  const int saved = ::dup(2);
  const int file = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ::dup2(file, 2);
  ::close(file);
  std::atomic<bool> stop{false};
  std::atomic<long> written{0};
  std::thread writer([&] {
    while (!stop) {
      if (::write(2, "line\n", 5) == 5) ++written;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  while (written == 0) std::this_thread::yield();
  const bool opened = BASS_Init(-1, 44100, 0, nullptr);
  stop = true;
  writer.join();
  ::dup2(saved, 2);
  ::close(saved);
  BASS_Free();
  ::unsetenv("PULSE_SERVER");
  const std::string err = Slurp(errFile);
  long lines = 0;
  for (size_t at = err.find("line\n"); at != std::string::npos; at = err.find("line\n", at + 5)) ++lines;
  EXPECT_EQ(lines, written.load()) << "lines written to stderr while the output opened were lost";
  EXPECT_EQ(err.find("ALSA"), std::string::npos) << err.substr(0, 400);
  EXPECT_EQ(err.size(), size_t(5 * lines)) << (opened ? "a card was found" : "no card");
  fs::remove_all(dir);
}

TEST(SdlAudioOutput, DiskDriverWritesTheMusic) {
  const fs::path dir = FreshDir("dm-show-disk");
  const std::string file = (dir / "out.raw").string();
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  const std::string tune = TuneBytes();
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
  const HMUSIC music = BASS_MusicLoad(true, tune.data(), 0, uint32_t(tune.size()), 5);
  ASSERT_TRUE(BASS_Start());
  ASSERT_TRUE(BASS_MusicPlayEx(music, 0, -1, -1));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  BASS_Free();
  const std::string raw = Slurp(file);
  ASSERT_GT(raw.size(), 10000u);
  EXPECT_NE(raw.find_first_not_of('\0'), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
