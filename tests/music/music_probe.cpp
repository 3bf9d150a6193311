// The music component as the tests need it in a process of its own:
//   music_probe --load FILE
//     loads FILE without an output and prints "error N" (BASS_ErrorGetCode),
//     so that a test can run it as another user;
//   music_probe --seconds S [-- show options]
//     the real form on the headless display with the music on the default
//     output (SDL), started as the show starts it, then S seconds of real
//     time; prints "beats N", the syncs heard meanwhile.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "music/bass.h"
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

int Play(int seconds, const std::vector<std::string>& showArgs) {
  THeadlessShow show(showArgs, 1u);
  show.Host.Device = -1;
  const uint32_t before = BeatSyncCount.load();
  if (!show.Start()) return 1;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  std::printf("beats %u\n", unsigned(BeatSyncCount.load() - before));
  BASS_Free();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareProgramStart();
  std::vector<std::string> showArgs;
  int seconds = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--load" && i + 1 < argc) return Load(argv[i + 1]);
    if (a == "--seconds" && i + 1 < argc) seconds = std::atoi(argv[++i]);
    if (a == "--") {
      showArgs.assign(argv + i + 1, argv + argc);
      break;
    }
  }
  return Play(seconds, showArgs);
}
