// Starts the show's music; any failure ends the program at once, through the
// host, which knows how its platform ends a program.
#include "app/form.h"
#include "music/bass.h"
#include "music/beat.h"

void TForm1::StartMusic() {
  if (BASS_GetVersion() != 0x00080000u) HostRef.HaltForMusic(TMusicFailure::WrongVersion);
  if (!BASS_Init(HostRef.MusicDevice(), 44100, 0, HostRef.ForegroundWindow()))
    HostRef.HaltForMusic(TMusicFailure::NoOutput);
  MusicHandle = BASS_MusicLoad(false, "driftb.mo3", 0, 0, 5);
  if (MusicHandle == 0) HostRef.HaltForMusic(TMusicFailure::NoModule);
  BASS_ChannelSetSync(MusicHandle, 1, 0x00370009, BeatSync, nullptr);
  BASS_Start();
  BASS_MusicPlayEx(MusicHandle, 0, -1, -1);
}
