// What the show needs of its surroundings, besides the display: the
// millisecond counter, the time of day, the message box, the request to
// terminate and the music output. The SDL build and the headless runner
// each supply one.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>

// Why the music could not be started.
enum class TMusicFailure : uint8_t {
  WrongVersion,    // the music component is not the version the show needs
  NoOutput,        // no sound device could be opened
  NoModule,        // no "driftb.mo3" in the current folder
  ModuleNotAFile,  // "driftb.mo3" is there but not a regular file that can be read
                   // (a FIFO, device, socket, folder or link loop, unreadable, over 64 MiB)
  ModuleNotMusic,  // "driftb.mo3" is a file but not a module
};

// The cause in a few words, for a message to the user
// ("no sound device could be opened").
const char* MusicFailureCause(TMusicFailure why);

class TShowHost {
 public:
  virtual ~TShowHost() = default;
  // The wrapping 32-bit millisecond count.
  virtual uint32_t timeGetTime() = 0;
  // Milliseconds since midnight of the current UTC time (the reset's seed).
  virtual uint32_t MillisecondsSinceMidnight() = 0;
  // A modal box with one OK button; returns when it has been closed.
  virtual void ShowMessage(const char* caption, const std::string& text) = 0;
  // Asks the message loop to end once the current handler has finished.
  virtual void Terminate() = 0;
  // The application-wide cursor: hidden over every window of the program.
  virtual void HideCursor() = 0;
  // The window handed to the music library (may be null).
  virtual void* ForegroundWindow() = 0;
  // The output device the music opens: -1 for the default output, 0 for none
  // (decoding only, the headless runner).
  virtual int32_t MusicDevice() = 0;
  // A failure to start the music ends the program at once, before any
  // further frame. The host may say why and clean up first; it never
  // returns. By default the process just ends.
  [[noreturn]] virtual void HaltForMusic(TMusicFailure why) {
    (void)why;
    std::_Exit(0);
  }
};
