// Starts the show's music; any failure ends the program at once, through the
// host, which knows how its platform ends a program.
#include "app/form.h"
#include "music/bass.h"
#include "music/beat.h"

namespace {

// Why the module did not load, by the music component's error code.
TMusicFailure ModuleFailure(int32_t error) {
  switch (error) {
    case BASS_ERROR_FILEFORM: return TMusicFailure::ModuleNotMusic;
    case BASS_ERROR_NOTFILE:
    case BASS_ERROR_MEM: return TMusicFailure::ModuleNotAFile;
    default: return TMusicFailure::NoModule;
  }
}

}  // namespace

const char* MusicFailureCause(TMusicFailure why) {
  switch (why) {
    case TMusicFailure::WrongVersion: return "the music player is not the version this show was made for";
    case TMusicFailure::NoOutput: return "no sound device could be opened";
    case TMusicFailure::NoModule: return "no music module driftb.mo3 in the current folder";
    case TMusicFailure::ModuleNotAFile:
      return "driftb.mo3 in the current folder is not a readable regular file of at most 64 MiB";
    case TMusicFailure::ModuleNotMusic: return "driftb.mo3 in the current folder is not a music module";
  }
  return "the music could not be started";
}

void TForm1::StartMusic() {
  if (BASS_GetVersion() != 0x00080000u) HostRef.HaltForMusic(TMusicFailure::WrongVersion);
  if (!BASS_Init(HostRef.MusicDevice(), 44100, 0, HostRef.ForegroundWindow()))
    HostRef.HaltForMusic(TMusicFailure::NoOutput);
  MusicHandle = BASS_MusicLoad(false, "driftb.mo3", 0, 0, 5);
  if (MusicHandle == 0) HostRef.HaltForMusic(ModuleFailure(BASS_ErrorGetCode()));
  BASS_ChannelSetSync(MusicHandle, 1, 0x00370009, BeatSync, nullptr);
  BASS_Start();
  BASS_MusicPlayEx(MusicHandle, 0, -1, -1);
}
