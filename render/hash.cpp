/*
 * Walks rows through Row(y) and stops at Width, so two surfaces with different Pitch give the same
 * hash.
 */
#include "render/hash.h"

uint64_t HashSurface(const TSurface& surface) {
  uint64_t h = Fnv1a64Basis;
  for (int32_t y = 0; y < surface.Height; ++y) {
    const uint16_t* row = surface.Row(y);
    for (int32_t x = 0; x < surface.Width; ++x) h = Fnv1a64Pixel(h, row[x]);
  }
  return h;
}
