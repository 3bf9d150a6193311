// The headless runner, end to end: the built driftmosaic-capture is run and
// its trace, exit codes and pictures are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless_show.h"
#include "render/hash.h"
#include "tests/test_common.h"
#include "tests/test_process.h"
#include "tools/capture/video.h"

namespace {

// A run of the runner, with its stdout cut into lines.
struct TRunnerRun : TRun {
  std::vector<std::string> Lines;
};

// Runs the runner with the given arguments (shell-quoted by the caller).
TRunnerRun Capture(const std::string& args) {
  TRunnerRun run{RunShell(std::string("'") + DM_CAPTURE + "' " + args), {}};
  std::istringstream lines(run.Out);
  for (std::string line; std::getline(lines, line);) run.Lines.push_back(line);
  return run;
}

// FNV-1a 64 of a 512 x 384 surface whose every pixel is v, as little-endian words.
uint64_t UniformHash(uint16_t v) {
  uint64_t h = Fnv1a64Basis;
  for (int i = 0; i < 512 * 384; ++i) h = Fnv1a64Pixel(h, v);
  return h;
}

struct TTraceLine {
  uint64_t Frame;
  unsigned Scene;
  std::string Step, C1, C3, C5, C7, Flash;
  uint32_t Seed;
  int Beat;
  unsigned Syncs;
  uint64_t Hash;
};

const std::regex TraceLine(
    "frame=([0-9]+) scene=([0-9]+) step=(\\S+) seed=([0-9]+) beat=(-?[0-9]+) syncs=([0-9]+) c1=(\\S+) c3=(\\S+) "
    "c5=(\\S+) c7=(\\S+) flash=(\\S+) hash=([0-9a-f]{16})");

bool Parse(const std::string& line, TTraceLine& t) {
  std::smatch m;
  if (!std::regex_match(line, m, TraceLine)) return false;
  t.Frame = std::stoull(m[1]);
  t.Scene = unsigned(std::stoul(m[2]));
  t.Step = m[3];
  t.Seed = uint32_t(std::stoul(m[4]));
  t.Beat = std::stoi(m[5]);
  t.Syncs = unsigned(std::stoul(m[6]));
  t.C1 = m[7];
  t.C3 = m[8];
  t.C5 = m[9];
  t.C7 = m[10];
  t.Flash = m[11];
  t.Hash = std::stoull(m[12], nullptr, 16);
  return true;
}

}  // namespace

// Scene 2 from seed 12345: the reset draws 181 x 2 + 79 x 2 + 40 x 3 = 640
// numbers; then each flash frame draws one r and fills 0xFFFF - r.
TEST(Runner, FlashTraceFollowsTheGeneratorAndRepeats) {
  const std::string args = "--seed 12345 --trace --frames 18 -- -nosound -scene2";
  const TRunnerRun run = Capture(args);
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  ASSERT_EQ(run.Lines.size(), 18u);
  uint32_t s = SeedAfter(12345, 640);
  for (size_t k = 0; k < 15; ++k) {
    TTraceLine t;
    ASSERT_TRUE(Parse(run.Lines[k], t)) << run.Lines[k];
    s = SeedAfter(s, 1);
    const uint32_t r = uint32_t((uint64_t(s) * 1000u) >> 32);
    EXPECT_EQ(t.Frame, k + 1);
    EXPECT_EQ(t.Scene, 2u);
    // The first tick runs with 0 (nothing timed yet), then the floor.
    EXPECT_EQ(t.Step, k == 0 ? "0" : "1");
    EXPECT_EQ(t.Seed, s);
    EXPECT_EQ(t.Beat, 240);
    EXPECT_EQ(t.Syncs, 0u);
    EXPECT_EQ(t.C1, "1");
    EXPECT_EQ(t.C3, "1");
    EXPECT_EQ(t.C5, "0");
    EXPECT_EQ(t.C7, "1");
    // 1 (step 0), 2, ... 14, then 15 > 14 ends the flash.
    EXPECT_EQ(t.Flash, k < 14 ? std::to_string(k + 1) : "0");
    EXPECT_EQ(t.Hash, UniformHash(uint16_t(0xFFFF - r))) << "frame " << k + 1;
  }
  for (size_t k = 15; k < 18; ++k) {
    TTraceLine t;
    ASSERT_TRUE(Parse(run.Lines[k], t)) << run.Lines[k];
    EXPECT_EQ(t.Frame, k + 1);
    EXPECT_EQ(t.Scene, 3u);
  }
  const TRunnerRun again = Capture(args);
  EXPECT_EQ(again.Out, run.Out);
}

