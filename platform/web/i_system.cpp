// The show's surroundings in the browser: the page's millisecond clock, the
// message box as an overlay, the end of the show, and the frame timer driven
// by the page's timers on performance.now().
#include <emscripten.h>

#include <algorithm>

#include "music/bass.h"
#include "platform/time_of_day.h"
#include "platform/web/i_web.h"

EM_JS(void, PageMessage, (const char* caption, const char* text), {
  DriftPage.message(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(void, PageCannotStart, (const char* cause), { DriftPage.cannotStart(UTF8ToString(cause)); });
EM_JS(void, PageHideCursor, (), { DriftPage.hideCursor(); });

uint32_t TWebHost::timeGetTime() { return uint32_t(uint64_t(emscripten_get_now())); }

uint32_t TWebHost::MillisecondsSinceMidnight() { return UtcMillisecondsSinceMidnight(); }

void TWebHost::ShowMessage(const char* caption, const std::string& text) {
  // A page cannot wait for a box: the overlay stays until its OK is clicked,
  // and the show ends behind it (the form terminates after every message).
  PageMessage(caption, text.c_str());
}

void TWebHost::HideCursor() { PageHideCursor(); }

void TWebHost::HaltForMusic(TMusicFailure why) {
  // The output may be open already (a module that does not load): silence it.
  BASS_Free();
  Terminated = true;
  PageCannotStart(MusicFailureCause(why));
  throw TShowCannotStart{why};
}

TWebShow::TWebShow(std::vector<std::string> args, TPixelLayout layout, IFontEngine* fonts)
    : Display(layout), Form(std::move(args), Host, Display, fonts) {}

bool TWebShow::Start() {
  try {
    Form.FormCreate();
    Form.FormShow();
  } catch (const TShowCannotStart&) {
    return false;
  }
  return !Host.Terminated;
}

double TWebShow::Frame(double nowMs) {
  if (Host.Terminated) return -1;
  if (!Form.DXTimer1.Enabled || !Active) return 100;  // nothing to time: look again later
  uint32_t now = uint32_t(uint64_t(nowMs));
  if (!Form.DXTimer1.Due(now)) {
    const uint32_t remaining = Form.DXTimer1.Remaining(now);
    // Page timers fire a millisecond or so late: the page asks a little
    // early and the last millisecond is waited here, so that ticks come
    // 40 ms apart as on the desktop and the show keeps pace with its music.
    if (remaining > 1) return remaining - 1;
    while (!Form.DXTimer1.Due(now)) now = Host.timeGetTime();
  }
  try {
    Tick(now);
  } catch (const TShowCannotStart&) {
    return -1;  // the music failed at a restart under -loop
  }
  if (Host.Terminated) return -1;
  WebAudioTopUp();
  return std::max<uint32_t>(Form.DXTimer1.Remaining(Host.timeGetTime()), 1) - 1;
}

void TWebShow::Tick(uint32_t now) { Form.DXTimer1Timer(Form.DXTimer1.Fire(now)); }

void TWebShow::KeyDown(uint16_t key) {
  if (Host.Terminated) return;
  Form.FormKeyDown(key);
}

void TWebShow::SetActive(bool active) {
  if (active && !Active) {
    // Back from the background: the interval is counted afresh from now.
    Form.DXTimer1.Restart(Host.timeGetTime());
  }
  Active = active;
}
