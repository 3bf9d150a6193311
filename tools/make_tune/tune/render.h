// A module decoded offline by libopenmpt, as the music component's output
// would carry it: 44,100 Hz, interleaved 16-bit stereo, no dither, played
// once to its end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tune {

std::vector<int16_t> RenderModule(const std::vector<uint8_t>& bytes, uint32_t rate = 44100);

// A 16-bit stereo WAV file of the samples; false when it cannot be written.
bool WriteWav(const std::string& path, const std::vector<int16_t>& stereo, uint32_t rate = 44100);

}  // namespace tune
