// Blending colours and images into the frame surface.
//
// Every blend is defined per channel on values widened to 8 bits (a 5-bit
// channel c counts as c << 3, a 6-bit one as c << 2) and narrowed back by
// truncation. Worked through, each rule becomes a saturating operation on the
// narrow channel itself:
//   add colour k:       min(c + (k >> 3), 31)        (k >> 2, 63 for 6 bits)
//   subtract colour k:  max(c - ceil(k / 8), 0)      (ceil(k / 4) for 6 bits)
//   add image s at a:   min(d + floor(s * a / 256), 31 or 63)
// where s and d are the narrow source and destination channels. The plain
// code below does these a pixel at a time; blend_lanes.inc does them on a
// vector of pixels, compiled here for SSE2 (8 pixels, part of every x86-64)
// and, where the compiler can build it for one function at a time, for AVX2
// (16 pixels), used when the processor says it has it. All give the same
// pixels; the tests hold each to the plain rules.
#include "render/blend.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The AVX2 copy of the kernels needs GCC's per-function target on x86-64.
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define DM_BLEND_AVX2 1
#include <immintrin.h>
#else
#define DM_BLEND_AVX2 0
#endif

namespace {

// Where the channels of a layout lie in the 16-bit pixel.
struct TChannels {
  int RedShift, RedBits, GreenShift, GreenBits, BlueShift, BlueBits;
};

constexpr TChannels ChannelsOf(TPixelLayout layout) {
  return layout == TPixelLayout::Layout565 ? TChannels{11, 5, 5, 6, 0, 5} : TChannels{10, 5, 5, 5, 0, 5};
}

// The masks of the channels in place: red and blue each lie within one byte.
template <TPixelLayout L>
struct TChannelMasks {
  static constexpr TChannels Ch = ChannelsOf(L);
  static constexpr uint32_t Red = ((1u << Ch.RedBits) - 1) << Ch.RedShift;
  static constexpr uint32_t Green = ((1u << Ch.GreenBits) - 1) << Ch.GreenShift;
  static constexpr uint32_t Blue = ((1u << Ch.BlueBits) - 1) << Ch.BlueShift;
  static constexpr uint32_t RedBlue = Red | Blue;
  static constexpr uint32_t All = Red | Green | Blue;
};

// The colour turned into per-channel steps on the narrow channels.
struct TSteps {
  uint32_t R, G, B;
};

TSteps AddSteps(const TChannels& ch, TColor rgb) {
  const uint32_t kr = rgb & 0xFF, kg = (rgb >> 8) & 0xFF, kb = (rgb >> 16) & 0xFF;
  return TSteps{kr >> (8 - ch.RedBits), kg >> (8 - ch.GreenBits), kb >> (8 - ch.BlueBits)};
}

// ceil(k / 2^(8 - bits)), at most the channel's largest value (a step of 32
// on a 5-bit channel clears it exactly as 31 does).
uint32_t SubtractStep(uint32_t k, int bits) {
  const int drop = 8 - bits;
  const uint32_t step = (k + (1u << drop) - 1) >> drop;
  return std::min(step, (1u << bits) - 1);
}

TSteps SubtractSteps(const TChannels& ch, TColor rgb) {
  const uint32_t kr = rgb & 0xFF, kg = (rgb >> 8) & 0xFF, kb = (rgb >> 16) & 0xFF;
  return TSteps{SubtractStep(kr, ch.RedBits), SubtractStep(kg, ch.GreenBits), SubtractStep(kb, ch.BlueBits)};
}

// The factor a channel's product takes in the vector kernels: a shifted to
// meet the channel.
[[maybe_unused]] constexpr uint32_t AlphaFactor(int chShift, uint32_t a) {
  return chShift <= 8 ? a << (8 - chShift) : a << (chShift - 8);
}

// The rectangle cut to the surface; false when nothing is left.
bool ClipToSurface(const TSurface& s, TRect& r) {
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  r.Right = std::min(r.Right, s.Width);
  r.Bottom = std::min(r.Bottom, s.Height);
  return r.Left < r.Right && r.Top < r.Bottom;
}

// ---- one pixel at a time: the rules in narrow-channel form ----

inline uint32_t Field(uint32_t p, int shift, int bits) { return (p >> shift) & ((1u << bits) - 1); }

inline uint16_t AddPixel(uint16_t p, const TChannels& ch, const TSteps& k) {
  const uint32_t r = std::min(Field(p, ch.RedShift, ch.RedBits) + k.R, (1u << ch.RedBits) - 1);
  const uint32_t g = std::min(Field(p, ch.GreenShift, ch.GreenBits) + k.G, (1u << ch.GreenBits) - 1);
  const uint32_t b = std::min(Field(p, ch.BlueShift, ch.BlueBits) + k.B, (1u << ch.BlueBits) - 1);
  return uint16_t((r << ch.RedShift) | (g << ch.GreenShift) | (b << ch.BlueShift));
}

inline uint16_t SubtractPixel(uint16_t p, const TChannels& ch, const TSteps& k) {
  const uint32_t r = Field(p, ch.RedShift, ch.RedBits), g = Field(p, ch.GreenShift, ch.GreenBits),
                 b = Field(p, ch.BlueShift, ch.BlueBits);
  return uint16_t(((r > k.R ? r - k.R : 0) << ch.RedShift) | ((g > k.G ? g - k.G : 0) << ch.GreenShift) |
                  ((b > k.B ? b - k.B : 0) << ch.BlueShift));
}

inline uint16_t AddImagePixel(uint16_t d, uint16_t s, const TChannels& ch, uint32_t a) {
  auto one = [&](int shift, int bits) {
    const uint32_t t = (Field(s, shift, bits) * a) >> 8;
    return std::min(Field(d, shift, bits) + t, (1u << bits) - 1) << shift;
  };
  return uint16_t(one(ch.RedShift, ch.RedBits) | one(ch.GreenShift, ch.GreenBits) | one(ch.BlueShift, ch.BlueBits));
}

template <TPixelLayout L, bool Add>
void PlainToneRun(uint16_t* dst, const uint16_t* src, int32_t n, const TSteps& k) {
  constexpr TChannels ch = ChannelsOf(L);
  for (int32_t i = 0; i < n; ++i) dst[i] = Add ? AddPixel(src[i], ch, k) : SubtractPixel(src[i], ch, k);
}

template <TPixelLayout L, bool Keyed>
void PlainAddImageRect(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t n,
                       int32_t rows, uint32_t a, uint16_t key) {
  constexpr TChannels ch = ChannelsOf(L);
  for (int32_t j = 0; j < rows; ++j) {
    uint16_t* d = reinterpret_cast<uint16_t*>(dst + intptr_t(j) * dstPitch);
    const uint16_t* s = reinterpret_cast<const uint16_t*>(src + intptr_t(j) * srcPitch);
    for (int32_t i = 0; i < n; ++i)
      if (!Keyed || s[i] != key) d[i] = AddImagePixel(d[i], s[i], ch, a);
  }
}

// ---- a vector of pixels at a time ----

#if defined(__SSE2__)
namespace lanes128 {

struct TVec {
  using V = __m128i;
  static constexpr int32_t Lanes = 8;
  static V Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  // Four pixels from each of two places, a in the low half.
  static V LoadHalves(const uint16_t* a, const uint16_t* b) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
  }
  static void StoreHalves(uint16_t* a, uint16_t* b, V v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(a), v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b), _mm_unpackhi_epi64(v, v));
  }
  static V Set16(uint32_t v) { return _mm_set1_epi16(int16_t(uint16_t(v))); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }  // ~a & b
  static V Or(V a, V b) { return _mm_or_si128(a, b); }
  static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
  static V SubsU8(V a, V b) { return _mm_subs_epu8(a, b); }
  static V SubsU16(V a, V b) { return _mm_subs_epu16(a, b); }
  static V MulHiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
  static V MulLo16(V a, V b) { return _mm_mullo_epi16(a, b); }
  static V CmpEq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
  template <int N>
  static V ShiftLeft16(V a) { return _mm_slli_epi16(a, N); }
  template <int N>
  static V ShiftRight16(V a) { return _mm_srli_epi16(a, N); }
};

