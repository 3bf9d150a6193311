// The show's generator several draws ahead, so that loops taking many draws
// can compute them side by side instead of one after another: the values,
// their order and the seed left behind stay those of RandomBelow.
#pragma once
#include <cstdint>

// The seed k draws on from seed is Mul * seed + Add (mod 2^32).
struct TJump {
  uint32_t Mul, Add;
  constexpr uint32_t From(uint32_t seed) const { return Mul * seed + Add; }
};

constexpr TJump Jump(int k) {
  TJump j{1, 0};
  for (int n = 0; n < k; ++n) j = {j.Mul * 134775813u, j.Add * 134775813u + 1u};
  return j;
}

// RandomBelow(n)'s value for a seed already drawn.
constexpr int32_t Below(uint32_t seed, uint32_t n) { return int32_t((uint64_t(seed) * n) >> 32); }
