#include "tools/capture/video.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "app/form.h"
#include "platform/pixel_rgb.h"
#include "tools/capture/files.h"
#include "tools/capture/signals.h"

extern char** environ;

static_assert(std::endian::native == std::endian::little, "the pictures are piped as little-endian B, G, R, 0");

namespace {

// The full path of an executable found on PATH, or "" when there is none.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  std::string dirs = path;
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

// 16-bit pixel to the bytes B, G, R, 0 (as one little-endian word), each
// channel widened as the PNGs and the window widen it.
std::vector<uint32_t> MakePalette(TPixelLayout layout) {
  std::vector<uint32_t> palette;
  FillPixelTable(palette, layout, [](uint32_t rgb) { return rgb; });
  return palette;
}

// The last line ffmpeg wrote to its log, or "" (it logs errors only). The
// log is read from its start without moving the offset ffmpeg writes at.
std::string LastLogLine(int logFd) {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(logFd, buffer, sizeof buffer, at);
    if (n <= 0) break;
    text.append(buffer, size_t(n));
    at += n;
  }
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line)) {
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    if (line.find_first_not_of(" \t") != std::string::npos) last = line;
  }
  return last;
}

// How ffmpeg ended, with the last thing it logged.
std::string FfmpegExitError(int status, int logFd) {
  std::string error = WIFEXITED(status) ? "ffmpeg failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                                        : "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status));
  const std::string said = logFd >= 0 ? LastLogLine(logFd) : "";
  if (!said.empty()) error += ": " + said;
  return error;
}

// A file without a name in TMPDIR (or /tmp), for ffmpeg's messages: it
// goes with the last descriptor, however the runner ends.
int OpenNamelessFile() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // File systems without unnamed files: a name, removed at once.
  std::string name = dir + "/driftmosaic-capture-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

// The descriptor moved to 10 or above (closing the old one), so that the
// child's descriptors 0 to 3 can be set up without overwriting each other.
int AboveStandardFds(int fd) {
  if (fd < 0 || fd >= 10) return fd;
  const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return high;
}

