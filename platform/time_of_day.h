// The real time of day, which seeds the show's resets on every platform.
#pragma once
#include <chrono>
#include <cstdint>

// Milliseconds since midnight of the current UTC time.
inline uint32_t UtcMillisecondsSinceMidnight() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
  const int64_t day = 86'400'000;
  return uint32_t(((ms % day) + day) % day);
}
