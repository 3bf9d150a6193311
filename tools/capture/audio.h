// The runner's sound: the music pulled in step with the virtual clock, and
// the run's audio written as a WAV file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

class TRunnerAudio {
 public:
  static constexpr uint32_t Rate = 44100;
  // The most music that plays between two ticks. Only --frame-ms makes a
  // tick longer; of a longer one the rest is skipped, not decoded, and the
  // music takes up where it stood: a frame of 2^32 - 1 ms would otherwise
  // decode seven weeks of music (hours of work) that no frame hears. A
  // minute holds many beats of any tune, so the frame after such a tick
  // still sees the beat.
  static constexpr uint32_t MaxMsBetweenTicks = 60'000;
  // The most sound a WAV file can describe: its sizes are 32-bit.
  static constexpr uint64_t MaxWavDataBytes = 0xFFFFFFFFull - 36;

  ~TRunnerAudio();
  // Opens the WAV file when a path is given. origin is the virtual time at
  // which the music starts. False (with error set) when the file cannot be
  // created.
  bool Begin(const std::string& wavPath, uint32_t origin, std::string& error);
  // Decodes the music up to virtual time now (44.1 frames per millisecond,
  // counted exactly), which delivers the beats that fall before it; of more
  // than MaxMsBetweenTicks since the last call, only that much. With soundOn
  // false nothing reaches the music component: the span is silence. False
  // (with error set) when the WAV file would grow past what it can describe.
  bool DecodeUntil(uint32_t now, bool soundOn, std::string& error);
  bool DecodeUntil(uint32_t now, bool soundOn) {
    std::string ignored;
    return DecodeUntil(now, soundOn, ignored);
  }
  // Completes the WAV file; false when writing failed.
  bool Finish(std::string& error);
  // Closes an unfinished WAV file and deletes it, when it is a regular file
  // (a device or FIFO it was written to stays).
  void Abandon();

  // Given every decoded block as well (the video's sound), also after Finish.
  std::function<void(const int16_t* stereo, size_t frames)> OnFrames;

 private:
  void Write(const int16_t* stereo, size_t frames);

  std::FILE* Wav = nullptr;
  std::string WavFile;  // the regular file behind the WAV path, or ""
  bool WriteFailed = false;
  uint32_t Last = 0;
  uint64_t ElapsedMs = 0;
  uint64_t Frames = 0;
  static constexpr size_t BlockFrames = 4096;
  int16_t Block[BlockFrames * 2] = {};
};