// Starts program with the given standard input, error output and, when
// soundFd >= 0, descriptor 3 (standard output goes to the null device), in
// its own process group, so that Ctrl-C reaches only the runner, which
// decides. The kernel kills it when the runner dies, even by SIGKILL, so it
// never writes on for nobody. Returns its id, or -1 with the reason.
pid_t SpawnChild(const std::string& program, std::vector<std::string>& args, int inFd, int errFd, int soundFd,
                 std::string& error) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int nullFd = AboveStandardFds(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  int status[2];  // the child's errno if exec fails; closed by a good exec
  if (nullFd < 0 || ::pipe2(status, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    if (nullFd >= 0) ::close(nullFd);
    return -1;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // the runner died before prctl
    ::setpgid(0, 0);
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(inFd, 0);
    ::dup2(nullFd, 1);
    ::dup2(errFd, 2);
    if (soundFd >= 0) ::dup2(soundFd, 3);
    ::execve(program.c_str(), argv.data(), environ);
    const int e = errno;
    (void)!::write(status[1], &e, sizeof e);
    ::_exit(127);
  }
  const int forkErrno = errno;
  ::close(status[1]);
  ::close(nullFd);
  if (pid < 0) {
    ::close(status[0]);
    error = std::strerror(forkErrno);
    return -1;
  }
  int childErrno = 0;
  ssize_t n;
  while ((n = ::read(status[0], &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
  }
  ::close(status[0]);
  if (n == ssize_t(sizeof childErrno)) {
    int ignored;
    while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
    }
    error = std::strerror(childErrno);
    return -1;
  }
  return pid;
}

void GrowPipe(int fd) {
  // Fewer, larger writes; the default of 64 KiB is a fraction of a picture.
  ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

std::string Clock(double seconds) {
  const long s = long(seconds + 0.5);
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

}  // namespace

std::vector<uint8_t>& TByteQueue::PushBack() {
  if (Count == Slots.size()) {
    // Full: put the chunks in order from slot 0 and add one at the end.
    std::rotate(Slots.begin(), Slots.begin() + long(Head), Slots.end());
    Head = 0;
    Slots.emplace_back();
  }
  std::vector<uint8_t>& slot = Slots[(Head + Count) % Slots.size()];
  ++Count;
  slot.clear();
  return slot;
}

void TByteQueue::Consume(size_t n) {
  Offset += n;
  if (Offset < Slots[Head].size()) return;
  Offset = 0;
  Head = (Head + 1) % Slots.size();
  --Count;
}

TVideoWriter::~TVideoWriter() { Abandon(); }

bool TVideoWriter::Prepare(const std::string& path, std::string& error) {
  Ffmpeg = FindOnPath("ffmpeg");
  if (Ffmpeg.empty()) {
    error = "cannot make a video: ffmpeg is not on PATH (Debian package ffmpeg)";
    return false;
  }
  namespace fs = std::filesystem;
  std::string reason;
  if (!FollowLinks(path, Target, reason)) {
    error = "cannot write " + path + ": " + reason;
    return false;
  }
  // The video replaces a regular file only: renaming it over a device, a
  // FIFO or a socket would put a file where the system expects them.
  const fs::path target(Target);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (target.filename().empty() || (exists && S_ISDIR(st.st_mode))) {
    error = "cannot write " + path + ": it names a folder, not a file";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    error = "cannot write " + path + ": it is " + FileKind(st.st_mode) + ", not a regular file";
    return false;
  }
  FinalPath = path;
  const std::string name = target.filename().string();
  const fs::path temp = target.parent_path() / ("." + name + ".partial-" + std::to_string(::getpid()));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  TempPath = temp.string();
  return true;
}

bool TVideoWriter::Start(int32_t width, int32_t height, TPixelLayout layout, uint32_t scale, bool withAudio,
                         std::string& error) {
  Width = width, Height = height, Scale = scale, WithAudio = withAudio;
  Palette = MakePalette(layout);
  Last.assign(size_t(width) * size_t(height), 0);

  LogFd = AboveStandardFds(OpenNamelessFile());
  if (LogFd < 0) {
    error = "cannot make a video: no temporary file for ffmpeg's messages: " + std::string(std::strerror(errno));
    return false;
  }

  const std::string size = std::to_string(width * int32_t(scale)) + "x" + std::to_string(height * int32_t(scale));
  // Pictures on ffmpeg's standard input, sound on its descriptor 3. The
  // first picture shows 40 ms into the video: the first tick comes 40 ms
  // after the music starts, and tick k's picture stays until tick k + 1.
  std::vector<std::string> args = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostats", "-y",
      "-f", "rawvideo", "-pix_fmt", "bgr0", "-video_size", size, "-framerate", "25", "-itsoffset", "0.04",
      "-i", "pipe:0"};
  if (withAudio)
    args.insert(args.end(), {"-f", "s16le", "-ar", "44100", "-ac", "2", "-i", "pipe:3"});
  args.insert(args.end(), {"-map", "0:v"});
  if (withAudio) args.insert(args.end(), {"-map", "1:a", "-c:a", "flac"});
  args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "4", "-slicecrc", "1",
                           "-pix_fmt", "bgr0", "-f", "matroska", TempPath});
  int pictures[2] = {-1, -1}, sound[2] = {-1, -1};
  if (::pipe2(pictures, O_CLOEXEC) != 0 || (withAudio && ::pipe2(sound, O_CLOEXEC) != 0)) {
    error = "cannot make a video: " + std::string(std::strerror(errno));
    for (int fd : {pictures[0], pictures[1]})
      if (fd >= 0) ::close(fd);
    return false;
  }
  for (int* fd : {&pictures[0], &pictures[1], &sound[0], &sound[1]}) *fd = AboveStandardFds(*fd);
  std::string reason;
  Child = SpawnChild(Ffmpeg, args, pictures[0], LogFd, sound[0], reason);
  for (int fd : {pictures[0], sound[0]})
    if (fd >= 0) ::close(fd);
  Video.Fd = pictures[1];
  Audio.Fd = sound[1];
  if (Child < 0) {
    error = "cannot run " + Ffmpeg + ": " + reason;
    return false;
  }
  for (TStream* s : {&Video, &Audio}) {
    if (s->Fd < 0) continue;
    ::fcntl(s->Fd, F_SETFL, ::fcntl(s->Fd, F_GETFL) | O_NONBLOCK);
    GrowPipe(s->Fd);
  }
  if (!withAudio) Audio.Ended = true;
  return true;
}

void TVideoWriter::Present(const TSurface& frame) {
  const int32_t w = std::min(Width, frame.Width), h = std::min(Height, frame.Height);
  for (int32_t y = 0; y < h; ++y) std::copy_n(frame.Row(y), w, Last.data() + size_t(y) * size_t(Width));
}

