// A small fixed generator (xorshift) for tests that draw many cases: the
// same cases on every run and on every target, each test program with a
// seed of its own.
#pragma once
#include <cstdint>

template <uint64_t Seed>
struct TCaseRng {
  uint64_t s = Seed;
  uint32_t Next() {
    s ^= s << 13, s ^= s >> 7, s ^= s << 17;
    return uint32_t(s >> 16);
  }
  int32_t Range(int32_t lo, int32_t hi) { return lo + int32_t(Next() % uint32_t(hi - lo + 1)); }
};