#include "render/blend_lanes.inc"

}  // namespace lanes128
#endif

#if DM_BLEND_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")
namespace lanes256 {

struct TVec {
  using V = __m256i;
  static constexpr int32_t Lanes = 16;
  static V Load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  // Eight pixels from each of two places, a in the low half.
  static V LoadHalves(const uint16_t* a, const uint16_t* b) {
    return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(b), reinterpret_cast<const __m128i*>(a));
  }
  static void StoreHalves(uint16_t* a, uint16_t* b, V v) {
    _mm256_storeu2_m128i(reinterpret_cast<__m128i*>(b), reinterpret_cast<__m128i*>(a), v);
  }
  static V Set16(uint32_t v) { return _mm256_set1_epi16(int16_t(uint16_t(v))); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }  // ~a & b
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
  static V SubsU8(V a, V b) { return _mm256_subs_epu8(a, b); }
  static V SubsU16(V a, V b) { return _mm256_subs_epu16(a, b); }
  static V MulHiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  static V MulLo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  static V CmpEq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
  template <int N>
  static V ShiftLeft16(V a) { return _mm256_slli_epi16(a, N); }
  template <int N>
  static V ShiftRight16(V a) { return _mm256_srli_epi16(a, N); }
};

#include "render/blend_lanes.inc"

}  // namespace lanes256
#pragma GCC pop_options
#endif