void TVideoWriter::AddAudio(const int16_t* stereo, size_t frames) {
  if (!WithAudio || Child < 0) return;
  std::vector<uint8_t>& chunk = Audio.Queue.PushBack();
  chunk.resize(frames * 4);
  std::memcpy(chunk.data(), stereo, frames * 4);  // s16le: the host's own order
}

bool TVideoWriter::EndTick(std::string& error) {
  // The picture scaled by whole numbers, nearest neighbour: each pixel
  // becomes a Scale x Scale block.
  const size_t rowBytes = size_t(Width) * Scale * 4;
  std::vector<uint8_t>& out = Video.Queue.PushBack();
  out.resize(rowBytes * size_t(Height) * Scale);
  for (int32_t y = 0; y < Height; ++y) {
    uint8_t* row = out.data() + size_t(y) * Scale * rowBytes;
    uint8_t* p = row;
    const uint16_t* src = Last.data() + size_t(y) * size_t(Width);
    for (int32_t x = 0; x < Width; ++x) {
      const uint32_t v = Palette[src[x]];
      for (uint32_t k = 0; k < Scale; ++k, p += 4) std::memcpy(p, &v, 4);
    }
    for (uint32_t k = 1; k < Scale; ++k) std::memcpy(row + k * rowBytes, row, rowBytes);
  }
  return Flow(false, error);
}

bool TVideoWriter::SoundPipeEmpty() const {
  int unread = 0;
  return Audio.Fd >= 0 && ::ioctl(Audio.Fd, FIONREAD, &unread) == 0 && unread == 0;
}

