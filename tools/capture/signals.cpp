#include "tools/capture/signals.h"

#include <signal.h>

namespace {

volatile sig_atomic_t Received = 0;

void Note(int signal) {
  if (Received == 0) Received = signal;
}

}  // namespace

void CatchStopSignals() {
  // Without SA_RESTART: a write or wait blocked when the signal comes
  // returns at once, and the run stops instead of waiting on.
  // A signal ignored from the start stays ignored: under nohup a closed
  // terminal must not stop the capture, nor Ctrl-C one started in the
  // background by a shell without job control.
  struct sigaction sa {};
  sa.sa_handler = Note;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &sa, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
}

int StopSignal() { return Received; }

std::string StopMessage() {
  switch (Received) {
    case SIGINT: return "stopped by SIGINT";
    case SIGTERM: return "stopped by SIGTERM";
    case SIGHUP: return "stopped by SIGHUP";
    default: return "stopped by signal " + std::to_string(int(Received));
  }
}