// ---- which of them runs ----

TVectorWidth WidestBuilt() {
#if DM_BLEND_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return TVectorWidth::Avx2;
#endif
#if defined(__SSE2__)
  return TVectorWidth::Sse2;
#else
  return TVectorWidth::Plain;
#endif
}

const TVectorWidth Widest = WidestBuilt();
TVectorWidth Width = Widest;

// A run of n pixels goes to the widest kernel it fills at least once.
template <TPixelLayout L, bool Add>
void ToneRunOf(uint16_t* dst, const uint16_t* src, int32_t n, const TSteps& k) {
#if DM_BLEND_AVX2
  if (Width == TVectorWidth::Avx2 && n >= lanes256::TVec::Lanes) return lanes256::ToneRun<L, Add>(dst, src, n, k);
#endif
#if defined(__SSE2__)
  if (Width != TVectorWidth::Plain) return lanes128::ToneRun<L, Add>(dst, src, n, k);
#endif
  PlainToneRun<L, Add>(dst, src, n, k);
}

// Runs exactly half a vector wide go two rows to a vector.
template <TPixelLayout L, bool Keyed>
void AddImageRectOf(uint8_t* dst, int32_t dstPitch, const uint8_t* src, int32_t srcPitch, int32_t n, int32_t rows,
                    uint32_t a, uint16_t key) {
#if DM_BLEND_AVX2
  if (Width == TVectorWidth::Avx2 && n >= lanes256::TVec::Lanes)
    return lanes256::AddImageRect<L, Keyed>(dst, dstPitch, src, srcPitch, n, rows, a, key);
  if (Width == TVectorWidth::Avx2 && n == lanes256::TVec::Lanes / 2)
    return lanes256::AddImageHalfRows<L, Keyed>(dst, dstPitch, src, srcPitch, rows, a, key);
#endif
#if defined(__SSE2__)
  if (Width != TVectorWidth::Plain && n == lanes128::TVec::Lanes / 2)
    return lanes128::AddImageHalfRows<L, Keyed>(dst, dstPitch, src, srcPitch, rows, a, key);
  if (Width != TVectorWidth::Plain)
    return lanes128::AddImageRect<L, Keyed>(dst, dstPitch, src, srcPitch, n, rows, a, key);
#endif
  PlainAddImageRect<L, Keyed>(dst, dstPitch, src, srcPitch, n, rows, a, key);
}

using TAddImageRect = void (*)(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t, uint32_t, uint16_t);

TAddImageRect PickAddImageRect(TPixelLayout layout, bool keyed) {
  if (layout == TPixelLayout::Layout565)
    return keyed ? AddImageRectOf<TPixelLayout::Layout565, true> : AddImageRectOf<TPixelLayout::Layout565, false>;
  return keyed ? AddImageRectOf<TPixelLayout::Layout555, true> : AddImageRectOf<TPixelLayout::Layout555, false>;
}

