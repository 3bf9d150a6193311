// The show's surroundings on SDL2: the millisecond clock, the time of day,
// the message box, the request to terminate, and the message loop that
// delivers keys, focus changes and timer ticks to the form.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

#include "app/host.h"
#include "platform/sdl/i_video.h"
#include "platform/time_of_day.h"

class TForm1;

// Initialises SDL's video on its own (the music opens audio separately), on
// the displays that DISPLAY (X11) and WAYLAND_DISPLAY (Wayland) name.
// False, with a plain sentence in error, when there is no display to show
// on: none named, or none that answers (SDL would otherwise settle
// silently on its invisible offscreen driver).
bool InitVideo(std::string& error);

// The sentences for the two cases.
inline constexpr const char* NoDisplayNamed =
    "no display found: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set. Start the show on a "
    "desktop, or name one, e.g. DISPLAY=:0.";
std::string NoDisplayAnswers(const std::string& x11, const std::string& wayland, const std::string& reason);
// A Wayland compositor without a seat, and no X display to go to instead.
std::string NoWaylandSeat(const std::string& wayland);

// Nanoseconds of the monotonic clock; the millisecond count is this / 10^6.
uint64_t MonotonicNanoseconds();

class TSdlHost : public TShowHost {
 public:
  explicit TSdlHost(TSdlDisplay& display) : Display(display) {}

  uint32_t timeGetTime() override { return uint32_t(MonotonicNanoseconds() / 1000000u); }
  uint32_t MillisecondsSinceMidnight() override { return UtcMillisecondsSinceMidnight(); }
  void ShowMessage(const char* caption, const std::string& text) override;
  void Terminate() override { TerminateRequested = true; }
  void HideCursor() override { SDL_ShowCursor(SDL_DISABLE); }
  void* ForegroundWindow() override { return Display.Window(); }
  int32_t MusicDevice() override { return -1; }
  // Says why on stderr, closes the music and the window, exits with 1.
  [[noreturn]] void HaltForMusic(TMusicFailure why) override;

  bool Terminated() const { return TerminateRequested; }

 protected:
  TSdlDisplay& Display;
  bool TerminateRequested = false;
};

// The 16-bit virtual-key code the form receives for an SDL key.
uint16_t VirtualKeyOf(SDL_Keycode key);

// Shows the form (the display set-up), then delivers events and timer ticks
// until the application is asked to terminate.
void RunMessageLoop(TForm1& form, TSdlHost& host, TSdlDisplay& display);
