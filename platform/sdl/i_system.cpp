#include "platform/sdl/i_system.h"

#include <time.h>

#include <cstdlib>
#include <cstring>

#include "app/form.h"
#include "platform/sdl/i_msgbox.h"
#include "platform/sdl/i_startup.h"
#include "platform/sdl/i_wayland.h"
#include "platform/sdl/i_x11.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The SDL video drivers worth trying for the displays the environment
// names, in SDL's own order of preference; empty when it names none.
std::string DriversFor(const std::string& x11, const std::string& wayland) {
  if (!x11.empty() && !wayland.empty()) return "x11,wayland";
  if (!x11.empty()) return "x11";
  if (!wayland.empty()) return "wayland";
  return "";
}

}  // namespace

bool InitVideo(std::string& error) {
  // The show writes no file: the GL drivers would otherwise keep shader
  // caches in the user's home folder (Mesa, older Mesa, NVIDIA).
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  setenv("MESA_GLSL_CACHE_DISABLE", "true", 1);
  setenv("__GL_SHADER_DISK_CACHE", "0", 1);
  // The message box needs no GL: SDL's software renderer, drawing into the
  // window's own pixels (not a GL texture), starts in half the time with no
  // GL driver loaded. The show's display picks its own way (i_present.h).
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  GuardAgainstLateWakeups();
  const std::string x11 = Environment("DISPLAY"), wayland = Environment("WAYLAND_DISPLAY");
  const std::string drivers = DriversFor(x11, wayland);
  const bool chosen = !Environment("SDL_VIDEODRIVER").empty();
  if (!chosen && drivers.empty()) {
    error = NoDisplayNamed;
    return false;
  }
  // Only the displays that the environment names are tried: SDL would
  // otherwise go on to Wayland's default socket (which prints its own
  // complaint) and end on its invisible offscreen driver. SDL_VIDEODRIVER,
  // when set, still wins.
  if (!chosen) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  const std::string tried = chosen ? Environment("SDL_VIDEODRIVER") : drivers;
  const bool waylandFirst = tried.rfind("wayland", 0) == 0 || (x11.empty() && tried.find("wayland") != std::string::npos);
  if (waylandFirst && FindWaylandSeat() == TWaylandSeat::NoSeat) {
    // SDL would crash on a compositor without a seat: X11 instead, where
    // there is one, or a plain word why not.
    if (x11.empty()) {
      error = NoWaylandSeat(wayland.empty() ? "wayland-0" : wayland);
      return false;
    }
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = NoDisplayAnswers(x11, wayland, SDL_GetError());
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "offscreen") == 0) {
    error = NoDisplayAnswers(x11, wayland, "SDL found only its offscreen driver");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

std::string NoWaylandSeat(const std::string& wayland) {
  return "cannot start on the Wayland display WAYLAND_DISPLAY=" + wayland +
         ": it offers no seat (no keyboard or pointer), which SDL needs to start. Start the show on a desktop "
         "with a keyboard, or on an X display, e.g. DISPLAY=:0.";
}

std::string NoDisplayAnswers(const std::string& x11, const std::string& wayland, const std::string& reason) {
  std::string text = "no display found: ";
  if (!x11.empty()) text += "the X display DISPLAY=" + x11 + " does not answer";
  if (!x11.empty() && !wayland.empty()) text += ", and ";
  if (!wayland.empty()) text += "the Wayland display WAYLAND_DISPLAY=" + wayland + " does not answer";
  if (x11.empty() && wayland.empty()) text += "no display could be opened";
  text += " (" + reason + "). Start the show on a running desktop, or name one, e.g. DISPLAY=:0.";
  return text;
}

uint64_t MonotonicNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
}

void TSdlHost::ShowMessage(const char* caption, const std::string& text) {
  // While the box is up, the show's window still repaints when exposed.
  ShowMessageBox(caption, text, [this](const SDL_Event& e) { Display.HandleEvent(e); });
}

