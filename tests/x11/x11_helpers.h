// Helpers for the tests that run under the private X servers: starting the
// show, waiting for it with a deadline, finding windows and reading pixels.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_process.h"

// The title of the show's window.
inline constexpr const char* ShowCaption = "driftmosaic-b [zub]";

// The displays that the wrapper script started: 1024 x 768 at 16, 24 and
// 15 bits, and 1280 x 1024 at 24 bits.
std::string Display16();
std::string Display24();
std::string Display15();
std::string DisplayWide();

// A started process and the file its stderr goes to. When the record goes
// away, so do the file and the process, if it still runs (a test that stopped
// early leaves neither behind); so it can be moved but not copied.
struct TProcess {
  pid_t Pid = -1;
  std::string StderrPath;

  TProcess() = default;
  TProcess(TProcess&& other) noexcept
      : Pid(std::exchange(other.Pid, -1)), StderrPath(std::exchange(other.StderrPath, {})) {}
  TProcess& operator=(TProcess&&) = delete;
  ~TProcess();
};

// Starts the show with the given arguments on the given display (an empty
// display unsets DISPLAY). Its stderr goes to a temporary file.
TProcess StartShow(const std::vector<std::string>& args, const std::string& display);
// The same with DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER taken away and
// the given settings ("NAME=value") added.
TProcess StartShowWith(const std::vector<std::string>& args, const std::vector<std::string>& settings);
// Starts the show in the folder dir under strace, which logs its file calls
// to log, with this process's environment and the settings added. The
// process is strace's, which exits with the show's exit code.
TProcess StartShowTraced(const std::string& dir, const std::string& log, const std::vector<std::string>& args,
                         const std::vector<std::string>& settings);
// The show that strace started (-1 while there is none yet).
pid_t TracedShow(const TProcess& strace);
// The exit code once the process has ended, or nothing after timeoutMs
// (the process is then killed).
std::optional<int> WaitForExit(TProcess& process, int timeoutMs);
// True while the process has not ended.
bool Running(TProcess& process);
std::string ReadStderr(const TProcess& process);

struct TWindowInfo {
  unsigned long Id = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
};

// Polls xwininfo until a window of that exact name exists (or timeoutMs).
std::optional<TWindowInfo> WaitForWindow(const std::string& display, const std::string& name, int timeoutMs);
// Polls until the window of that name shows a pixel that is not black in
// its top left 512 x 384: its frames are running (false after timeoutMs).
bool WindowLightsUp(const std::string& display, const std::string& name, int timeoutMs);

// Reads a rectangle of the window (or the root with id 0) as 0xRRGGBB
// values, rows top to bottom.
std::vector<uint32_t> ReadWindow(const std::string& display, unsigned long id, int x, int y, int w, int h);
// The raw X pixel values of the same (for a 16-bit screen: 5-6-5 words).
std::vector<uint32_t> ReadRawPixels(const std::string& display, unsigned long id, int x, int y, int w, int h);

// The X window behind an SDL window (0 when it has none).
struct SDL_Window;
unsigned long XWindowOf(SDL_Window* window);

// Sends the window the close request a window manager sends for its
// close box (WM_DELETE_WINDOW).
void SendCloseRequest(const std::string& display, unsigned long id);

// A key left pressed by an earlier test would reach the next show as a
// key-down when its window takes the focus: releases Escape and Return.
void ReleaseKeys(const std::string& display);
// Presses and releases the key (an xdotool key name) in the window.
void SendKey(const std::string& display, unsigned long id, const char* key);

