// For the tests that run programs and look at the files they leave: waiting
// for a condition, the environment, reading a file whole, a fresh temporary folder, a shell command's exit code, stdout
// and stderr, and the arrays a fork and exec need. Shared by the headless,
// music and X11 test programs.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls until check() holds, every 20 ms, or timeoutMs passes; returns the
// last result.
template <class F>
bool PollUntil(int timeoutMs, F check) {
  for (int waited = 0;; waited += 20) {
    if (check()) return true;
    if (waited >= timeoutMs) return false;
    SleepMs(20);
  }
}

// The environment variable's value, or fallback when it is not set.
inline std::string EnvOr(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary files and folders a test program hands out, removed when it
// ends, whether its tests passed or failed. Only the process that made them
// removes them: a forked child that exits leaves them to its parent.
class TTempPaths {
 public:
  ~TTempPaths() {
    if (::getpid() != Owner) return;
    std::error_code ignored;
    for (const std::filesystem::path& p : Paths) std::filesystem::remove_all(p, ignored);
  }
  std::filesystem::path Keep(const std::filesystem::path& p) {
    if (std::find(Paths.begin(), Paths.end(), p) == Paths.end()) Paths.push_back(p);
    return p;
  }

 private:
  pid_t Owner = ::getpid();
  std::vector<std::filesystem::path> Paths;
};

inline TTempPaths& TempPaths() {
  static TTempPaths paths;
  return paths;
}

// The temporary folder "name-pid", empty; removed when the test program ends.
inline std::filesystem::path FreshDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return TempPaths().Keep(dir);
}

// A file beside the folder, named as the folder with the suffix added: what
// a run writes there stays out of the folder it runs in. Removed with it.
inline std::filesystem::path Beside(const std::filesystem::path& dir, const std::string& suffix) {
  return TempPaths().Keep(dir.parent_path() / (dir.filename().string() + suffix));
}

// What a program did: its exit code (-1 when it did not exit), stdout, stderr.
struct TRun {
  int Code = -1;
  std::string Out, Err;
};

// Runs a shell command, collecting its stdout; returns its wait status, or
// -1 when the shell did not start.
inline int RunPiped(const std::string& command, std::string& out) {
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  return ::pclose(p);
}

// What a shell command prints on stdout (its stderr is left as it is).
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  RunPiped(command, out);
  return out;
}

// Runs a shell command; its stderr goes through a temporary file.
inline TRun RunShell(const std::string& command) {
  const std::filesystem::path err =
      std::filesystem::temp_directory_path() / ("dm-stderr-" + std::to_string(::getpid()) + ".txt");
  TRun run;
  const int status = RunPiped(command + " 2>'" + err.string() + "'", run.Out);
  if (status == -1) return run;
  run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Err = Slurp(err);
  std::filesystem::remove(err);
  return run;
}

// The same, run in dir.
inline TRun RunShellIn(const std::filesystem::path& dir, const std::string& command) {
  return RunShell("cd '" + dir.string() + "' && " + command);
}

// The environment of this process with the settings added (replacing any
// of the same name).
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& s : settings)
      replaced = replaced || entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

// The null-terminated array of pointers into strings that execve takes.
inline std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}