// The virtual clock near the wrap: the first tick starts 40 ms after
// --clock-start, the next max(40, work) later; reads after the first in a
// tick are start + work, modulo 2^32.
TEST(Runner, VirtualClockWrapsAndTimesEachTick) {
  // Start 4294967206: tick 1 at 2^32 - 50, its 60 ms end at 10 (wrapped, so
  // TimeStep keeps its value and takes the floor 1). Tick 2 at 10, 80 ms: 2.
  // Tick 3 without work keeps 2. Tick 4 of 50 ms: 1.25.
  const TRunnerRun run = Capture("--seed 1 --trace --frames 5 --clock-start 4294967206 --frame-ms 60,80,0,50 -- -nosound -scene0");
  ASSERT_EQ(run.Code, 0) << run.Err;
  ASSERT_EQ(run.Lines.size(), 5u);
  const char* steps[] = {"0", "1", "2", "2", "1.25"};
  for (size_t k = 0; k < 5; ++k) {
    TTraceLine t;
    ASSERT_TRUE(Parse(run.Lines[k], t)) << run.Lines[k];
    EXPECT_EQ(t.Step, steps[k]) << "frame " << k + 1;
    EXPECT_EQ(t.Scene, 99u);
  }
}

TEST(Runner, EndTickPrintsItsLineThenTheRunnerExits) {
  // From the last flash: tick 1 (step 0) takes 600 ms, so tick 2 runs with
  // 15 and ends the flash; its 28 s make the next step 700, which ends scene
  // 7 in one frame. Tick 4 finds scene 8: the end of the show, still traced.
  const char* const args = "--seed 3 --trace --frame-ms 600,28000 -- -nosound -scene6";
  const TRunnerRun run = Capture(args);
  ASSERT_EQ(run.Code, 0) << run.Err;
  ASSERT_EQ(run.Lines.size(), 4u) << run.Out;
  const struct { unsigned scene; const char* step; } want[] = {{6, "0"}, {6, "15"}, {7, "700"}, {8, "700"}};
  for (size_t k = 0; k < 4; ++k) {
    TTraceLine t;
    ASSERT_TRUE(Parse(run.Lines[k], t)) << run.Lines[k];
    EXPECT_EQ(t.Scene, want[k].scene) << "frame " << k + 1;
    EXPECT_EQ(t.Step, want[k].step) << "frame " << k + 1;
  }
  // Under -loop the same tick restarts the show at scene 1 with fresh clocks.
  const TRunnerRun loop = Capture("--seed 3 --trace --frames 5 --frame-ms 600,28000 -- -nosound -loop -scene6");
  ASSERT_EQ(loop.Code, 0) << loop.Err;
  ASSERT_EQ(loop.Lines.size(), 5u);
  TTraceLine t;
  ASSERT_TRUE(Parse(loop.Lines[3], t));
  EXPECT_EQ(t.Scene, 8u);
  EXPECT_EQ(t.C7, "1");
  EXPECT_EQ(t.Flash, "1");
  ASSERT_TRUE(Parse(loop.Lines[4], t));
  EXPECT_EQ(t.Scene, 1u);
}

TEST(Runner, WritesEveryKthPresentedFrameAsPng) {
  const std::filesystem::path dir =
      TempPaths().Keep(std::filesystem::temp_directory_path() / ("dm-runner-png-" + std::to_string(::getpid())));
  std::filesystem::remove_all(dir);
  const TRunnerRun run = Capture("--seed 5 --frames 5 --png-every 2 --png '" + dir.string() + "' -- -nosound -scene2");
  ASSERT_EQ(run.Code, 0) << run.Err;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"frame-00002.png", "frame-00004.png"}));
  const std::string png = Slurp(dir / "frame-00002.png");
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::filesystem::remove_all(dir);
}

