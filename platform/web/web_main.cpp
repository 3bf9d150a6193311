// driftmosaic-b in a web browser: the functions the page calls. The page
// (platform/web/page/show.js) turns its query string into the show's
// command line, starts the show after a click, and forwards keys, focus,
// timers and the audio worklet's reports here.
//
// Two ways to run:
// - real time: the form's 40 ms timer on the page's clock, music through
//   Web Audio;
// - the trace (?trace): the headless runner's virtual clock as fast as it
//   goes, the music decoded in step with it, one trace line per tick (or,
//   under ?bench, the ticks alone, to time them).
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/trace.h"
#include "music/beat.h"
#include "platform/fonts/i_fonts.h"
#include "platform/headless/headless_show.h"
#include "platform/web/i_web.h"
#include "tools/capture/audio.h"

EM_JS(void, PageTrace, (const char* text), { DriftPage.trace(UTF8ToString(text)); });

namespace {

std::vector<std::string> Arguments;
std::unique_ptr<IFontEngine> Fonts;
std::unique_ptr<TWebShow> Show;

TPixelLayout LayoutOf(int layout555) { return layout555 ? TPixelLayout::Layout555 : TPixelLayout::Layout565; }

IFontEngine* SharedFonts() {
  if (!Fonts) Fonts = CreateFontEngine();
  return Fonts.get();
}

// The runner's loop, a batch of ticks per call, so that the page stays
// responsive and shows the frame reached after each batch.
class TTraceRun {
 public:
  TTraceRun(std::vector<std::string> args, std::optional<uint32_t> seed, std::optional<uint64_t> frames,
            TPixelLayout layout, bool lines)
      : Show(std::move(args), seed, 0, layout, SharedFonts()), Frames(frames), Lines(lines) {
    // Without a seed every reset seeds from the time of day, as the runner does.
    Show.Host.SystemTimeOfDay = !seed.has_value();
  }

  // False when the show ended before its first tick.
  bool Start() {
    if (!Show.Start()) return false;
    // The canvas takes the frame's own size and layout.
    const TSurface& frame = Show.Form->DXDraw1.Surface;
    Screen.Prepare(frame.Width, frame.Height, frame.Layout);
    std::string error;
    return Audio.Begin("", 0, error);
  }

  // Runs up to ticks ticks; true once the run is over.
  bool Run(int ticks) {
    size_t used = 0;
    for (int n = 0; n < ticks && !Done(); ++n) {
      ++Tick;
      const unsigned scene = Show.Form->Scene;
      const double step = Show.Form->TimeStep;
      Audio.DecodeUntil(Show.TickStart(), Show.Form->SoundOn);
      Show.Tick(0);
      if (!Lines) continue;
      char line[TraceLineSize];
      const size_t length = FormatTraceLine(line, Tick, scene, step, *Show.Form, HashSurface(Show.Form->DXDraw1.Surface));
      if (used + length >= sizeof Batch) Flush(used);
      std::copy(line, line + length, Batch + used);
      used += length;
    }
    Flush(used);
    Screen.Present(Show.Form->DXDraw1.Surface);
    return Done();
  }

 private:
  bool Done() const { return Show.Ended() || (Frames && Tick >= *Frames); }
  void Flush(size_t& used) {
    if (used == 0) return;
    Batch[used] = 0;
    PageTrace(Batch);
    used = 0;
  }

  THeadlessShow Show;
  TRunnerAudio Audio;
  TCanvasPresenter Screen;
  std::optional<uint64_t> Frames;
  bool Lines;  // false: the ticks alone, to time them (?bench)
  uint64_t Tick = 0;
  char Batch[64 * TraceLineSize] = {};
};

std::unique_ptr<TTraceRun> Trace;

}  // namespace

extern "C" {

// The show's command line, one argument per call; the first is the
// program's own name, as on the desktop.
EMSCRIPTEN_KEEPALIVE void dm_web_add_argument(const char* argument) { Arguments.emplace_back(argument); }

// Starts the show in real time: 1 while it runs, 0 when it ended at once
// (the music could not start, or the display checks failed).
EMSCRIPTEN_KEEPALIVE int dm_web_start(int layout555, int hasSeed, uint32_t seed) {
  InstallWebAudioOutput();
  Show = std::make_unique<TWebShow>(Arguments, LayoutOf(layout555), SharedFonts());
  if (hasSeed) {
    Show->Form.FixedSeed = true;
    Show->Form.Seed = seed;
  }
  return Show->Start() ? 1 : 0;
}

// See TWebShow::Frame: milliseconds to the next tick, negative once ended.
EMSCRIPTEN_KEEPALIVE double dm_web_frame(double nowMs) { return Show ? Show->Frame(nowMs) : -1; }

// A key press, as its virtual-key code (27 is Escape).
EMSCRIPTEN_KEEPALIVE void dm_web_key(int key) {
  if (Show) Show->KeyDown(uint16_t(key));
}

// The page is visible and focused (1) or not (0).
EMSCRIPTEN_KEEPALIVE void dm_web_active(int active) {
  if (Show) Show->SetActive(active != 0);
}

EMSCRIPTEN_KEEPALIVE void dm_web_audio_played(uint32_t opening, double frames) { WebAudioPlayed(opening, frames); }

// How many sync points of the music have been heard since the page loaded.
EMSCRIPTEN_KEEPALIVE uint32_t dm_web_sync_count() { return BeatSyncCount.load(); }

// The run on the virtual clock: seed and frame count as the runner's --seed
// and --frames (absent when has... is 0), with trace lines or without them.
// 1 when it started, 0 when the show ended at once.
EMSCRIPTEN_KEEPALIVE int dm_web_trace_start(int layout555, int hasSeed, uint32_t seed, int hasFrames, double frames,
                                            int lines) {
  std::vector<std::string> args(Arguments.begin() + (Arguments.empty() ? 0 : 1), Arguments.end());
  Trace = std::make_unique<TTraceRun>(args, hasSeed ? std::optional<uint32_t>(seed) : std::nullopt,
                                      hasFrames ? std::optional<uint64_t>(uint64_t(frames)) : std::nullopt,
                                      LayoutOf(layout555), lines != 0);
  return Trace->Start() ? 1 : 0;
}

// Runs the next ticks of the trace; 1 once the run is over.
EMSCRIPTEN_KEEPALIVE int dm_web_trace_run(int ticks) { return Trace ? (Trace->Run(ticks) ? 1 : 0) : 1; }

}  // extern "C"
