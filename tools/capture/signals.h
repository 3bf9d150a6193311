// The signals that stop a capture: SIGINT (Ctrl-C), SIGTERM and SIGHUP (a
// closed terminal or SSH session) are noted, not obeyed at once, so that
// the run ends at the next tick through the same clean-up as any failure.
// Signals ignored when the runner starts (nohup) stay ignored.
// SIGPIPE is ignored: a pipe whose reader has gone (ffmpeg, or the reader
// of the trace) fails the write instead of killing the runner half-way.
#pragma once
#include <string>

void CatchStopSignals();
// The stop signal received so far, or 0.
int StopSignal();
// "stopped by SIGTERM", for the error line.
std::string StopMessage();