TEST(Runner, BadArgumentsGiveOneLineAndExitTwo) {
  const char* cases[] = {
      "--frames",         "--frames x",       "--frames -1",     "--seed 4294967296", "--seed -1",
      "--frame-ms 1,,2",  "--frame-ms ''",    "--layout 666",    "--png-every 0",     "--bogus",
      "-scene2",          "--clock-start 1e3", "--png ''",         "--wav ''",
      // A second value would silently replace the first.
      "--video a.mkv --video b.mkv", "--png a --png b", "--wav a.wav --wav b.wav", "--seed 1 --seed 2",
  };
  for (const char* args : cases) {
    const TRunnerRun run = Capture(args);
    EXPECT_EQ(run.Code, 2) << args;
    EXPECT_EQ(run.Out, "") << args;
    ASSERT_FALSE(run.Err.empty()) << args;
    EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << args << ": " << run.Err;
  }
  EXPECT_EQ(Capture("--png ''").Err, "driftmosaic-capture: --png needs a folder name\n");
  EXPECT_EQ(Capture("--wav ''").Err, "driftmosaic-capture: --wav needs a file name\n");
  EXPECT_EQ(Capture("--video a.mkv --video b.mkv").Err, "driftmosaic-capture: --video is given twice\n");
  const TRunnerRun help = Capture("--help");
  EXPECT_EQ(help.Code, 0);
  EXPECT_EQ(help.Out.rfind("usage: driftmosaic-capture", 0), 0u) << help.Out;
  for (const char* option : {"--frames", "--seed", "--frame-ms", "--clock-start", "--layout", "--png", "--png-every", "--trace"})
    EXPECT_NE(help.Out.find(option), std::string::npos) << option;
}

TEST(Runner, LayoutChangesTheWhiteOfTheFlashOnlyThroughTheRawValue) {
  // The flash value is raw: the same pixel in 565 and 555, so the same trace.
  const TRunnerRun a = Capture("--seed 9 --trace --frames 3 --layout 565 -- -nosound -scene2");
  const TRunnerRun b = Capture("--seed 9 --trace --frames 3 --layout 555 -- -nosound -scene2");
  ASSERT_EQ(a.Code, 0);
  ASSERT_EQ(b.Code, 0);
  EXPECT_EQ(a.Out, b.Out);
  EXPECT_EQ(a.Lines.size(), 3u);
}

// Without --seed each reset seeds from the time of day, as the show does:
// the milliseconds since midnight UTC when it runs. The generator's state
// after scene 2's first tick (640 draws of the reset and one of the flash)
// is taken back 641 draws to the seed, which must be a time of day between
// the test's two readings of the clock.
TEST(Runner, SeedsFromTheTimeOfDayWithoutSeed) {
  const auto utcMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  const int64_t day = 86'400'000;
  const int64_t before = utcMs();
  const TRunnerRun run = Capture("--trace --frames 1 -- -nosound -scene2");
  const int64_t after = utcMs();
  ASSERT_EQ(run.Code, 0) << run.Err;
  ASSERT_EQ(run.Lines.size(), 1u);
  TTraceLine t;
  ASSERT_TRUE(Parse(run.Lines[0], t)) << run.Lines[0];
  // Each draw is s := s * 134775813 + 1 modulo 2^32; the multiplier is odd,
  // so a draw is undone by s := (s - 1) * inverse.
  uint32_t inverse = 134775813u;
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;
  ASSERT_EQ(134775813u * inverse, 1u);
  uint32_t seed = t.Seed;
  for (int k = 0; k < 641; ++k) seed = (seed - 1u) * inverse;
  ASSERT_EQ(SeedAfter(seed, 641), t.Seed);
  EXPECT_LT(int64_t(seed), day);
  // Within [before, after] on the clock of the day, across midnight too.
  EXPECT_LE(((int64_t(seed) - before % day) % day + day) % day, after - before) << "seed " << seed;
}