// Rows of 8 pixels of a sampled image added at the strength of its steps, a
// vector at a time; false where no vectors are built or allowed.
template <TPixelLayout L, bool Keeps>
bool AddStepRows8Of(uint8_t* dst, int32_t dstPitch, const TSampledImage& image, int64_t first, int32_t rows) {
  const uint16_t *redBlue = image.RedBlueSteps + first, *green = image.GreenSteps + first, *keep = image.Keep + first;
#if DM_BLEND_AVX2
  if (Width == TVectorWidth::Avx2) {
    lanes256::AddStepRows8<L, Keeps>(dst, dstPitch, redBlue, green, keep, image.Width, rows);
    return true;
  }
#endif
#if defined(__SSE2__)
  if (Width != TVectorWidth::Plain) {
    lanes128::AddStepRows8<L, Keeps>(dst, dstPitch, redBlue, green, keep, image.Width, rows);
    return true;
  }
#endif
  return false;
}

// In the 5-6-5 layout bit 15 is red's, so a zero step keeps a keyed pixel as
// it is; in 5-5-5 the add clears bit 15, and keyed pixels must be kept apart.
bool AddStepRows8(TPixelLayout layout, bool keyed, uint8_t* dst, int32_t dstPitch, const TSampledImage& image,
                  int64_t first, int32_t rows) {
  if (layout == TPixelLayout::Layout565)
    return AddStepRows8Of<TPixelLayout::Layout565, false>(dst, dstPitch, image, first, rows);
  return keyed ? AddStepRows8Of<TPixelLayout::Layout555, true>(dst, dstPitch, image, first, rows)
               : AddStepRows8Of<TPixelLayout::Layout555, false>(dst, dstPitch, image, first, rows);
}

TTone MakeTone(TPixelLayout layout, TColor rgb, TTone::TKind kind) {
  TTone tone;
  tone.Layout = layout;
  if ((rgb & 0xFFFFFF) == 0) return tone;  // a zero colour changes nothing
  const TChannels ch = ChannelsOf(layout);
  const TSteps k = kind == TTone::TKind::Add ? AddSteps(ch, rgb) : SubtractSteps(ch, rgb);
  tone.Kind = kind;
  tone.R = uint8_t(k.R);
  tone.G = uint8_t(k.G);
  tone.B = uint8_t(k.B);
  return tone;
}

const TPictureCollectionItem* DrawableImage(const TSurface& frame, const TDXImageList& list, int index) {
  if (!list.Prepared || index < 0 || index >= ImageCount || !frame.Exists()) return nullptr;
  const TPictureCollectionItem& item = list.Items[size_t(index)];
  return item.Surface.Exists() ? &item : nullptr;
}

// floor(size * 65536 / extent), the 16.16 step through the image per
// destination pixel, for an extent of at least 1.
uint64_t StepThrough(int32_t size, int64_t extent) {
  if (size < 65536 && extent <= int64_t(UINT32_MAX)) return uint32_t(uint32_t(size) << 16) / uint32_t(extent);
  return uint64_t(size) * 65536u / uint64_t(extent);
}

uint8_t* PixelAt(TSurface& s, int32_t x, int32_t y) { return reinterpret_cast<uint8_t*>(s.Row(y) + x); }

}  // namespace

TVectorWidth LimitVectorWidth(TVectorWidth widest) {
  Width = std::min(widest, Widest);
  return Width;
}

TVectorWidth VectorWidthInUse() { return Width; }

TTone AddTone(TPixelLayout layout, TColor rgb) { return MakeTone(layout, rgb, TTone::TKind::Add); }

TTone SubtractTone(TPixelLayout layout, TColor rgb) { return MakeTone(layout, rgb, TTone::TKind::Subtract); }

bool CombineTones(const TTone& first, const TTone& second, TTone& both) {
  if (second.Kind == TTone::TKind::Keep) {
    both = first;
    return true;
  }
  if (first.Kind == TTone::TKind::Keep) {
    both = second;
    return true;
  }
  if (first.Kind != TTone::TKind::Subtract || second.Kind != TTone::TKind::Subtract || first.Layout != second.Layout)
    return false;
  const TChannels ch = ChannelsOf(first.Layout);
  auto sum = [](uint32_t a, uint32_t b, int bits) { return uint8_t(std::min(a + b, (1u << bits) - 1)); };
  both = first;
  both.R = sum(first.R, second.R, ch.RedBits);
  both.G = sum(first.G, second.G, ch.GreenBits);
  both.B = sum(first.B, second.B, ch.BlueBits);
  return true;
}

