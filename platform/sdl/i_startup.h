// What the SDL build does before SDL starts anything, and how it ends when
// the music cannot be started.
#pragma once
#include "app/host.h"

class TSdlDisplay;

// Program start, before SDL and before any thread: the library settings
// that keep files and processes away (platform/sdl/i_quiet_libs.h), a
// hang-up (SIGHUP, a closed terminal) ending the show as SIGINT and SIGTERM
// do, and the music stopped at exit, its threads joined, whichever way the
// program ends.
void PrepareProgramStart();

// One line on stderr naming the cause and the way out, the music and the
// display closed, then exit code 1.
[[noreturn]] void HaltShowForMusic(TMusicFailure why, TSdlDisplay& display);
