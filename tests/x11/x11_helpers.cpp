/*
 * Runs and watches the show for the X tests: it starts the show as a child process, either
 * directly with posix_spawn or under strace with fork and execve, sends its stderr to a file,
 * reaps it within a deadline, finds its window by name through xwininfo, reads its pixels over a
 * fresh Xlib connection, and sends it keys and close requests. TProcess owns the child, and
 * WaitForExit and Running set Pid to -1 once the child is reaped, which tells the destructor there
 * is nothing left to kill. Each X helper opens and closes its own connection, so no X state is
 * kept between calls.
 */
#include "tests/x11/x11_helpers.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/test_hardening_strace.h"
#include "tests/test_process.h"

std::string Display16() { return EnvOr("DM_X16_DISPLAY"); }
std::string Display24() { return EnvOr("DM_X24_DISPLAY"); }
std::string Display15() { return EnvOr("DM_X15_DISPLAY"); }
std::string DisplayWide() { return EnvOr("DM_XWIDE_DISPLAY"); }

// Kills and reaps only a child not yet reaped (Pid above 0), then removes its stderr file; a
// moved-from record has Pid -1 and an empty path, so it does neither.
TProcess::~TProcess() {
  if (Pid > 0) {
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
  }
  if (!StderrPath.empty()) std::remove(StderrPath.c_str());
}

TProcess StartShow(const std::vector<std::string>& args, const std::string& display) {
  if (display.empty()) return StartShowWith(args, {});
  return StartShowWith(args, {"DISPLAY=" + display});
}

TProcess StartShowWith(const std::vector<std::string>& args, const std::vector<std::string>& settings) {
  TProcess process;
  // mkstemp replaces the six X's in place, so path then holds the name of the file it created and
  // opened.
  char path[] = "/tmp/dm-show-stderr.XXXXXX";
  const int fd = mkstemp(path);
  process.StderrPath = path;

  // The show runs on the displays given, whatever this process was given.
  std::vector<std::string> env;
  // The prefixes are compared at their exact lengths with the equals sign (8 and 16 characters),
  // so only these names are dropped, not longer names that begin the same way.
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
        std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0)
      env.emplace_back(*e);
  // The settings follow the inherited variables, so the three names dropped above reach the child
  // only if a setting gives them.
  env.insert(env.end(), settings.begin(), settings.end());
  std::vector<char*> envp = Pointers(env);

  std::vector<std::string> all{DM_SHOW};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = Pointers(all);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child the temporary file becomes descriptor 2; the parent closes its own descriptor
  // after the spawn, while the child keeps its copy.
  posix_spawn_file_actions_adddup2(&actions, fd, 2);
  posix_spawn(&process.Pid, DM_SHOW, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fd);
  return process;
}

