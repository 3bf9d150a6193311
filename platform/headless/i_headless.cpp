/*
 * The headless host and display's out-of-line members answer from fields a test or the runner
 * sets.
 */
#include "platform/headless/i_headless.h"

uint32_t THeadlessHost::MillisecondsSinceMidnight() {
  return SystemTimeOfDay ? UtcMillisecondsSinceMidnight() : TimeOfDay;
}

void THeadlessHost::HaltForMusic(TMusicFailure why) {
  if (OnMusicHalt) OnMusicHalt(why);
  TShowHost::HaltForMusic(why);
}

bool THeadlessDisplay::Open(bool fullScreen, const TDisplayMode&, TDisplayMode& obtained) {
  FullScreen = fullScreen;
  if (OpenFails) return false;
  obtained = Mode;
  return true;
}

void THeadlessDisplay::Present(const TSurface& frame) {
  ++Presented;
  if (OnPresent) OnPresent(frame);
}

bool THeadlessDisplay::TakeLost() {
  // A loss is reported once: the next call is false until a test sets Lost again.
  const bool was = Lost;
  Lost = false;
  return was;
}
