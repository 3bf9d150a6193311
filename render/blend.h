// Blending colours and images into the frame surface.
#pragma once
#include <cstdint>

#include "render/imagelist.h"
#include "render/surface.h"
#include "render/types.h"

// Brighten or darken a rectangle by an RGB colour, per channel with saturation.
void AddToRect(TSurface& frame, TRect R, TColor rgb);
void SubtractFromRect(TSurface& frame, TRect R, TColor rgb);

// What AddToRect or SubtractFromRect does to every pixel it touches, for one
// colour in one layout: a step for each narrow channel. A colour whose low
// 24 bits are zero keeps the pixels as they are (the operations skip it);
// any other colour rewrites them, clearing bit 15 in 5-5-5.
struct TTone {
  enum class TKind : uint8_t { Keep, Add, Subtract };
  TKind Kind = TKind::Keep;
  TPixelLayout Layout = TPixelLayout::Layout565;
  uint8_t R = 0, G = 0, B = 0;
};
TTone AddTone(TPixelLayout layout, TColor rgb);
TTone SubtractTone(TPixelLayout layout, TColor rgb);

inline bool SameTone(const TTone& a, const TTone& b) {
  return a.Kind == b.Kind && a.Layout == b.Layout && a.R == b.R && a.G == b.G && a.B == b.B;
}

// The one tone that does first and then second, where there is one: a Keep
// with any tone, or two subtractions in one layout (each channel stops at
// zero either way, so their steps add, up to the channel's top). False
// otherwise, both left to be applied in turn.
bool CombineTones(const TTone& first, const TTone& second, TTone& both);

// dst[i] becomes src[i] with the tone applied, for i from 0 to n - 1. dst may
// be src itself; otherwise the two runs must not overlap. This lets a pass
// that moves pixels tone them on the way instead of in a pass of its own.
void ToneRow(uint16_t* dst, const uint16_t* src, int32_t n, const TTone& tone);

// The tone over a rectangle clipped to the frame: AddToRect(frame, R, rgb) is
// ToneRect(frame, R, AddTone(frame.Layout, rgb)), and likewise for subtracting.
void ToneRect(TSurface& frame, TRect R, const TTone& tone);

// The whole image at its own size with its top-left corner at (x, y), colour
// keyed when the image is Transparent. Nothing happens before the images exist.
void DrawImage(TSurface& frame, const TDXImageList& list, int index, int32_t x, int32_t y);

// The image stretched into D and added with strength alpha (low 8 bits).
void DrawImageAdd(TSurface& frame, const TDXImageList& list, int index, TRect D, int32_t pattern,
                  int32_t alpha);

// An image sampled once for many DrawImageAdd calls whose rectangles share
// one size: the image pixel that each destination pixel of an unclipped
// rectangle reads. Clipping a rectangle only cuts columns and rows off this
// grid, so every such draw can read from it instead of stepping through the
// image again. A sample is good while the image list stays as it was, within
// one frame; images too large to sample are drawn through DrawImageAdd.
// Sampled for one strength (alpha, low 8 bits, given to SampleImageAdd), it
// also holds what each of its pixels adds to the frame's channels at that
// strength, so that draws 8 pixels wide at it need no arithmetic on the
// image's pixels.
struct TSampledImage {
  static constexpr int32_t MaxPixels = 1024;
  const TDXImageList* List = nullptr;
  int Index = 0;
  int32_t Width = 0, Height = 0;  // of the destination rectangles
  bool Drawable = false;          // the image was there to draw
  bool Sampled = false;           // Pixels holds the Width x Height grid, rows top to bottom
  bool Transparent = false;
  uint16_t Key = 0;
  uint16_t Pixels[MaxPixels];
  // The strength the steps are for, -1 for none; the steps of the channels
  // in their places (red and blue together, green apart), and all ones
  // where the colour key leaves the frame's pixel as it is.
  int32_t StepsAlpha = -1;
  TPixelLayout StepsLayout = TPixelLayout::Layout565;  // the frame's, whose channels they are in
  uint16_t RedBlueSteps[MaxPixels], GreenSteps[MaxPixels], Keep[MaxPixels];
};
void SampleImageAdd(TSampledImage& out, const TSurface& frame, const TDXImageList& list, int index, int32_t w,
                    int32_t h, int32_t alpha = -1);

// DrawImageAdd(frame, list, index, SizedRect(x, y, w, h), 0, alpha) for the
// image and size that were sampled.
void DrawSampledAdd(TSurface& frame, const TSampledImage& image, int32_t x, int32_t y, int32_t alpha);

// The vector instructions the blends use: AVX2 (16 pixels at a time) where
// the processor has it, SSE2 (8 pixels, part of every x86-64) otherwise, or
// plain code a pixel at a time where neither is built (as for WebAssembly
// without SIMD). All give the same pixels. Tests and benchmarks may hold the
// blends to a narrower set; the call returns the set in use from then on.
// The canvas's glyphs follow the same choice (they use SSE2 at most).
enum class TVectorWidth : uint8_t { Plain, Sse2, Avx2 };
TVectorWidth LimitVectorWidth(TVectorWidth widest);
TVectorWidth VectorWidthInUse();
