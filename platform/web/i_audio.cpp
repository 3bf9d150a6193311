// The music's output in the browser. The page's main thread renders the
// music ahead, a block at a time, and posts each block to an AudioWorklet,
// which plays them in order and reports how many frames it has played. Those
// reports drive everything else: the syncs whose rows have been heard run,
// and the queue is topped up. No thread and no shared memory are needed, so
// the page needs no cross-origin isolation.
#include <emscripten.h>

#include <algorithm>

#include "platform/web/i_web.h"

EM_JS(int, PageAudioOpen, (uint32_t rate, uint32_t opening), { return DriftPage.audio.open(rate, opening) ? 1 : 0; });
EM_JS(void, PageAudioStart, (uint32_t opening), { DriftPage.audio.start(opening); });
EM_JS(void, PageAudioClose, (uint32_t opening), { DriftPage.audio.close(opening); });
EM_JS(void, PageAudioPush, (uint32_t opening, const float* left, const float* right, uint32_t frames), {
  DriftPage.audio.push(opening, HEAPF32.slice(left >> 2, (left >> 2) + frames),
                       HEAPF32.slice(right >> 2, (right >> 2) + frames));
});

namespace {

constexpr size_t BlockFrames = 2048;
// About 370 ms at 44.1 kHz: enough to ride over a busy main thread; the
// syncs wait for the frames to be played, so this adds no delay to the beat.
constexpr uint64_t AheadFrames = 16384;

class TWebAudioOutput;
TWebAudioOutput* Current = nullptr;  // the open output, if any
uint32_t Openings = 0;

class TWebAudioOutput final : public IAudioOutput {
 public:
  TWebAudioOutput() { Current = this; }
  ~TWebAudioOutput() override {
    Close();
    if (Current == this) Current = nullptr;
  }

  bool Open(uint32_t rate, TAudioPull pull, void* context) override {
    Opening = ++Openings;
    if (!PageAudioOpen(rate, Opening)) return false;
    Pull = pull;
    Context = context;
    IsOpen = true;
    return true;
  }

  void Start() override {
    if (!IsOpen || Started) return;
    Started = true;
    PageAudioStart(Opening);
  }

  void Close() override {
    if (IsOpen) PageAudioClose(Opening);
    IsOpen = Started = false;
  }

  uint64_t PlayedFrames() override { return Played; }

  void Heard(uint32_t opening, double frames) {
    if (opening != Opening || !(frames >= 0)) return;
    Played = std::max(Played, std::min(uint64_t(frames), Pulled));
  }

  // Renders blocks until the worklet holds AheadFrames it has not played.
  void TopUp() {
    while (Started && Pulled - Played < AheadFrames) {
      Pull(Stereo, BlockFrames, Context);
      for (size_t i = 0; i < BlockFrames; ++i) {
        Left[i] = float(Stereo[2 * i]) / 32768.0f;
        Right[i] = float(Stereo[2 * i + 1]) / 32768.0f;
      }
      PageAudioPush(Opening, Left, Right, BlockFrames);
      Pulled += BlockFrames;
    }
  }

 private:
  uint32_t Opening = 0;
  bool IsOpen = false;
  bool Started = false;
  TAudioPull Pull = nullptr;
  void* Context = nullptr;
  uint64_t Pulled = 0;
  uint64_t Played = 0;
  int16_t Stereo[BlockFrames * 2] = {};
  float Left[BlockFrames] = {};
  float Right[BlockFrames] = {};
};

std::unique_ptr<IAudioOutput> CreateWebAudioOutput() { return std::make_unique<TWebAudioOutput>(); }

}  // namespace

void InstallWebAudioOutput() { RegisterSystemAudioOutput(&CreateWebAudioOutput); }

void WebAudioPlayed(uint32_t opening, double frames) {
  if (Current == nullptr) return;
  Current->Heard(opening, frames);
  DeliverHeardSyncs(Current->PlayedFrames());
  if (Current != nullptr) Current->TopUp();
}

void WebAudioTopUp() {
  if (Current != nullptr) Current->TopUp();
}
