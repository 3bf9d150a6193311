// make_tune: writes the show's tune as an XM module to the path given, or
// (with --wav) decodes a module offline into a WAV file for measuring.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/make_tune/tune/render.h"
#include "tools/make_tune/tune/tune.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--wav") == 0) {
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
      if (tune::WriteWav(argv[3], tune::RenderModule(bytes))) return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "make_tune: %s: %s\n", argv[2], e.what());
      return 1;
    }
    std::fprintf(stderr, "make_tune: cannot write %s\n", argv[3]);
    return 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_tune OUTPUT\n       make_tune --wav MODULE OUTPUT.wav\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = tune::WriteXm(tune::ComposeTune());
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "make_tune: cannot write %s\n", argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "make_tune: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