void ToneRow(uint16_t* dst, const uint16_t* src, int32_t n, const TTone& tone) {
  if (n <= 0) return;
  const TSteps k{tone.R, tone.G, tone.B};
  const bool is565 = tone.Layout == TPixelLayout::Layout565;
  switch (tone.Kind) {
    case TTone::TKind::Keep:
      if (dst != src) std::memcpy(dst, src, size_t(n) * 2);
      return;
    case TTone::TKind::Add:
      if (is565) ToneRunOf<TPixelLayout::Layout565, true>(dst, src, n, k);
      else ToneRunOf<TPixelLayout::Layout555, true>(dst, src, n, k);
      return;
    case TTone::TKind::Subtract:
      if (is565) ToneRunOf<TPixelLayout::Layout565, false>(dst, src, n, k);
      else ToneRunOf<TPixelLayout::Layout555, false>(dst, src, n, k);
      return;
  }
}

void ToneRect(TSurface& frame, TRect R, const TTone& tone) {
  if (tone.Kind == TTone::TKind::Keep) return;
  if (!frame.Exists() || !ClipToSurface(frame, R)) return;
  for (int32_t y = R.Top; y < R.Bottom; ++y) {
    uint16_t* row = frame.Row(y) + R.Left;
    ToneRow(row, row, R.Right - R.Left, tone);
  }
}

void AddToRect(TSurface& frame, TRect R, TColor rgb) { ToneRect(frame, R, AddTone(frame.Layout, rgb)); }

void SubtractFromRect(TSurface& frame, TRect R, TColor rgb) { ToneRect(frame, R, SubtractTone(frame.Layout, rgb)); }

void DrawImage(TSurface& frame, const TDXImageList& list, int index, int32_t x, int32_t y) {
  const TPictureCollectionItem* item = DrawableImage(frame, list, index);
  if (item == nullptr) return;
  CopySurfaceRect(&frame, x, y, TRect{0, 0, item->Surface.Width, item->Surface.Height}, &item->Surface,
                  item->Transparent);
}

void DrawImageAdd(TSurface& frame, const TDXImageList& list, int index, TRect D, int32_t pattern, int32_t alpha) {
  (void)pattern;  // one pattern per image: the whole picture
  const TPictureCollectionItem* item = DrawableImage(frame, list, index);
  if (item == nullptr) return;
  // The visible part of D; nothing when D is empty or off the frame.
  TRect visible = D;
  if (!ClipToSurface(frame, visible)) return;
  const TSurface& image = item->Surface;
  const uint32_t a = uint32_t(alpha) & 0xFF;
  // 16.16 steps through the image per destination pixel.
  const uint64_t sx = StepThrough(image.Width, int64_t(D.Right) - D.Left);
  const uint64_t sy = StepThrough(image.Height, int64_t(D.Bottom) - D.Top);
  // Columns and rows of D cut off at the left and top.
  const int64_t cx = int64_t(visible.Left) - D.Left, cy = int64_t(visible.Top) - D.Top;
  const int32_t n = visible.Right - visible.Left;  // at most the frame's width
  const int32_t rows = visible.Bottom - visible.Top;
  const TAddImageRect add = PickAddImageRect(frame.Layout, item->Transparent);
  const uint16_t key = uint16_t(image.ColorKey);
  uint8_t* to = PixelAt(frame, visible.Left, visible.Top);
  auto sourceRow = [&](int32_t j) { return image.Row(int32_t((sy * uint64_t(cy + j)) >> 16)); };

  if (sx == 65536) {
    // Columns one to one: the image rows are read in place, all at once when
    // the rows are one to one too.
    if (sy == 65536) {
      add(to, frame.Pitch, reinterpret_cast<const uint8_t*>(sourceRow(0) + cx), image.Pitch, n, rows, a, key);
      return;
    }
    for (int32_t j = 0; j < rows; ++j)
      add(to + intptr_t(j) * frame.Pitch, 0, reinterpret_cast<const uint8_t*>(sourceRow(j) + cx), 0, n, 1, a, key);
    return;
  }
  // Source column of each destination column, once per call; each source
  // row is gathered once.
  constexpr int32_t MaxColumns = 4096;
  if (n > MaxColumns) return;  // wider than any frame surface
  uint16_t columns[MaxColumns];
  for (int32_t i = 0; i < n; ++i) columns[i] = uint16_t((sx * uint64_t(cx + i)) >> 16);
  uint16_t gathered[MaxColumns];
  const uint16_t* lastRow = nullptr;
  for (int32_t j = 0; j < rows; ++j) {
    const uint16_t* src = sourceRow(j);
    if (src != lastRow)
      for (int32_t i = 0; i < n; ++i) gathered[i] = src[columns[i]];
    lastRow = src;
    add(to + intptr_t(j) * frame.Pitch, 0, reinterpret_cast<const uint8_t*>(gathered), 0, n, 1, a, key);
  }
}