TProcess StartShowTraced(const std::string& dir, const std::string& log, const std::vector<std::string>& args,
                         const std::vector<std::string>& settings) {
  TProcess p;
  // The stderr file sits beside the folder (dir plus .err), not inside it, so it never counts
  // among the folder's entries.
  p.StderrPath = dir + ".err";
  std::vector<std::string> show{DM_SHOW};
  show.insert(show.end(), args.begin(), args.end());
  // Everything is made ready before the fork: the child only changes
  // folder, redirects stderr and executes.
  std::vector<std::string> all = UnderStrace(log, show), env = EnvironmentWith(settings);
  std::vector<char*> argv = Pointers(all), envp = Pointers(env);
  // O_CLOEXEC closes this descriptor at execve, but the copy that dup2 puts on descriptor 2 stays
  // open, so the traced process inherits it only as stderr.
  const int err = open(p.StderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  p.Pid = fork();
  if (p.Pid == 0) {
    // Exit code 126 marks a folder that could not be entered and 127 a failed execve, and
    // WaitForExit reports either one.
    if (chdir(dir.c_str()) != 0) _exit(126);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(err);
  return p;
}

pid_t TracedShow(const TProcess& strace) {
  if (strace.Pid <= 0) return -1;
  const std::string children =
      Slurp("/proc/" + std::to_string(strace.Pid) + "/task/" + std::to_string(strace.Pid) + "/children");
  // The children file lists child pids separated by spaces; atol reads only the first, and empty
  // text means strace has not started one yet.
  return children.empty() ? -1 : pid_t(std::atol(children.c_str()));
}

std::optional<int> WaitForExit(TProcess& process, int timeoutMs) {
  if (process.Pid <= 0) return std::nullopt;
  int status = 0;
  // waitpid with WNOHANG returns the pid only once the child has ended and been reaped; status is
  // filled in only then.
  const bool ended = PollUntil(timeoutMs, [&] { return waitpid(process.Pid, &status, WNOHANG) == process.Pid; });
  if (!ended) {
    kill(process.Pid, SIGKILL);
    waitpid(process.Pid, &status, 0);
    // The child is reaped at this point, so Pid is cleared and the destructor will not signal a
    // pid the system may since have reused.
    process.Pid = -1;
    return std::nullopt;
  }
  process.Pid = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by a signal is reported as 128 plus the signal's number, as shells do: SIGKILL
  // (9) gives 137.
  return 128 + WTERMSIG(status);
}

bool Running(TProcess& process) {
  if (process.Pid <= 0) return false;
  int status = 0;
  // Any result other than the pid counts as still running: 0 while the child runs, and also -1.
  if (waitpid(process.Pid, &status, WNOHANG) != process.Pid) return true;
  process.Pid = -1;
  return false;
}

std::string ReadStderr(const TProcess& process) { return Slurp(process.StderrPath); }

std::optional<TWindowInfo> WaitForWindow(const std::string& display, const std::string& name, int timeoutMs) {
  TWindowInfo info;
  // xwininfo matches the name exactly; its stderr is thrown away, so a missing window shows up as
  // output without the id line.
  const std::string command = "xwininfo -display '" + display + "' -name '" + name + "' 2>/dev/null";
  const bool found = PollUntil(timeoutMs, [&] {
    const std::string out = CommandOutput(command);
    const size_t id = out.find("Window id: ");
    if (id == std::string::npos) return false;
    // Skips the 11 characters of "Window id: "; base 16 also accepts the 0x prefix that xwininfo
    // prints.
    info.Id = std::strtoul(out.c_str() + id + 11, nullptr, 16);
    auto field = [&](const char* key) {
      const size_t at = out.find(key);
      // A key that is not found reads as -1, and for Width that makes the check below fail.
      return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + std::strlen(key));
    };
    info.X = field("Absolute upper-left X:");
    info.Y = field("Absolute upper-left Y:");
    info.Width = field("Width:");
    info.Height = field("Height:");
    // Only a window with a positive width counts as found; info keeps the values from the last
    // successful look.
    return info.Width > 0;
  });
  if (!found) return std::nullopt;
  return info;
}

bool WindowLightsUp(const std::string& display, const std::string& name, int timeoutMs) {
  return PollUntil(timeoutMs, [&] {
    // The window is looked up again on each poll, because the renderer can replace it with one
    // that has a new id.
    const auto w = WaitForWindow(display, name, 0);
    if (!w) return false;
    // Raw values are enough here: any nonzero pixel in the top left 512 x 384 is not black,
    // whatever the visual's layout.
    for (uint32_t p : ReadRawPixels(display, w->Id, 0, 0, 512, 384))
      if (p != 0) return true;
    return false;
  });
}

namespace {

// A window can vanish between finding and reading it (the renderer
// re-creates it); such errors make the read come back empty.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

std::vector<uint32_t> Read(const std::string& display, unsigned long id, int x, int y, int w, int h, bool raw) {
  std::vector<uint32_t> pixels;
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return pixels;
  // Set before XGetImage, so a window that has vanished yields a null image and an empty result
  // instead of Xlib's default handler ending the process.
  XSetErrorHandler(IgnoreXError);
  const Window win = id != 0 ? Window(id) : DefaultRootWindow(dpy);
  XImage* image = XGetImage(dpy, win, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (image != nullptr) {
    // Rows come top to bottom and pixels left to right within each row, so pixel (i, j) lands at
    // index j * w + i.
    pixels.reserve(size_t(w) * size_t(h));
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const unsigned long p = XGetPixel(image, i, j);
        if (raw) {
          pixels.push_back(uint32_t(p));
          continue;
        }
        // Scale each channel of the visual's masks to 8 bits by replication.
        auto channel = [&](unsigned long mask) {
          int shift = 0, bits = 0;
          while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
          while (mask & 1) mask >>= 1, ++bits;
          const uint32_t v = uint32_t((p >> shift) & ((1ul << bits) - 1));
          // 5 and 6 bits are widened by replication, 8 bits taken as they are.
          return bits >= 8 ? v >> (bits - 8) : (v << (8 - bits)) | (v >> (2 * bits - 8));
        };
        // Red goes to bits 16 to 23, green to 8 to 15 and blue to 0 to 7, giving 0xRRGGBB.
        pixels.push_back((channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) |
                         channel(image->blue_mask));
      }
    XDestroyImage(image);
  }
  XCloseDisplay(dpy);
  return pixels;
}

}  // namespace

std::vector<uint32_t> ReadWindow(const std::string& display, unsigned long id, int x, int y, int w, int h) {
  return Read(display, id, x, y, w, h, false);
}

std::vector<uint32_t> ReadRawPixels(const std::string& display, unsigned long id, int x, int y, int w, int h) {
  return Read(display, id, x, y, w, h, true);
}

void SendCloseRequest(const std::string& display, unsigned long id) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = Window(id);
  // A close request is a 32-bit ClientMessage of type WM_PROTOCOLS whose first long is the
  // WM_DELETE_WINDOW atom and whose second is the time.
  event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, XSendEvent delivers the event to the client that created the window,
  // which here is the show itself.
  XSendEvent(dpy, Window(id), False, NoEventMask, &event);
  XFlush(dpy);
  XCloseDisplay(dpy);
}

unsigned long XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_VERSION records the caller's SDL version in the structure, which SDL_GetWindowWMInfo
  // requires before it fills in the rest.
  SDL_VERSION(&info.version);
  // Returns 0 both when SDL cannot answer and when the window is not an X11 one, for example under
  // Wayland.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

void ReleaseKeys(const std::string& display) {
  // Releases only Escape and Return, the keys the tests send; xdotool's errors are thrown away.
  CommandOutput("DISPLAY='" + display + "' xdotool keyup Escape Return 2>/dev/null");
}

void SendKey(const std::string& display, unsigned long id, const char* key) {
  // The key's release may find the window gone (the key ended the show);
  // xdotool's complaint about that is no news, but it can leave the key down
  // on the server, where SDL would report it to the next window that gains
  // the focus: release it again on its own.
  CommandOutput("DISPLAY='" + display + "' xdotool key --window " + std::to_string(id) + " " + key + " 2>/dev/null");
  ReleaseKeys(display);
}
