// The music component as the tests need it in a process of its own:
//   music_probe --load FILE
//     loads FILE without an output and prints "error N" (BASS_ErrorGetCode),
//     so that a test can run it as another user;
//   music_probe --beats N [-- show options]
//     the real form on the headless display with the music on the default
//     output (SDL), started as the show starts it, until the show's beat
//     sync has fired N times (20 s at most); prints "beats N" and the output
//     frames of those beats, "frames F1 F2 ...".
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "music/bass.h"
#include "music/bass_seams.h"
#include "music/beat.h"
#include "platform/headless/headless_show.h"
#include "platform/sdl/i_startup.h"

namespace {

int Load(const char* file) {
  BASS_Init(0, 44100, 0, nullptr);
  const HMUSIC music = BASS_MusicLoad(false, file, 0, 0, 5);
  std::printf("error %d\n", music != 0 ? 0 : int(BASS_ErrorGetCode()));
  BASS_Free();
  return 0;
}

constexpr int MostFrames = 16;
uint64_t BeatFrames[MostFrames];
std::atomic<int> FramesNoted{0};

// A second sync on the show's row: notes the output frame of each beat.
void NoteBeatFrame(uint32_t, uint32_t, uint32_t, void*) {
  const int n = FramesNoted.load();
  if (n < MostFrames) BeatFrames[n] = CurrentSyncFrame();
  FramesNoted = n + 1;
}

int Play(uint32_t beats, const std::vector<std::string>& showArgs) {
  THeadlessShow show(showArgs, 1u);
  show.Host.Device = -1;
  const uint32_t before = BeatSyncCount.load();
  if (!show.Start()) return 1;
  BASS_ChannelSetSync(show.Form->MusicHandle, 1, 0x00370009, NoteBeatFrame, nullptr);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (BeatSyncCount.load() - before < beats && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  BASS_Free();
  std::printf("beats %u\nframes", unsigned(BeatSyncCount.load() - before));
  for (int i = 0; i < std::min(FramesNoted.load(), MostFrames); ++i) std::printf(" %llu", (unsigned long long)BeatFrames[i]);
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareProgramStart();
  std::vector<std::string> showArgs;
  uint32_t beats = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--load" && i + 1 < argc) return Load(argv[i + 1]);
    if (a == "--beats" && i + 1 < argc) beats = uint32_t(std::atoi(argv[++i]));
    if (a == "--") {
      showArgs.assign(argv + i + 1, argv + argc);
      break;
    }
  }
  return Play(beats, showArgs);
}
