// The four-way push away from a seam near the middle of the frame, shared by
// scenes 5 and 7 and the hidden scene: four opaque copies of the frame onto
// itself, each on the result of the one before.
#pragma once
#include <cstdint>

#include "render/blend.h"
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

// The smear and the blends around it in one pass over the frame: every pixel
// is read once and written once, instead of once per copy and once per blend.
// Each gives the same pixels as the separate operations named beside it.

// Scene 5: SmearOutward, then the tone over the whole surface (its flash or
// its fade, AddToRect or SubtractFromRect of SizedRect(0, 0, 512, 384)).
void SmearOutwardToned(TSurface& frame, const TTone& after);

// Scene 7: SubtractFromRect of the 5 x 5 grid of 100 x 100 squares
// (squares[j][k] at (100k, 100j); Keep for a square left out), SmearOutward,
// then the fade over the whole surface (Keep when there is none).
void DarkenSmearAndFade(TSurface& frame, const TTone (&squares)[5][5], const TTone& fade);

// The hidden scene: its smear (down by 3, right by 2), then the band added.
void SmearHiddenWithBand(TSurface& frame, TRect band, const TTone& tone);
