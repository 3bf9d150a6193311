#include "tools/capture/runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/trace.h"
#include "platform/headless/headless_show.h"
#include "tools/capture/audio.h"
#include "tools/capture/files.h"
#include "tools/capture/signals.h"
#include "tools/capture/video.h"

namespace {

void PrintTrace(uint64_t frame, unsigned scene, double step, const TForm1& f, uint64_t hash) {
  char line[TraceLineSize];
  FormatTraceLine(line, frame, scene, step, f, hash);
  std::fputs(line, stdout);
}

// Frames the video will have, as far as can be told: --frames, or the show's
// end if that comes first.
uint64_t ExpectedFrames(const TRunnerOptions& o, const TForm1& form, uint64_t done) {
  const uint64_t left = ShowTicksLeft(form);
  if (!o.Frames) return left == 0 ? 0 : done + left;
  return left == 0 ? *o.Frames : std::min(*o.Frames, done + left);
}

// What driftb.mo3 in the current folder is, when the music component found
// it there but no regular file it could read whole: the kind of thing, the
// reason it could not be looked at, or its size.
std::string ModuleFileDetail() {
  struct stat st {};
  if (::stat("driftb.mo3", &st) != 0) return std::string(" (") + std::strerror(errno) + ")";
  if (!S_ISREG(st.st_mode)) return std::string(" (it is ") + FileKind(st.st_mode) + ")";
  if (::access("driftb.mo3", R_OK) != 0) return std::string(" (") + std::strerror(errno) + ")";
  return " (it holds " + std::to_string(st.st_size) + " bytes)";
}

// The error line of a failed music start: the cause in the show's words,
// made more precise where the runner can look, and the way round it.
std::string MusicFailureMessage(TMusicFailure why) {
  std::string message = std::string("cannot start the music: ") + MusicFailureCause(why);
  if (why == TMusicFailure::ModuleNotAFile) message += ModuleFileDetail();
  return message + "; -- -nosound runs the show without it";
}

// One run of the runner: the show, the outputs it writes, and the one way a
// failed run ends. Every failure, wherever it is found (the music's start
// deep inside a reset, ffmpeg, a signal, a full disk), goes through Fail,
// which removes what the run started, so that nothing half-made is left.
class TCapture {
 public:
  explicit TCapture(const TRunnerOptions& options)
      : O(options),
        Show(options.ShowArgs, options.Seed, options.ClockStart,
             options.Layout555 ? TPixelLayout::Layout555 : TPixelLayout::Layout565) {
    // Without --seed every reset seeds from the real time of day, as the show does.
    Show.Host.SystemTimeOfDay = !options.Seed.has_value();
    Show.Host.OnMusicHalt = [this](TMusicFailure why) { Fail(MusicFailureMessage(why)); };
  }

  int Run();

 private:
  [[noreturn]] void Fail(const std::string& message);
  void MakePngFolder();
  void RemoveEmptyPngFolders();
  void CheckTrace();
  void Decode();

