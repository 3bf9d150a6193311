// The surroundings of the audio tests, each started by the test itself and
// stopped by its process id: a private X server (Xvfb at 16 bits), a private
// PulseAudio server with a null sink on its own socket, a recorder of that
// sink, and the show run under strace with a throwaway home folder, whose
// log tells what it created, which programs it started and whether its
// threads were joined before it exited.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/test_process.h"

// A started program, killed (and waited for) when the record goes away.
class TChild {
 public:
  TChild() = default;
  TChild(TChild&& other) noexcept;
  TChild& operator=(TChild&& other) noexcept;
  ~TChild();

  // Starts argv[0] with exactly the environment env, in dir (if not empty),
  // stdout and stderr to the files named (or /dev/null when empty), and fd3
  // (when given) as its descriptor 3.
  static TChild Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::filesystem::path& dir = {}, const std::string& out = {},
                      const std::string& err = {}, int fd3 = -1);

  pid_t Pid() const { return Id; }
  bool Running();
  void Signal(int sig);
  // The exit code once the program has ended (128 + the signal that killed
  // it), or nothing after timeoutMs (it is then killed).
  std::optional<int> Wait(int timeoutMs);

 private:
  pid_t Id = -1;
};

// An Xvfb at 1024 x 768 x 16 on a display number it picks itself.
class TPrivateX {
 public:
  TPrivateX();
  bool Up() const { return !Display.empty(); }
  std::string Display;  // ":N"

 private:
  TChild Server;
};

// A PulseAudio server with the null sink "t", answering on a socket in a
// private folder (Socket), and on XDG_RUNTIME_DIR/pulse/native of a second
// private folder (RuntimeDir), as a desktop's per-user server does.
class TPrivatePulse {
 public:
  TPrivatePulse();
  ~TPrivatePulse();
  bool Up() const { return Ready; }
  std::string Socket;                  // the private socket's path
  std::filesystem::path RuntimeDir;    // holds pulse/native
  // The environment of a client of this server (its own throwaway home).
  std::vector<std::string> ClientEnv() const;

 private:
  std::filesystem::path Dir;
  TChild Server;
  bool Ready = false;
};

// Records the monitor of the null sink as raw 16-bit stereo at 44,100 Hz.
class TRecorder {
 public:
  TRecorder(const TPrivatePulse& pulse, const std::filesystem::path& file);
  // Stops the recording and returns its samples.
  std::vector<int16_t> Stop();

 private:
  std::filesystem::path File;
  TChild Parec;
};

// The root mean square of the samples.
double Rms(const std::vector<int16_t>& samples);

// What an strace log of a run shows.
struct TTraceFindings {
  int Calls = 0;                       // file calls seen at all
  std::vector<std::string> Created;    // names made, changed or removed, files opened for writing
  std::vector<std::string> Started;    // new processes (fork, or a clone without CLONE_THREAD) and programs run
  std::vector<std::string> Unjoined;   // threads still running when the process exited
  bool Exited = false;                 // the process exited by itself (exit_group)
};
TTraceFindings ReadTrace(const std::string& logPath);

// The command line that runs command under strace, threads and children
// followed, file, process and exit calls logged to log.
std::vector<std::string> UnderStraceLog(const std::string& log, const std::vector<std::string>& command);

// The pid of the first child of pid (the traced program under strace), or -1.
pid_t FirstChildOf(pid_t pid, int timeoutMs);

