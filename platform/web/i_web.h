// The show in a web browser: the page's canvas as the display, the page's
// clock and events, Web Audio for the music. The page (platform/web/page)
// calls the functions of web_main.cpp; these classes are what they drive.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/form.h"
#include "music/audio_output.h"
#include "render/display.h"

// The frame as the page's canvas shows it: 8-bit RGBA, each 5- or 6-bit
// channel widened by repeating its top bits, as every output of the show.
class TCanvasPresenter {
 public:
  // Prepares the picture for frames of width x height in the given layout.
  void Prepare(int32_t width, int32_t height, TPixelLayout layout);
  // Converts the frame and hands it to the page, which draws it at its next
  // animation frame.
  void Present(const TSurface& frame);
  void Black();

 private:
  TPixelLayout Layout = TPixelLayout::Layout565;
  std::vector<uint32_t> Lookup;  // 65,536 entries: 16-bit pixel to RGBA
  std::vector<uint32_t> Picture;
  int32_t Width = 0, Height = 0;
};

// The display: a 512 x 384 canvas at 16 bits per pixel, in the layout the
// page asks for; the page scales it to the window or the screen.
class TWebDisplay final : public IDisplayDevice {
 public:
  explicit TWebDisplay(TPixelLayout layout) : Layout(layout) {}
  bool Open(bool fullScreen, const TDisplayMode& requested, TDisplayMode& obtained) override;
  void Present(const TSurface& frame) override { Canvas.Present(frame); }
  bool TakeLost() override { return false; }
  void ClearVisible() override { Canvas.Black(); }
  void Close() override {}

  TCanvasPresenter Canvas;

 private:
  TPixelLayout Layout;
};

// Thrown by the host when the music cannot start: the page says so and the
// show ends there, instead of a process halting.
struct TShowCannotStart {
  TMusicFailure Why;
};

class TWebHost final : public TShowHost {
 public:
  uint32_t timeGetTime() override;
  uint32_t MillisecondsSinceMidnight() override;
  void ShowMessage(const char* caption, const std::string& text) override;
  void Terminate() override { Terminated = true; }
  void HideCursor() override;
  void* ForegroundWindow() override { return nullptr; }
  int32_t MusicDevice() override { return -1; }
  [[noreturn]] void HaltForMusic(TMusicFailure why) override;

  bool Terminated = false;
};

// The show in real time: ticks of the form's 40 ms timer on the page's clock,
// only while the page is visible and focused.
class TWebShow {
 public:
  TWebShow(std::vector<std::string> args, TPixelLayout layout, IFontEngine* fonts);
  // The form is created and shown: the display set-up, its checks and the
  // first reset with the music. False when the show ended there.
  bool Start();
  // Runs the tick that is due at nowMs (performance.now()), waiting the last
  // fraction of a millisecond for it. Returns the milliseconds until the
  // next tick is due, or a negative number once the show has ended.
  double Frame(double nowMs);
  void KeyDown(uint16_t key);
  void SetActive(bool active);
  bool Ended() const { return Host.Terminated; }

  TWebHost Host;
  TWebDisplay Display;
  TForm1 Form;

 private:
  void Tick(uint32_t now);
  bool Active = true;
};

// The music's output: the component's pulls rendered ahead on the page's
// main thread and posted to an AudioWorklet, which plays them and reports
// how many frames it has played. A build without threads: the page calls
// TopUp and the sync delivery from its events.
void InstallWebAudioOutput();
// The worklet of the given opening has played frames so far: the component
// hears of it, the syncs that are due run, and more sound is rendered ahead.
void WebAudioPlayed(uint32_t opening, double frames);
// Keeps the worklet's queue filled (after each tick).
void WebAudioTopUp();