  const TRunnerOptions& O;
  THeadlessShow Show;
  std::unique_ptr<TVideoWriter> Video;
  TRunnerAudio Audio;
  TProgressLine Progress;
  std::vector<std::string> MadeFolders;  // made for --png, outermost first
  uint64_t Tick = 0;
  bool PngFailed = false;
};

void TCapture::Fail(const std::string& message) {
  if (Video) Video->Abandon();
  Audio.Abandon();
  RemoveEmptyPngFolders();
  Progress.End(Tick, Show.Form->Scene, false);
  // The trace so far, whole lines only, before the error line.
  std::fflush(stdout);
  std::fprintf(stderr, "driftmosaic-capture: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(2);
}

// The --png folder and any missing folders above it, noted so that a failed
// run can take back those it left empty.
void TCapture::MakePngFolder() {
  namespace fs = std::filesystem;
  std::vector<fs::path> missing;
  std::error_code ec;
  fs::path dir = fs::path(O.PngDir).lexically_normal();
  if (dir.filename().empty()) dir = dir.parent_path();  // "frames/"
  for (fs::path p = dir; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
    missing.insert(missing.begin(), p);
    if (p == p.parent_path()) break;
  }
  fs::create_directories(O.PngDir, ec);
  if (ec) Fail("cannot create " + O.PngDir + ": " + ec.message());
  for (const fs::path& p : missing) MadeFolders.push_back(p.string());
}

void TCapture::RemoveEmptyPngFolders() {
  // rmdir removes only empty folders: pictures already written stay.
  for (auto p = MadeFolders.rbegin(); p != MadeFolders.rend(); ++p) ::rmdir(p->c_str());
  MadeFolders.clear();
}

void TCapture::CheckTrace() {
  if (StopSignal() != 0) Fail(StopMessage() + (Video ? "; no video written" : ""));
  if (std::ferror(stdout)) Fail("cannot write the trace to standard output");
}

void TCapture::Decode() {
  std::string error;
  if (!Audio.DecodeUntil(Show.TickStart(), Show.Form->SoundOn, error)) Fail(error);
}

int TCapture::Run() {
  CatchStopSignals();
  if (!O.PngDir.empty()) MakePngFolder();
  std::string error;
  if (!O.VideoPath.empty()) {
    Video = std::make_unique<TVideoWriter>();
    if (!Video->Prepare(O.VideoPath, error)) Fail(error);
  }
  Show.Display.OnPresent = [&](const TSurface& frame) {
    if (Video) Video->Present(frame);
    if (O.PngDir.empty() || Tick % O.PngEvery != 0 || PngFailed) return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05llu.png", static_cast<unsigned long long>(Tick));
    if (!WritePng(frame, O.PngDir + name)) PngFailed = true;
  };
  // A failure to start the music ends the run inside Start, through Fail.
  if (!Show.Start()) {
    // The show ended by itself before its first tick, as it does after a
    // display message: that is the show's own way to end, exit code 0.
    for (const std::string& m : Show.Host.Messages) std::fprintf(stderr, "%s\n", m.c_str());
    if (Video) Fail("the show ended before its first tick; no video written");
    RemoveEmptyPngFolders();
    return 0;
  }
  CheckTrace();
  // The music started with the show, at the clock's start.
  if (!Audio.Begin(O.WavPath, O.ClockStart, error)) Fail(error);
  if (Video) {
    if (!O.Frames && ShowTicksLeft(*Show.Form) == 0)
      Fail("--video needs --frames here: under -loop or -scene0 the show never ends");
    const TSurface& surface = Show.Form->DXDraw1.Surface;
    if (!Video->Start(surface.Width, surface.Height, surface.Layout, O.Scale, Show.Form->SoundOn, error))
      Fail(error);
    Audio.OnFrames = [&](const int16_t* stereo, size_t frames) { Video->AddAudio(stereo, frames); };
  }
  while (!Show.Ended() && (!O.Frames || Tick < *O.Frames)) {
    ++Tick;
    const uint32_t work = O.FrameMs[std::min<size_t>(Tick - 1, O.FrameMs.size() - 1)];
    const unsigned scene = Show.Form->Scene;
    const double step = Show.Form->TimeStep;
    Decode();
    Show.Tick(work);
    if (PngFailed) Fail("cannot write a picture into " + O.PngDir);
    if (O.Trace) PrintTrace(Tick, scene, step, *Show.Form, HashSurface(Show.Form->DXDraw1.Surface));
    CheckTrace();
    if (Video) {
      if (!Video->EndTick(error)) Fail(error);
      Progress.Update(Tick, ExpectedFrames(O, *Show.Form, Tick), Show.Form->Scene);
    }
  }
  if (std::fflush(stdout) != 0) Fail("cannot write the trace to standard output");
  if (!Audio.Finish(error)) Fail(error);
  if (Video) {
    // The last picture stays up for its 40 ms: its sound is decoded too
    // (after the WAV file is complete, which ends at the last tick's start).
    Decode();
    if (!Video->Finish(error)) Fail(error);
    Progress.End(Tick, Show.Form->Scene, true);
  }
  return 0;
}

}  // namespace

int RunHeadless(const TRunnerOptions& o, const std::string&) {
  TCapture capture(o);
  return capture.Run();
}
