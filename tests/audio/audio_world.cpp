/*
 * Starts and stops the test's helper programs and reads what they leave behind. TChild forks and
 * executes a program with a fixed environment, and kills and reaps it when its record goes away;
 * TPrivateX, TPrivatePulse and TRecorder each own one. A recorder needs a pulse server that is Up,
 * since its parec connects through ClientEnv(). The strace half builds the traced command line,
 * then joins the log's split calls and sorts them into files created, processes started and
 * threads left unjoined.
 */
#include "tests/audio/audio_world.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/sdl/i_quiet_libs.h"
#include "tests/test_hardening_strace.h"
#include "tests/test_process.h"

namespace fs = std::filesystem;


// The moved-from record is left at -1, so its destructor neither kills nor waits.
TChild::TChild(TChild&& other) noexcept : Id(std::exchange(other.Id, -1)) {}

TChild& TChild::operator=(TChild&& other) noexcept {
  if (this != &other) {
    // The child this record held moves into old, whose destructor kills and reaps it at the end of
    // the block; skipping self-assignment keeps a record from killing its own child.
    TChild old(std::move(*this));
    Id = std::exchange(other.Id, -1);
  }
  return *this;
}

// Id <= 0 covers a default, moved-from or already waited record and a failed fork; SIGKILL then
// waitpid leaves no zombie.
TChild::~TChild() {
  if (Id > 0) {
    ::kill(Id, SIGKILL);
    ::waitpid(Id, nullptr, 0);
  }
}

