// The four-way push away from a seam near the middle of the frame, shared by
// scenes 5 and 7 and the hidden scene: four opaque copies of the frame onto
// itself, each on the result of the one before.
#pragma once
#include <cstdint>

#include "render/surface.h"
#include "render/types.h"

// The rows above the seam move up by 2 and the left half left by 2; the
// lower part lands at row 195 from `down` rows higher, the right part at
// column 258 from `right` columns further left. The source rectangles of the
// second and fourth copies reach past the surface on purpose: the copy clips
// source and destination together.
inline void SmearFromSeam(TSurface& frame, int32_t down, int32_t right) {
  CopySurfaceRect(&frame, 0, 0, SizedRect(0, 2, 512, 192), &frame, false);
  CopySurfaceRect(&frame, 0, 195, SizedRect(0, 195 - down, 512, 384), &frame, false);
  CopySurfaceRect(&frame, 0, 0, SizedRect(2, 0, 256, 384), &frame, false);
  CopySurfaceRect(&frame, 258, 0, SizedRect(258 - right, 0, 512, 384), &frame, false);
}

// Scenes 5 and 7: the lower part down by 2, the right part right by 1. Rows
// 192 to 194 and columns 256 and 257 are left in place: the seam the picture
// streams away from.
inline void SmearOutward(TSurface& frame) { SmearFromSeam(frame, 2, 1); }