void SampleImageAdd(TSampledImage& out, const TSurface& frame, const TDXImageList& list, int index, int32_t w,
                    int32_t h, int32_t alpha) {
  out.List = &list;
  out.Index = index;
  out.Width = w;
  out.Height = h;
  out.Sampled = false;
  out.StepsAlpha = -1;
  const TPictureCollectionItem* item = DrawableImage(frame, list, index);
  out.Drawable = item != nullptr;
  if (item == nullptr || w <= 0 || h <= 0 || int64_t(w) * h > TSampledImage::MaxPixels) return;
  const TSurface& image = item->Surface;
  const uint64_t sx = StepThrough(image.Width, w), sy = StepThrough(image.Height, h);
  for (int32_t j = 0; j < h; ++j) {
    const uint16_t* src = image.Row(int32_t((sy * uint64_t(j)) >> 16));
    for (int32_t i = 0; i < w; ++i) out.Pixels[j * w + i] = src[(sx * uint64_t(i)) >> 16];
  }
  out.Transparent = item->Transparent;
  out.Key = uint16_t(image.ColorKey);
  out.Sampled = true;
  if (alpha < 0) return;
  // Each channel of the frame gains floor(c * a / 256) of the image's channel
  // c, as in the image add; keyed pixels add nothing.
  const uint32_t a = uint32_t(alpha) & 0xFF;
  const TChannels ch = ChannelsOf(frame.Layout);
  for (int32_t i = 0; i < w * h; ++i) {
    const uint16_t s = out.Pixels[i];
    const bool keyed = out.Transparent && s == out.Key;
    auto step = [&](int shift, int bits) { return keyed ? 0u : ((Field(s, shift, bits) * a) >> 8) << shift; };
    out.RedBlueSteps[i] = uint16_t(step(ch.RedShift, ch.RedBits) | step(ch.BlueShift, ch.BlueBits));
    out.GreenSteps[i] = uint16_t(step(ch.GreenShift, ch.GreenBits));
    out.Keep[i] = keyed ? 0xFFFF : 0;
  }
  out.StepsAlpha = int32_t(a);
  out.StepsLayout = frame.Layout;
}

void DrawSampledAdd(TSurface& frame, const TSampledImage& image, int32_t x, int32_t y, int32_t alpha) {
  if (!image.Drawable || image.List == nullptr) return;
  if (!image.Sampled) {
    const TRect D{x, y, int32_t(uint32_t(x) + uint32_t(image.Width)), int32_t(uint32_t(y) + uint32_t(image.Height))};
    DrawImageAdd(frame, *image.List, image.Index, D, 0, alpha);
    return;
  }
  if (!frame.Exists()) return;
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t(x) + image.Width, frame.Width);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + image.Height, frame.Height);
  if (left >= right || top >= bottom) return;
  const int64_t first = (top - y) * image.Width + (left - x);
  if (right - left == 8 && image.StepsAlpha == int32_t(uint32_t(alpha) & 0xFF) && image.StepsLayout == frame.Layout &&
      AddStepRows8(frame.Layout, image.Transparent, PixelAt(frame, int32_t(left), int32_t(top)), frame.Pitch,
                   image, first, int32_t(bottom - top)))
    return;
  const uint16_t* from = image.Pixels + first;
  PickAddImageRect(frame.Layout, image.Transparent)(PixelAt(frame, int32_t(left), int32_t(top)), frame.Pitch,
                                                    reinterpret_cast<const uint8_t*>(from), image.Width * 2,
                                                    int32_t(right - left), int32_t(bottom - top),
                                                    uint32_t(alpha) & 0xFF, image.Key);
}