void TSdlHost::HaltForMusic(TMusicFailure why) { HaltShowForMusic(why, Display); }

uint16_t VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return uint16_t('A' + (key - SDLK_a));
  if (key >= SDLK_F1 && key <= SDLK_F12) return uint16_t(0x70 + (key - SDLK_F1));
  switch (key) {
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_KP_ENTER: return 13;
    default: break;
  }
  // Escape (27), Return (13), space, Tab, Backspace and the digits carry
  // their virtual-key codes as SDL key codes already.
  if (key > 0 && key < 128) return uint16_t(key);
  return 0;
}

namespace {

class TMessageLoop {
 public:
  TMessageLoop(TForm1& form, TSdlHost& host, TSdlDisplay& display) : Form(form), Host(host), Display(display) {}

  void Run() {
    Form.FormShow();
    // Without a window manager SDL gives the window the keyboard focus only
    // after events have been pumped: the application counts as active until
    // it is told otherwise, so the first ticks are not lost.
    Active = true;
    while (!Host.Terminated()) {
      PumpEvents();
      if (Host.Terminated()) break;
      if (!Form.DXTimer1.Enabled || !Active) {
        WaitForEvent(-1);
        continue;
      }
      const uint64_t nowNs = MonotonicNanoseconds();
      const uint32_t now = uint32_t(nowNs / 1000000u);
      if (Form.DXTimer1.Due(now)) {
        Tick(now);
        continue;
      }
      WaitUntilDue(nowNs, Form.DXTimer1.Remaining(now));
    }
  }

 private:
  void Tick(uint32_t now) { Form.DXTimer1Timer(Form.DXTimer1.Fire(now)); }

  // Sleeps until the millisecond count reaches the due tick, waking early
  // for events. The long part waits on the event queue, whose timeout can
  // overshoot by a millisecond or two; the last few milliseconds sleep on
  // the clock (a kernel timer) and spin briefly, so the tick fires within a
  // millisecond of falling due.
  void WaitUntilDue(uint64_t nowNs, uint32_t remainingMs) {
    const uint64_t dueNs = (nowNs / 1000000u + remainingMs) * 1000000u;
    if (remainingMs > 4) {
      WaitForEvent(int(remainingMs - 4));
      return;
    }
    const uint64_t wakeNs = dueNs > 150000u ? dueNs - 150000u : 0;
    if (MonotonicNanoseconds() < wakeNs) {
      timespec ts{time_t(wakeNs / 1000000000u), long(wakeNs % 1000000000u)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    }
    while (MonotonicNanoseconds() < dueNs) {
    }
  }

  void WaitForEvent(int timeoutMs) {
    SDL_Event e;
    const int got = timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
    if (got != 0) Dispatch(e);
  }

  void PumpEvents() {
    SDL_Event e;
    while (!Host.Terminated() && SDL_PollEvent(&e)) Dispatch(e);
  }

  void Dispatch(const SDL_Event& e) {
    Display.HandleEvent(e);
    const uint32_t mainId = Display.WindowId();
    switch (e.type) {
      case SDL_KEYDOWN:
        if (e.key.windowID == mainId || e.key.windowID == 0) {
          uint16_t key = VirtualKeyOf(e.key.keysym.sym);
          if (key != 0) Form.FormKeyDown(key);
        }
        break;
      case SDL_QUIT:
        Form.Close();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != mainId) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          Form.Close();  // the close box: nothing frees the music first
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          Active = false;
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !Active) {
          // Back from inactivity: the interval is counted afresh from now.
          Active = true;
          Form.DXTimer1.Restart(Host.timeGetTime());
        }
        break;
      default:
        break;
    }
  }

  TForm1& Form;
  TSdlHost& Host;
  TSdlDisplay& Display;
  bool Active = true;
};

}  // namespace

void RunMessageLoop(TForm1& form, TSdlHost& host, TSdlDisplay& display) {
  TMessageLoop(form, host, display).Run();
}
