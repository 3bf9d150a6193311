// A display and host without window, audio device or real clock: the
// runner, the tests and the benchmarks drive the real form through them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/host.h"
#include "platform/time_of_day.h"
#include "render/display.h"
#include "render/hash.h"

class THeadlessDisplay final : public IDisplayDevice {
 public:
  // What Open reports; tests change it to imitate other displays.
  TDisplayMode Mode{512, 384, 16, 0x07E0, 0};
  bool OpenFails = false;
  bool Lost = false;  // set by a test to mark the surfaces lost
  int Presented = 0;
  std::function<void(const TSurface&)> OnPresent;

  bool Open(bool fullScreen, const TDisplayMode& requested, TDisplayMode& obtained) override;
  void Present(const TSurface& frame) override;
  bool TakeLost() override;
  void ClearVisible() override {}
  void Close() override {}
  bool FullScreen = false;
};

// The virtual millisecond clock: a tick starts at TickStart, and every read
// after the first within the tick reads TickStart + Work.
class THeadlessHost final : public TShowHost {
 public:
  uint32_t Now = 0;
  // The time of day the reset seeds from: TimeOfDay, or the real UTC time
  // of day when SystemTimeOfDay is set (the runner without --seed).
  uint32_t TimeOfDay = 0;
  bool SystemTimeOfDay = false;
  bool Terminated = false;
  int32_t Device = 0;
  std::vector<std::string> Messages;

  // Within a tick (InTick), the first read gives Now and every later read
  // Now + Work; outside ticks every read gives Now.
  bool InTick = false;
  uint32_t Work = 0;
  int Reads = 0;
  void BeginTick(uint32_t start, uint32_t work) {
    Now = start;
    Work = work;
    Reads = 0;
    InTick = true;
  }
  void EndTick() { InTick = false; }

  uint32_t timeGetTime() override {
    if (!InTick) return Now;
    return Reads++ == 0 ? Now : Now + Work;
  }
  uint32_t MillisecondsSinceMidnight() override;
  void ShowMessage(const char*, const std::string& text) override { Messages.push_back(text); }
  void Terminate() override { Terminated = true; }
  void HideCursor() override {}
  void* ForegroundWindow() override { return nullptr; }
  int32_t MusicDevice() override { return Device; }
  // A failure to start the music: OnMusicHalt when set (the runner, which
  // cleans up, says why and ends with its own exit code; it never returns),
  // otherwise the show's own ending, at once and silently.
  std::function<void(TMusicFailure why)> OnMusicHalt;
  [[noreturn]] void HaltForMusic(TMusicFailure why) override;
};


// Writes the surface as an RGB PNG (channels expanded by bit replication).
bool WritePng(const TSurface& surface, const std::string& path);

// Writes an 8-bit RGB PNG of width x height whose row y (top first) is the
// 3 * width bytes R, G, B, ... that row(y) points to.
bool WriteRgbPng(const std::string& path, int32_t width, int32_t height,
                 const std::function<const uint8_t*(int32_t y)>& row);
