// The runner's video, end to end: the built driftmosaic-capture makes short
// videos through ffmpeg, which ffprobe and ffmpeg read back, picture by
// picture and sample by sample; and its failures leave nothing behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "render/hash.h"
#include "tests/test_process.h"

namespace fs = std::filesystem;

namespace {

// The show's tune beside the runner's working folder, as the show opens it.
void AddTune(const fs::path& dir) { fs::create_symlink(fs::path(DM_CAPTURE).parent_path() / "driftb.mo3", dir / "driftb.mo3"); }

std::string Capture(const std::string& args) { return std::string("'") + DM_CAPTURE + "' " + args; }

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// ffprobe's view of every stream: key=value pairs, frames counted by decoding.
std::vector<std::map<std::string, std::string>> Streams(const fs::path& file) {
  const TRun run = RunShellIn(file.parent_path(),
                              "ffprobe -v error -count_frames -show_entries "
                              "stream=codec_type,codec_name,width,height,nb_read_frames,r_frame_rate,start_time,"
                              "sample_rate,channels,sample_fmt '" +
                                  file.string() + "'");
  std::vector<std::map<std::string, std::string>> streams;
  std::istringstream lines(run.Out);
  for (std::string line; std::getline(lines, line);) {
    if (line == "[STREAM]") streams.emplace_back();
    const size_t eq = line.find('=');
    if (eq != std::string::npos && !streams.empty()) streams.back()[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return streams;
}

// The trace's hash of each tick's surface, in tick order.
std::vector<uint64_t> TraceHashes(const std::string& out) {
  std::vector<uint64_t> hashes;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(" hash=");
    if (at != std::string::npos) hashes.push_back(std::stoull(line.substr(at + 6), nullptr, 16));
  }
  return hashes;
}

// A decoded B, G, R, 0 picture taken back to the 5-6-5 pixels it was made
// from: every scale x scale block one colour, every channel its top bits
// repeated below them. Returns the FNV-1a 64 of the pixels as the trace
// hashes them, or 0 when the picture is not such an enlargement.
uint64_t HashOfEnlarged565(const uint8_t* bgr0, int width, int height, int scale) {
  uint64_t h = Fnv1a64Basis;
  const size_t stride = size_t(width) * size_t(scale) * 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = bgr0 + size_t(y) * size_t(scale) * stride + size_t(x) * size_t(scale) * 4;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          if (!std::equal(p, p + 4, p + size_t(dy) * stride + size_t(dx) * 4)) return 0;
      const uint32_t b = p[0] >> 3, g = p[1] >> 2, r = p[2] >> 3;
      if (p[0] != ((b << 3) | (b >> 2)) || p[1] != ((g << 2) | (g >> 4)) || p[2] != ((r << 3) | (r >> 2)) ||
          p[3] != 0)
        return 0;
      const uint32_t v = (r << 11) | (g << 5) | b;
      h = Fnv1a64Pixel(h, uint16_t(v));
    }
  return h;
}

// Decodes the video's pictures one at a time and hashes each as above, as
// they are stored (without filling the 40 ms before the first one).
std::vector<uint64_t> DecodedHashes(const fs::path& file, int width, int height, int scale) {
  const std::string cmd = "ffmpeg -v error -nostdin -i '" + file.string() + "' -map 0:v -fps_mode passthrough -f rawvideo -pix_fmt bgr0 -";
  std::vector<uint64_t> hashes;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return hashes;
  std::vector<uint8_t> picture(size_t(width) * size_t(height) * size_t(scale * scale) * 4);
  while (std::fread(picture.data(), 1, picture.size(), p) == picture.size())
    hashes.push_back(HashOfEnlarged565(picture.data(), width, height, scale));
  ::pclose(p);
  return hashes;
}

std::string DecodedSound(const fs::path& file) {
  return RunShellIn(file.parent_path(), "ffmpeg -v error -nostdin -i '" + file.string() + "' -map 0:a -f s16le -").Out;
}

// The error is the last line of stderr, and one line.
std::string ErrorLine(const std::string& err) {
  const size_t at = err.rfind("driftmosaic-capture: ");
  return at == std::string::npos ? "" : err.substr(at);
}

// The runner started in dir without a shell (so that the test knows its
// id), with stdout and stderr going to files beside dir.
struct TStarted {
  pid_t Pid = -1;
  fs::path Out, Err;
};

TStarted StartRunner(const fs::path& dir, const std::vector<std::string>& args,
                     const std::vector<std::string>& settings) {
  TStarted started{-1, Beside(dir, ".out"), Beside(dir, ".err")};
  std::vector<std::string> all{DM_CAPTURE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<std::string> env = EnvironmentWith(settings);
  std::vector<char*> argv = Pointers(all), envp = Pointers(env);
  const int o = ::open(started.Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int e = ::open(started.Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  started.Pid = ::fork();
  if (started.Pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0), ::dup2(o, 1), ::dup2(e, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(o), ::close(e), ::close(in);
  return started;
}

// The exit code, or 128 + the signal that ended it.
int WaitFor(const TStarted& started) {
  int status = 0;
  while (::waitpid(started.Pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Polls what for up to seconds; true once it holds.
template <typename F>
bool Within(double seconds, F what) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!what()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The state letter and the parent of a process, from /proc; false when it
// is gone.
bool ProcessState(pid_t pid, char& state, pid_t& parent) {
  const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(stat.substr(close + 1));
  long ppid = 0;
  fields >> state >> ppid;
  parent = pid_t(ppid);
  return bool(fields);
}

// The id of a running ffmpeg whose parent is pid, or -1.
pid_t FfmpegChildOf(pid_t pid) {
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    char state = 0;
    pid_t parent = 0;
    const pid_t child = pid_t(std::stol(name));
    if (!ProcessState(child, state, parent) || parent != pid || state == 'Z') continue;
    std::string comm = Slurp(e.path() / "comm");
    if (comm == "ffmpeg\n") return child;
  }
  return -1;
}

// True once the process has ended (gone, or dead and not yet reaped).
bool Ended(pid_t pid) {
  char state = 0;
  pid_t parent = 0;
  return !ProcessState(pid, state, parent) || state == 'Z' || state == 'X';
}

// The size of the file, or 0 when there is none.
uintmax_t SizeOf(const fs::path& file) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  return ec ? 0 : size;
}

}  // namespace

// 50 ticks of scene 1 at scale 2 with the music: 50 pictures of 1024 x 768,
// each the tick's surface exactly, and the run's sound, losslessly, plus the
// 40 ms during which the last picture shows.
TEST(Video, ShortRunWithSoundHoldsEveryTickAndTheMusicLosslessly) {
  const fs::path dir = FreshDir("dm-video-sound");
  AddTune(dir);
  const TRun run = RunShellIn(dir, Capture("--seed 7 --trace --frames 50 --scale 2 --wav run.wav --video show.mkv"));
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(Names(dir), (std::set<std::string>{"driftb.mo3", "run.wav", "show.mkv"}));
  EXPECT_NE(run.Err.find("video: 50 frames"), std::string::npos) << run.Err;

  const auto streams = Streams(dir / "show.mkv");
  ASSERT_EQ(streams.size(), 2u);
  const std::map<std::string, std::string> video = streams[0], sound = streams[1];
  EXPECT_EQ(video.at("codec_type"), "video");
  EXPECT_EQ(video.at("codec_name"), "ffv1");
  EXPECT_EQ(video.at("width"), "1024");
  EXPECT_EQ(video.at("height"), "768");
  EXPECT_EQ(video.at("nb_read_frames"), "50");
  EXPECT_EQ(video.at("r_frame_rate"), "25/1");
  // Tick 1 comes 40 ms after the music starts.
  EXPECT_EQ(video.at("start_time"), "0.040000");
  EXPECT_EQ(sound.at("codec_type"), "audio");
  EXPECT_EQ(sound.at("codec_name"), "flac");
  EXPECT_EQ(sound.at("sample_rate"), "44100");
  EXPECT_EQ(sound.at("channels"), "2");
  EXPECT_EQ(sound.at("start_time"), "0.000000");

  const std::vector<uint64_t> traced = TraceHashes(run.Out);
  ASSERT_EQ(traced.size(), 50u);
  EXPECT_EQ(DecodedHashes(dir / "show.mkv", 512, 384, 2), traced);

  // The WAV holds the 50 ticks' 1,764 frames each up to the last tick's
  // start; the video one tick more.
  const std::string wav = Slurp(dir / "run.wav");
  const std::string pcm = DecodedSound(dir / "show.mkv");
  ASSERT_EQ(wav.size(), 44u + 4u * 1764u * 50u);
  ASSERT_EQ(pcm.size(), 4u * 1764u * 51u);
  EXPECT_EQ(pcm.compare(0, wav.size() - 44, wav, 44), 0);
  EXPECT_NE(pcm.find_first_not_of('\0'), std::string::npos);
  fs::remove_all(dir);
}

TEST(Video, NoSoundMakesPicturesOnly) {
  const fs::path dir = FreshDir("dm-video-nosound");
  const TRun run = RunShellIn(dir, Capture("--seed 3 --trace --frames 50 --video show.mkv -- -nosound"));
  ASSERT_EQ(run.Code, 0) << run.Err;
  const auto streams = Streams(dir / "show.mkv");
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].at("codec_type"), "video");
  EXPECT_EQ(streams[0].at("width"), "512");
  EXPECT_EQ(streams[0].at("height"), "384");
  EXPECT_EQ(streams[0].at("nb_read_frames"), "50");
  EXPECT_EQ(DecodedHashes(dir / "show.mkv", 512, 384, 1), TraceHashes(run.Out));
  fs::remove_all(dir);
}

// Without --frames the video runs to the show's end: from scene 6, the
// untimed first tick and 14 more flash ticks (clock 1 to 15), scene 7's 690
// (clock 1 to 691) and the tick that ends the show. That last tick presents
// nothing, so it repeats the picture before it; it also frees the music, so
// its 40 ms of sound are silence. The progress line knows the 706 frames
// from the first one on.
TEST(Video, RunsToTheEndOfTheShowWithOneFramePerTick) {
  const fs::path dir = FreshDir("dm-video-end");
  AddTune(dir);
  const TRun run = RunShellIn(dir, Capture("--seed 3 --trace --video show.mkv -- -scene6"));
  ASSERT_EQ(run.Code, 0) << run.Err;
  const std::vector<uint64_t> traced = TraceHashes(run.Out);
  ASSERT_EQ(traced.size(), 15u + 690u + 1u);
  EXPECT_NE(run.Out.rfind("scene=8 "), std::string::npos);
  const std::vector<uint64_t> decoded = DecodedHashes(dir / "show.mkv", 512, 384, 1);
  ASSERT_EQ(decoded.size(), traced.size());
  EXPECT_EQ(decoded, traced);
  EXPECT_EQ(decoded[705], decoded[704]);
  EXPECT_NE(decoded[705], 0u);

  const std::string pcm = DecodedSound(dir / "show.mkv");
  const size_t tick = 4 * 1764;
  ASSERT_EQ(pcm.size(), 707 * tick);
  EXPECT_EQ(pcm.find_first_not_of('\0', 706 * tick), std::string::npos);
  EXPECT_LT(pcm.find_first_not_of('\0', 705 * tick), 706 * tick);  // the music up to the end

  EXPECT_NE(run.Err.find("video: frame 1 of 706, scene 6,"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("video: 706 frames, scene 8, done in "), std::string::npos) << run.Err;
  fs::remove_all(dir);
}

// Each failure: exit 2, one line naming the cause, and no file under the
// requested name, no temporary file beside it and no private folder left.
TEST(Video, FailuresExitTwoWithOneLineAndLeaveNothing) {
  struct TCase {
    const char* Name;
    const char* FakeFfmpeg;  // script standing in for ffmpeg, or null
    bool NoPath;             // PATH names an empty folder
    const char* Output;
    const char* Message;
  };
  const TCase cases[] = {
      {"ffmpeg missing", nullptr, true, "show.mkv", "ffmpeg is not on PATH"},
      {"folder missing", nullptr, false, "nowhere/show.mkv", "cannot write nowhere/show.mkv: No such file or directory"},
      {"a folder", nullptr, false, "sub", "cannot write sub: it names a folder"},
      {"ffmpeg fails at once", "echo 'encoder exploded' >&2; exit 1", false, "show.mkv",
       "ffmpeg failed (exit status 1): encoder exploded"},
      {"ffmpeg fails at the end", "cat >/dev/null; echo 'muxer broke' >&2; exit 3", false, "show.mkv",
       "ffmpeg failed (exit status 3): muxer broke"},
      {"ffmpeg killed", "head -c 100000 >/dev/null; kill -9 $$", false, "show.mkv", "ffmpeg was killed by signal 9"},
      // Only a regular file is replaced: nothing is renamed over these.
      {"a device", nullptr, false, "device", "cannot write device: it is a device, not a regular file"},
      {"a FIFO", nullptr, false, "fifo", "cannot write fifo: it is a FIFO, not a regular file"},
      {"a link to a device", nullptr, false, "to-device", "cannot write to-device: it is a device, not a regular file"},
      {"a link loop", nullptr, false, "loop", "cannot write loop: Too many levels of symbolic links"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path dir = FreshDir("dm-video-fail");
    AddTune(dir);
    fs::create_directories(dir / "sub");
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "tmp");
    // The device the runner once renamed a video over: /dev/full's numbers,
    // in the test's own folder (root only).
    if (::mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0 && std::string(c.Name) == "a device") {
      fs::remove_all(dir);
      continue;
    }
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", dir / "to-device");
    fs::create_symlink("loop", dir / "loop");
    std::string path = "PATH=/usr/bin:/bin";
    if (c.FakeFfmpeg != nullptr) {
      std::ofstream(dir / "bin" / "ffmpeg") << "#!/bin/sh\n" << c.FakeFfmpeg << "\n";
      fs::permissions(dir / "bin" / "ffmpeg", fs::perms::owner_all);
      path = "PATH='" + (dir / "bin").string() + "':/usr/bin:/bin";
    }
    if (c.NoPath) path = "PATH='" + (dir / "bin").string() + "'";
    const std::set<std::string> before = Names(dir);
    const TRun run = RunShellIn(dir, path + " TMPDIR='" + (dir / "tmp").string() + "' " +
                                         Capture(std::string("--seed 1 --frames 30 --video ") + c.Output));
    EXPECT_EQ(run.Code, 2);
    const std::string line = ErrorLine(run.Err);
    EXPECT_NE(line.find(c.Message), std::string::npos) << run.Err;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << run.Err;
    EXPECT_EQ(Names(dir), before);
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_TRUE(!fs::exists(dir / "device") || fs::is_character_file(dir / "device"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_symlink(dir / "to-device"));
    fs::remove_all(dir);
  }
}

// A symbolic link is written through: the video replaces the file it leads
// to (here through a relative link to a link), and the links stay.
TEST(Video, SymbolicLinkIsWrittenThrough) {
  const fs::path dir = FreshDir("dm-video-link");
  fs::create_directories(dir / "store");
  std::ofstream(dir / "store" / "old.mkv") << "an older video";
  fs::create_symlink("store/old.mkv", dir / "middle.mkv");
  fs::create_symlink("middle.mkv", dir / "show.mkv");
  const TRun run = RunShellIn(dir, Capture("--seed 1 --frames 5 --video show.mkv -- -nosound"));
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(fs::read_symlink(dir / "show.mkv"), "middle.mkv");
  EXPECT_EQ(fs::read_symlink(dir / "middle.mkv"), "store/old.mkv");
  EXPECT_EQ(Names(dir / "store"), std::set<std::string>{"old.mkv"});
  const auto streams = Streams(dir / "store" / "old.mkv");
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].at("nb_read_frames"), "5");
  fs::remove_all(dir);
}

// Stopped by a signal in the middle, once ffmpeg is writing the video with
// its sound, the runner stops ffmpeg, deletes what it had written and says
// which signal; a closed terminal (SIGHUP) counts as a stop like the others.
TEST(Video, StopSignalsEndFfmpegAndLeaveNothing) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    const fs::path dir = FreshDir("dm-video-stop");
    AddTune(dir);
    fs::create_directories(dir / "tmp");
    const TStarted runner =
        StartRunner(dir, {"--seed", "1", "--trace", "--video", "show.mkv"}, {"TMPDIR=" + (dir / "tmp").string()});
    ASSERT_GT(runner.Pid, 0);
    const fs::path partial = dir / (".show.mkv.partial-" + std::to_string(runner.Pid));
    pid_t ffmpeg = -1;
    const bool writing = Within(60, [&] { return (ffmpeg = FfmpegChildOf(runner.Pid)) > 0 && SizeOf(partial) > 0; });
    ::kill(runner.Pid, signal);
    const int code = WaitFor(runner);
    ASSERT_TRUE(writing);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(ErrorLine(Slurp(runner.Err)),
              std::string("driftmosaic-capture: stopped by ") + (signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "SIGINT") +
                  "; no video written\n");
    // The trace of the ticks so far, in whole lines.
    const std::string out = Slurp(runner.Out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out.rfind("frame=", 0), 0u);
    EXPECT_TRUE(Ended(ffmpeg));
    EXPECT_EQ(Names(dir), (std::set<std::string>{"driftb.mo3", "tmp"}));
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    fs::remove_all(dir);
  }
}

// Killed outright, the runner can clean up nothing, but ffmpeg ends with it
// instead of writing on, even while its input stays open elsewhere (here the
// test holds a second writer of its picture pipe, so no end of input comes),
// and there is no folder or pipe of ffmpeg's left in TMPDIR; only the hidden
// partial file stays.
TEST(Video, FfmpegEndsWhenTheRunnerIsKilled) {
  const fs::path dir = FreshDir("dm-video-kill");
  AddTune(dir);
  fs::create_directories(dir / "tmp");
  const TStarted runner =
      StartRunner(dir, {"--seed", "1", "--video", "show.mkv"}, {"TMPDIR=" + (dir / "tmp").string()});
  ASSERT_GT(runner.Pid, 0);
  const fs::path partial = dir / (".show.mkv.partial-" + std::to_string(runner.Pid));
  pid_t ffmpeg = -1;
  const bool writing = Within(60, [&] { return (ffmpeg = FfmpegChildOf(runner.Pid)) > 0 && SizeOf(partial) > 0; });
  const int holder =
      writing ? ::open(("/proc/" + std::to_string(ffmpeg) + "/fd/0").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  ::kill(runner.Pid, SIGKILL);
  EXPECT_EQ(WaitFor(runner), 128 + SIGKILL);
  ASSERT_TRUE(writing);
  EXPECT_GE(holder, 0);
  const bool ended = Within(10, [&] { return Ended(ffmpeg); });
  if (holder >= 0) ::close(holder);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  fs::remove_all(dir);
}

TEST(Video, BadOptionsExitTwoBeforeAnythingIsWritten) {
  const char* cases[] = {
      "--video show.mkv --scale 0",      "--video show.mkv --scale 9",   "--video show.mkv --scale x",
      "--video show.mkv --scale",        "--scale 2",                     "--video show.mkv --frame-ms 40",
      "--frame-ms 0 --video show.mkv",   "--video",                       "--video ''",
      "--frames 5 --scale -1 --video show.mkv",
      // Shows that never end need --frames.
      "--video show.mkv -- -nosound -loop", "--video show.mkv -- -nosound -scene0",
  };
  const fs::path dir = FreshDir("dm-video-options");
  for (const char* args : cases) {
    const TRun run = RunShellIn(dir, Capture(args));
    EXPECT_EQ(run.Code, 2) << args;
    EXPECT_EQ(run.Out, "") << args;
    const std::string line = ErrorLine(run.Err);
    ASSERT_FALSE(line.empty()) << args;
    EXPECT_EQ(run.Err, line) << args;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << args << ": " << line;
    EXPECT_TRUE(fs::is_empty(dir)) << args;
  }
  const TRun help = RunShellIn(dir, Capture("--help"));
  EXPECT_EQ(help.Code, 0);
  for (const char* option : {"--video", "--scale"}) EXPECT_NE(help.Out.find(option), std::string::npos) << option;
  // A video of a show that never ends, cut by --frames.
  const TRun loop = RunShellIn(dir, Capture("--seed 2 --frames 3 --video show.mkv -- -nosound -scene0"));
  EXPECT_EQ(loop.Code, 0) << loop.Err;
  EXPECT_EQ(Names(dir), std::set<std::string>{"show.mkv"});
  fs::remove_all(dir);
}