TChild TChild::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& dir,
                     const std::string& out, const std::string& err, int fd3) {
  // Everything is made ready before the fork: the child only changes
  // folder, redirects and executes.
  std::vector<std::string> args = argv, vars = env;
  // The copies live until the function returns, because a and e are built from them and execve in
  // the child uses them.
  std::vector<char*> a = Pointers(args), e = Pointers(vars);
  // O_CLOEXEC keeps these descriptors out of other programs; dup2 below gives the child copies
  // without that flag, so it keeps them as 1 and 2.
  const int outFd = ::open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int errFd = ::open(err.empty() ? "/dev/null" : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const std::string folder = dir.string();
  TChild child;
  // On a failed fork Id is -1, the record is empty, and the parent still closes both files.
  child.Id = ::fork();
  if (child.Id == 0) {
    // 126 means the folder could not be entered and 127 that execve failed; Wait reports both as
    // exit codes.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    // fd3 may carry O_CLOEXEC (the Xvfb pipe does), which dup2 drops on descriptor 3, so the
    // program keeps it.
    if (fd3 >= 0) ::dup2(fd3, 3);
    ::execve(a[0], a.data(), e.data());
    ::_exit(127);
  }
  ::close(outFd);
  ::close(errFd);
  return child;
}

// waitpid with WNOHANG returns 0 only while the child still runs; any other result counts as not
// running.
bool TChild::Running() { return Id > 0 && ::waitpid(Id, nullptr, WNOHANG) == 0; }

void TChild::Signal(int sig) {
  if (Id > 0) ::kill(Id, sig);
}

std::optional<int> TChild::Wait(int timeoutMs) {
  if (Id <= 0) return std::nullopt;
  int status = 0;
  // The poll ends only when waitpid names this child; on a timeout the child is killed and reaped,
  // so nothing outlives the call.
  const bool ended = PollUntil(timeoutMs, [&] { return ::waitpid(Id, &status, WNOHANG) == Id; });
  if (!ended) {
    ::kill(Id, SIGKILL);
    ::waitpid(Id, &status, 0);
    Id = -1;
    return std::nullopt;
  }
  Id = -1;
  // A normal exit(3) gives 3; a child killed by SIGTERM (15) gives 143.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

TPrivateX::TPrivateX() {
  int fds[2];
  // Without the pipe no server starts and Display stays empty, so Up() is false.
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  // Xvfb writes the display number it chose to descriptor 3, the pipe.
  Server = TChild::Start({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x16", "-noreset", "-nolisten",
                          "tcp"},
                         {"PATH=/usr/bin:/bin"}, {}, {}, {}, fds[1]);
  ::close(fds[1]);
  // The write end was closed in this process first, so if Xvfb dies without writing, read sees end
  // of file instead of blocking.
  std::string number;
  char c = 0;
  // Reading waits until Xvfb has written its number (or died).
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  // Digits read up to the newline, e.g. "99", give ":99"; nothing read leaves the display down.
  if (!number.empty()) Display = ":" + number;
}

namespace {

// The environment of the server and its tools: no display and no session
// bus to look for, so nothing of theirs autolaunches a bus either.
std::vector<std::string> QuietEnv(const fs::path& home, const fs::path& runtime) {
  // The same variables serve the server, the recorder and other clients, pointing every home and
  // runtime folder into the private folder.
  return {"PATH=/usr/bin:/bin", "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
          "DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null", "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/dev/null"};
}

}  // namespace

TPrivatePulse::TPrivatePulse() {
  Dir = FreshDir("dm-audio-pulse");
  const fs::path home = Dir / "home", run = Dir / "run";
  RuntimeDir = Dir / "desktop";
  for (const fs::path& d : {home, run, RuntimeDir / "pulse"}) {
    fs::create_directories(d);
    ::chmod(d.c_str(), 0700);
  }
  ::chmod(RuntimeDir.c_str(), 0700);
  // Two sockets: a client can name Socket in PULSE_SERVER, or find RuntimeDir/pulse/native by its
  // XDG_RUNTIME_DIR.
  Socket = (run / "native").string();
  const std::string desktopSocket = (RuntimeDir / "pulse" / "native").string();
  Server = TChild::Start({"/usr/bin/pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                          "--load=module-null-sink sink_name=t",
                          "--load=module-native-protocol-unix socket=" + Socket + " auth-anonymous=1",
                          "--load=module-native-protocol-unix socket=" + desktopSocket + " auth-anonymous=1"},
                         QuietEnv(home, run), {}, {}, (Dir / "server.log").string());
  // Up only when both sockets answer within 15 seconds; the destructor stops the server either
  // way.
  Ready = PollUntil(15000, [&] { return SocketAnswers(Socket) && SocketAnswers(desktopSocket); });
}

TPrivatePulse::~TPrivatePulse() {
  // Wait kills it with SIGKILL if SIGTERM has not ended it within 5 seconds.
  Server.Signal(SIGTERM);
  Server.Wait(5000);
}

std::vector<std::string> TPrivatePulse::ClientEnv() const {
  // PULSE_SERVER names Socket outright, so the client does not depend on finding a runtime folder.
  std::vector<std::string> env = QuietEnv(Dir / "home", Dir / "run");
  env.push_back("PULSE_SERVER=unix:" + Socket);
  return env;
}

TRecorder::TRecorder(const TPrivatePulse& pulse, const fs::path& file) : File(file) {
  // t.monitor is the monitor source of the null sink "t"; output and errors go to /dev/null.
  Parec = TChild::Start({"/usr/bin/parec", "-d", "t.monitor", "--raw", "--format=s16le", "--rate=44100",
                         "--channels=2", File.string()},
                        pulse.ClientEnv());
}

std::vector<int16_t> TRecorder::Stop() {
  // SIGINT lets parec end by itself and finish its file before it is read.
  Parec.Signal(SIGINT);
  Parec.Wait(5000);
  const std::string raw = Slurp(File);
  // A trailing odd byte is dropped: 4001 bytes give 2000 samples, left and right interleaved,
  // copied as this machine's byte order.
  std::vector<int16_t> samples(raw.size() / 2);
  std::memcpy(samples.data(), raw.data(), samples.size() * 2);
  return samples;
}

double Rms(const std::vector<int16_t>& samples) {
  // An empty recording counts as silence; {3, -4} gives sqrt(25 / 2), about 3.54.
  if (samples.empty()) return 0.0;
  double sum = 0.0;
  for (int16_t s : samples) sum += double(s) * double(s);
  return std::sqrt(sum / double(samples.size()));
}

std::vector<std::string> UnderStraceLog(const std::string& log, const std::vector<std::string>& command) {
  // -f follows children and threads, so each log line starts with a pid, the form WholeCalls
  // reads.
  std::vector<std::string> argv{"/usr/bin/strace", "-f", "-qq", "-o", log, "-e",
                                std::string("trace=execve,execveat,fork,vfork,clone,clone3,exit,exit_group,") +
                                    StraceFileCalls()};
  argv.insert(argv.end(), command.begin(), command.end());
  return argv;
}

namespace {

// The log's calls, each whole: a call that another thread interrupted
// ("<unfinished ...>") is joined with its "<... resumed>" rest.
std::vector<std::pair<int, std::string>> WholeCalls(const std::string& logPath) {
  std::vector<std::pair<int, std::string>> calls;
  std::map<int, std::string> pending;
  std::ifstream in(logPath);
  static const std::regex head(R"(^(\d+)\s+(.*)$)");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    // Lines without a leading pid are skipped.
    if (!std::regex_match(line, m, head)) continue;
    const int pid = std::stoi(m[1]);
    std::string text = m[2];
    const size_t unfinished = text.find(" <unfinished ...>");
    if (unfinished != std::string::npos) {
      pending[pid] = text.substr(0, unfinished);
      continue;
    }
    if (text.rfind("<... ", 0) == 0) {
      const size_t resumed = text.find(" resumed>");
      if (resumed == std::string::npos) continue;
      // " resumed>" is 9 characters; "write(1, <unfinished ...>" then "<... write resumed>\"hi\",
      // 2) = 2" join to "write(1,\"hi\", 2) = 2".
      text = pending[pid] + text.substr(resumed + 9);
      pending.erase(pid);
    }
    calls.emplace_back(pid, text);
  }
  return calls;
}

// The result after the last " = ", as a number (nothing for "?").
std::optional<long> ResultOf(const std::string& call) {
  const size_t eq = call.rfind(" = ");
  if (eq == std::string::npos) return std::nullopt;
  const std::string r = call.substr(eq + 3);
  // "?" gives nothing; "-1 ENOENT (No such file or directory)" gives -1, as stol stops at the
  // space.
  if (r.empty() || !(std::isdigit(static_cast<unsigned char>(r[0])) || r[0] == '-')) return std::nullopt;
  return std::stol(r);
}

// The first quoted argument.
std::string PathOf(const std::string& call) {
  const size_t a = call.find('"');
  // Without a pair of quotes the path is empty.
  const size_t b = a == std::string::npos ? a : call.find('"', a + 1);
  return b == std::string::npos ? "" : call.substr(a + 1, b - a - 1);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

TTraceFindings ReadTrace(const std::string& logPath) {
  static const std::regex opening(R"(^(open|openat|openat2)\()");
  static const std::regex writing(R"(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND)");
  static const std::regex changing(
      R"(^(creat|mkdir|mkdirat|rename|renameat|renameat2|link|linkat|symlink|symlinkat|unlink|unlinkat|rmdir|truncate|mknod|mknodat)\()");
  TTraceFindings f;
  int showPid = -1;
  bool firstExec = true;
  std::set<int> threads, exited;
  for (const auto& [pid, call] : WholeCalls(logPath)) {
    // The first pid in the log is taken as the show's.
    if (showPid < 0) showPid = pid;
    const std::optional<long> result = ResultOf(call);
    const bool ok = result && *result >= 0;
    if (std::regex_search(call, opening)) {
      ++f.Calls;
      const std::string path = PathOf(call);
      // The null device and the memory files a program names by their
      // /proc path are no files on disk.
      if (ok && std::regex_search(call, writing) && path != "/dev/null" && !StartsWith(path, "/proc/self/fd/"))
        f.Created.push_back(call);
    } else if (std::regex_search(call, changing)) {
      ++f.Calls;
      // Only a successful change counts as created; every attempt counts in Calls.
      if (ok) f.Created.push_back(call);
    } else if (StartsWith(call, "execve(") || StartsWith(call, "execveat(")) {
      // The first line is the show's own start.
      if (!firstExec) f.Started.push_back(call);
      // Only the first execve in the log is left out, whichever pid made it.
      firstExec = false;
    } else if (StartsWith(call, "fork(") || StartsWith(call, "vfork(")) {
      f.Started.push_back(call);
    } else if (StartsWith(call, "clone(") || StartsWith(call, "clone3(")) {
      // A clone without CLONE_THREAD is a new process; with it, the result is the new thread's id,
      // kept to check its exit.
      if (call.find("CLONE_THREAD") == std::string::npos) f.Started.push_back(call);
      else if (ok) threads.insert(int(*result));
    } else if (StartsWith(call, "exit(")) {
      // exit( ends a single thread, unlike exit_group.
      exited.insert(pid);
    } else if (StartsWith(call, "exit_group(") && pid == showPid) {
      // Every thread created before the show's exit_group that was never seen calling exit is
      // listed as unjoined.
      f.Exited = true;
      for (int t : threads)
        if (!exited.count(t)) f.Unjoined.push_back("thread " + std::to_string(t));
    }
  }
  return f;
}

pid_t FirstChildOf(pid_t pid, int timeoutMs) {
  pid_t child = -1;
  PollUntil(timeoutMs, [&] {
    // The main thread's children file lists the processes it started; the first number read is the
    // child, or -1 remains after the timeout.
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    return bool(in >> child);
  });
  return child;
}