bool TVideoWriter::Drain(TStream& s, std::string& error) {
  while (!s.Queue.Empty()) {
    const ssize_t n = ::write(s.Fd, s.Queue.FrontData(), s.Queue.FrontSize());
    if (n > 0) {
      s.Queue.Consume(size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return true;
    } else {
      // ffmpeg stopped reading: it has failed; wait for its word on it.
      if (!FfmpegFailed(error, true)) error = "ffmpeg stopped reading its input";
      return false;
    }
  }
  return true;
}

bool TVideoWriter::FfmpegFailed(std::string& error, bool wait) {
  if (Child < 0) return false;
  int status = 0;
  pid_t r;
  // Waiting, give it a few seconds to exit after closing its input.
  for (int tries = 0;; ++tries) {
    r = ::waitpid(Child, &status, WNOHANG);
    if (r != 0 || !wait || tries >= 300) break;
    ::usleep(10'000);
  }
  if (r <= 0) return false;
  Child = -1;
  error = FfmpegExitError(status, LogFd);
  return true;
}

// Writes both streams until the next tick is wanted: when the pictures are
// all written, or when ffmpeg has read every byte of sound so far, since it
// may be waiting for more. Waiting for anything less could stall both sides:
// ffmpeg reads its inputs in time order but looks at seconds of sound before
// it starts. Waiting for no less keeps the runner, which draws faster than
// ffmpeg encodes, from queueing pictures far ahead of the encoder. Finishing,
// writes everything and closes both pipes.
bool TVideoWriter::Flow(bool finishing, std::string& error) {
  for (;;) {
    if (StopSignal() != 0) {
      error = StopMessage() + "; no video written";
      return false;
    }
    if (!Video.Ended && !Drain(Video, error)) return false;
    if (Audio.Fd >= 0 && !Drain(Audio, error)) return false;
    if (finishing) {
      for (TStream* s : {&Video, &Audio})
        if (s->Fd >= 0 && s->Queue.Empty()) ::close(s->Fd), s->Fd = -1, s->Ended = true;
      if (Video.Ended && Audio.Ended) return true;
    } else if (Video.Queue.Empty() || (WithAudio && Audio.Queue.Empty() && SoundPipeEmpty())) {
      return true;
    }
    // Here something is waiting that ffmpeg has not taken yet.
    if (FfmpegFailed(error)) return false;
    pollfd fds[2];
    nfds_t n = 0;
    for (TStream* s : {&Video, &Audio})
      if (s->Fd >= 0 && !s->Queue.Empty()) fds[n++] = pollfd{s->Fd, POLLOUT, 0};
    ::poll(fds, n, 100);
  }
}

bool TVideoWriter::Finish(std::string& error) {
  if (!Flow(true, error)) {
    Abandon();
    return false;
  }
  int status = 0;
  while (Child >= 0) {
    const pid_t r = ::waitpid(Child, &status, 0);
    if (r == Child) break;
    if (r < 0 && errno != EINTR) break;
    if (StopSignal() != 0) {
      error = StopMessage() + "; no video written";
      Abandon();
      return false;
    }
  }
  Child = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = FfmpegExitError(status, LogFd);
    Abandon();
    return false;
  }
  // Checked again: something else may have taken the name meanwhile.
  struct stat st {};
  if (::stat(Target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = "cannot write " + FinalPath + ": it is " + FileKind(st.st_mode) + ", not a regular file";
    Abandon();
    return false;
  }
  if (std::rename(TempPath.c_str(), Target.c_str()) != 0) {
    error = "cannot write " + FinalPath + ": " + std::strerror(errno);
    Abandon();
    return false;
  }
  TempPath.clear();
  Abandon();  // only the log is left to close
  return true;
}

void TVideoWriter::Abandon() {
  for (TStream* s : {&Video, &Audio})
    if (s->Fd >= 0) ::close(s->Fd), s->Fd = -1;
  if (Child >= 0) {
    ::kill(Child, SIGKILL);
    int status;
    while (::waitpid(Child, &status, 0) < 0 && errno == EINTR) {
    }
    Child = -1;
  }
  if (!TempPath.empty()) ::unlink(TempPath.c_str());
  TempPath.clear();
  if (LogFd >= 0) ::close(LogFd), LogFd = -1;
}

TProgressLine::TProgressLine() : Started(std::chrono::steady_clock::now()), LastShown(Started) {}

double TProgressLine::ElapsedSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
}

void TProgressLine::Update(uint64_t done, uint64_t total, unsigned scene) {
  const auto now = std::chrono::steady_clock::now();
  // The first line at once, then at most four a second.
  if (Shown && now - LastShown < std::chrono::milliseconds(250)) return;
  LastShown = now;
  Print(done, total, scene);
}

void TProgressLine::Print(uint64_t done, uint64_t total, unsigned scene) {
  const double elapsed = ElapsedSeconds();
  std::string line = "video: frame " + std::to_string(done);
  if (total >= done && total > 0) line += " of " + std::to_string(total);
  line += ", scene " + std::to_string(scene) + ", " + Clock(elapsed) + " elapsed";
  if (total >= done && total > 0 && done > 0) line += ", about " + Clock(elapsed * double(total - done) / double(done)) + " left";
  // Spaces clear what a longer line before left behind.
  std::fprintf(stderr, "\r%-72s", line.c_str());
  std::fflush(stderr);
  Shown = true;
}

void TProgressLine::End(uint64_t done, unsigned scene, bool ok) {
  if (ok) {
    std::fprintf(stderr, "\r%-72s\n",
                 ("video: " + std::to_string(done) + " frames, scene " + std::to_string(scene) + ", done in " +
                  Clock(ElapsedSeconds()))
                     .c_str());
  } else if (Shown) {
    std::fputc('\n', stderr);
  }
  std::fflush(stderr);
}

namespace {

// Ticks until a clock at value passes limit, one step a tick.
uint64_t TicksToPass(double value, double limit, double step) {
  if (step <= 0.0) return 0;
  if (value > limit) return 1;
  return uint64_t(std::floor((limit - value) / step)) + 1;
}

}  // namespace

uint64_t ShowTicksLeft(const TForm1& f) {
  if (f.LoopShow || f.Scene == 99) return 0;
  if (f.Scene < 1 || f.Scene > 7) return 1;
  const double speed5 = std::max(1, f.Scene5Speed);
  // The first tick is timed by nothing and advances no clock.
  uint64_t ticks = f.TimeStep == 0.0 ? 1 : 0;
  // A flash clock is 1 after a reset and 0 after a flash.
  double flashClock = f.FlashClock;
  for (unsigned s = f.Scene; s <= 7; ++s) {
    const bool playing = s == f.Scene;
    switch (s) {
      case 1: ticks += TicksToPass(playing ? f.Scene1Clock : 1.0, 630.0, 1.0); break;
      case 3: ticks += TicksToPass(playing ? f.Scene3Clock : 1.0, 400.0, 1.0); break;
      case 5: ticks += TicksToPass(playing ? f.Scene5Position : 0.0, 1200.0, speed5); break;
      case 7: ticks += TicksToPass(playing ? f.Scene7Clock : 1.0, 690.0, 1.0); break;
      default:
        ticks += TicksToPass(flashClock, 14.0, 1.0);
        flashClock = 0.0;
        break;
    }
  }
  return ticks + 1;  // the tick that finds no scene and ends the show
}
