// FNV-1a, 64 bits, with the published constants: the hash of the runner's
// trace and of pictures compared in tests, so that any other FNV-1a tool
// gives the same number for the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/surface.h"

constexpr uint64_t Fnv1a64Basis = 0xcbf29ce484222325ull;  // 14695981039346656037
constexpr uint64_t Fnv1a64Prime = 0x100000001b3ull;       // 1099511628211

// One byte more into the running hash h.
constexpr uint64_t Fnv1a64Step(uint64_t h, uint8_t byte) { return (h ^ byte) * Fnv1a64Prime; }

// The hash of n bytes, continuing from h (the basis for a fresh hash).
constexpr uint64_t Fnv1a64(const uint8_t* data, size_t n, uint64_t h = Fnv1a64Basis) {
  for (size_t i = 0; i < n; ++i) h = Fnv1a64Step(h, data[i]);
  return h;
}

// One 16-bit pixel more, as its two little-endian bytes.
constexpr uint64_t Fnv1a64Pixel(uint64_t h, uint16_t pixel) {
  return Fnv1a64Step(Fnv1a64Step(h, uint8_t(pixel & 0xFF)), uint8_t(pixel >> 8));
}

// The hash of a surface's pixels as little-endian 16-bit words, rows top to
// bottom, without the row padding.
uint64_t HashSurface(const TSurface& surface);