// The WAV file: a 44-byte header of 16-bit stereo PCM at 44,100 Hz, then the
// sound up to the last tick's start: 3 ticks of 1,764 frames of 4 bytes,
// silence under -nosound.
TEST(Runner, WavHeaderDescribesSixteenBitStereoAt44100Hz) {
  const std::filesystem::path dir = FreshDir("dm-runner-wav");
  const TRunnerRun run = Capture("--seed 1 --frames 3 --wav '" + (dir / "run.wav").string() + "' -- -nosound");
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::string wav = Slurp(dir / "run.wav");
  const uint32_t data = 3 * 1764 * 4;
  ASSERT_EQ(wav.size(), 44u + data);
  const auto le = [&](size_t at, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v |= uint32_t(uint8_t(wav[at + i])) << (8 * i);
    return v;
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(le(4, 4), 36 + data);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  const struct { size_t At, Bytes; uint32_t Value; const char* Field; } fields[] = {
      {16, 4, 16, "format size"},   {20, 2, 1, "PCM"},           {22, 2, 2, "channels"},
      {24, 4, 44100, "frame rate"}, {28, 4, 176400, "byte rate"}, {32, 2, 4, "bytes a frame"},
      {34, 2, 16, "bits"},          {40, 4, data, "data size"},
  };
  for (const auto& f : fields) EXPECT_EQ(le(f.At, f.Bytes), f.Value) << f.Field;
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(wav.find_first_not_of('\0', 44), std::string::npos);
}

// The music failing at a restart under -loop, deep inside a tick (here the
// --wav file has overwritten the module by then, and a WAV file is not a
// module): the trace of the ticks before is whole, the half-written WAV and
// the picture folders the run made and left empty are removed, and one line
// says why; the exit code is 2.
TEST(Runner, MusicFailingAtTheRestartRemovesWhatTheRunStarted) {
  const std::filesystem::path dir = FreshDir("dm-runner-restart");
  std::filesystem::copy_file(std::filesystem::path(DM_CAPTURE).parent_path() / "driftb.mo3", dir / "driftb.mo3");
  // Tick 2 works 100 s, so tick 3 ends scene 7 and tick 4 restarts the show.
  const TRun run = RunShellIn(dir, std::string("'") + DM_CAPTURE +
                                       "' --seed 1 --trace --wav driftb.mo3 --png pictures/deeper --png-every 1000 "
                                       "--frame-ms 0,100000 -- -loop -scene7");
  EXPECT_EQ(run.Code, 2);
  EXPECT_EQ(run.Err,
            "driftmosaic-capture: cannot start the music: driftb.mo3 in the current folder is not a music module; "
            "-- -nosound runs the show without it\n");
  std::istringstream lines(run.Out);
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    TTraceLine t;
    ASSERT_TRUE(Parse(line, t)) << line;
    EXPECT_EQ(t.Frame, uint64_t(n + 1));
  }
  EXPECT_EQ(n, 3);
  EXPECT_EQ(run.Out.back(), '\n');
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// The video's expected number of frames, as the show stands after its
// start, from each scene it can begin with (one step a tick). From the
// start: scene 1's 631 ticks (the first untimed), the flashes' 14, 15 and
// 15, scene 3's 400, scene 5's 1,201, scene 7's 690 and the tick that ends
// the show: 2,967. A scene option adds an untimed tick to its scene, and a
// flash that follows a reset (not a flash) starts its clock at 1, a tick
// sooner. (HardenedShow.WholeShowAcrossTheWrapKeepsItsLengthAndItsClipping
// checks the count at every tick of the whole show.)
TEST(Runner, TicksLeftCountTheShowFromEveryScene) {
  const struct { const char* Option; uint64_t Ticks; } cases[] = {
      {nullptr, 2967},
      {"-scene2", 15 + 400 + 15 + 1201 + 15 + 690 + 1},
      {"-scene3", 401 + 14 + 1201 + 15 + 690 + 1},
      {"-scene4", 15 + 1201 + 15 + 690 + 1},
      {"-scene5", 1202 + 14 + 690 + 1},
      {"-scene6", 15 + 690 + 1},
      {"-scene7", 691 + 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"-nosound"};
    if (c.Option != nullptr) args.push_back(c.Option);
    THeadlessShow show(args, 1u, 0, TPixelLayout::Layout565, SharedFonts());
    ASSERT_TRUE(show.Start());
    EXPECT_EQ(ShowTicksLeft(*show.Form), c.Ticks) << (c.Option ? c.Option : "from the start");
  }
  // From -scene7 the count goes down by one a tick to the end.
  THeadlessShow show({"-nosound", "-scene7"}, 1u, 0, TPixelLayout::Layout565, SharedFonts());
  ASSERT_TRUE(show.Start());
  for (uint64_t done = 0; !show.Ended() && done < 1000; ++done) {
    ASSERT_EQ(done + ShowTicksLeft(*show.Form), 692u) << "tick " << done + 1;
    show.Tick(0);
  }
  // A show that never ends has no length.
  for (const char* option : {"-loop", "-scene0"}) {
    THeadlessShow endless({"-nosound", option}, 1u, 0, TPixelLayout::Layout565, SharedFonts());
    ASSERT_TRUE(endless.Start());
    EXPECT_EQ(ShowTicksLeft(*endless.Form), 0u) << option;
  }
}
