/*
 * Renders module bytes to PCM with libopenmpt and writes PCM as a WAV file. RenderModule reads
 * interleaved 16-bit stereo in blocks of 1,024 frames until the player returns none, with
 * dithering off; WriteWav takes such a vector and writes a 44-byte RIFF header, then every sample
 * little-endian.
 */
#include "tools/make_tune/tune/render.h"

#include <cstdio>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>

namespace tune {

std::vector<int16_t> RenderModule(const std::vector<uint8_t>& bytes, uint32_t rate) {
  std::ostringstream log;
  openmpt::module module(bytes, log);
  module.ctl_set_integer("dither", 0);
  // Repeat count 0 plays the song once, so read_interleaved_stereo eventually returns 0 and the
  // loop below ends.
  module.set_repeat_count(0);
  std::vector<int16_t> out;
  int16_t block[2 * 1024];
  for (;;) {
    const size_t got = module.read_interleaved_stereo(int32_t(rate), 1024, block);
    if (got == 0) break;
    out.insert(out.end(), block, block + 2 * got);
  }
  return out;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& stereo, uint32_t rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const uint32_t data = uint32_t(stereo.size() * 2);
  auto u32 = [&](uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint32_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  std::fwrite("RIFF", 1, 4, f), u32(36 + data), std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16), u16(1), u16(2), u32(rate), u32(rate * 4), u16(4), u16(16);
  std::fwrite("data", 1, 4, f), u32(data);
  for (int16_t s : stereo) u16(uint16_t(s));
  const bool ok = !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

}  // namespace tune
