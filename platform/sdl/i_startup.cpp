#include "platform/sdl/i_startup.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/form.h"
#include "music/bass.h"
#include "platform/sdl/i_quiet_libs.h"
#include "platform/sdl/i_video.h"

namespace {

// SDL turns SIGINT and SIGTERM into a request to quit, which ends the show
// through its message loop. A hang-up asks for the same, by sending SIGTERM.
void TerminateOnHangUp(int) { ::kill(::getpid(), SIGTERM); }

void TreatHangUpAsTerminate() {
  struct sigaction now {};
  // Left alone when ignored (nohup) or already handled.
  if (::sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return;
  struct sigaction hangUp {};
  hangUp.sa_handler = TerminateOnHangUp;
  sigemptyset(&hangUp.sa_mask);
  ::sigaction(SIGHUP, &hangUp, nullptr);
}

// The ways the show ends by itself free the music; closing the window and
// the signals end the message loop without it, and SDL_Quit closes only the
// device. This stops the rest: the sync thread is joined.
void FreeMusicAtExit() { BASS_Free(); }

}  // namespace

void PrepareProgramStart() {
  ApplyLibrarySettings(ChooseLibrarySettings(ReadSurroundings()));
  TreatHangUpAsTerminate();
  std::atexit(FreeMusicAtExit);
}

void HaltShowForMusic(TMusicFailure why, TSdlDisplay& display) {
  std::fprintf(stderr, "%s: %s; -nosound plays without music\n", ApplicationTitle, MusicFailureCause(why));
  BASS_Free();
  display.Close();
  SDL_Quit();
  std::exit(1);
}
