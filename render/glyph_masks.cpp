// Glyphs drawn from their bit masks. A glyph whose blocks all lie across the
// surface's row goes a block of 8 pixels at a time, each a vector blend
// whose lane masks come from a table by the block's byte (pixels of a block
// that the glyph leaves alone are written back as they were). Glyphs cut by
// the surface's left or right edge, and builds without vectors, go pixel by
// pixel over the set bits.
#include "render/glyph_masks.h"

#include <algorithm>
#include <array>
#include <bit>

#include "render/blend.h"
#include "render/canvas.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void TGlyphMasks::Make(const TGlyph& glyph) {
  const bool drawn = glyph.Bits != nullptr && glyph.Width > 0 && glyph.Height > 0;
  Width = drawn ? glyph.Width : 0;
  Height = drawn ? glyph.Height : 0;
  Blocks = (Width + 7) / 8;
  Bits.assign(size_t(Blocks) * size_t(Height), 0);
  for (int32_t r = 0; r < Height; ++r)
    for (int32_t c = 0; c < Width; ++c)
      if (glyph.Bits[size_t(r) * size_t(Width) + size_t(c)] != 0)
        Bits[size_t(r) * size_t(Blocks) + size_t(c / 8)] |= uint8_t(1u << (c % 8));
}

namespace {

// The pixels px + i of the row for the set bits i become value.
void PlotBits(uint16_t* row, int64_t px, uint32_t bits, uint16_t value) {
  for (; bits != 0; bits &= bits - 1) row[px + std::countr_zero(bits)] = value;
}

// Any glyph, clipped to the surface, a pixel at a time.
void DrawClipped(TSurface& s, int64_t x, int64_t y, const TGlyphMasks& g, uint16_t value, int64_t r0, int64_t r1) {
  const int64_t c0 = std::max<int64_t>(0, -x), c1 = std::min<int64_t>(g.Width, s.Width - x);
  if (c0 >= c1) return;
  // The blocks that hold columns [c0, c1), the first and last cut to them.
  const int64_t j0 = c0 / 8, j1 = (c1 - 1) / 8;
  const uint32_t firstKeep = (0xFFu << (c0 - 8 * j0)) & 0xFFu;
  const uint32_t lastKeep = 0xFFu >> (8 * j1 + 7 - (c1 - 1));
  for (int64_t r = r0; r < r1; ++r) {
    const uint8_t* blocks = g.Bits.data() + r * g.Blocks;
    uint16_t* row = s.Row(int32_t(y + r));
    for (int64_t j = j0; j <= j1; ++j) {
      uint32_t bits = blocks[j];
      if (j == j0) bits &= firstKeep;
      if (j == j1) bits &= lastKeep;
      PlotBits(row, x + 8 * j, bits, value);
    }
  }
}

#if defined(__SSE2__)
// For each byte, the 8 lanes of a vector: all ones where its bit is set.
struct TLaneMasks {
  alignas(16) uint16_t Lanes[256][8];
};
constexpr TLaneMasks MakeLaneMasks() {
  TLaneMasks t{};
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 8; ++i) t.Lanes[b][i] = (b >> i) & 1 ? 0xFFFF : 0;
  return t;
}
constexpr TLaneMasks LaneMasks = MakeLaneMasks();

// Rows of n blocks (n > 0), the rows pitch bytes apart: p ^ ((p ^ ink) & mask)
// is ink where the block's mask is set and p elsewhere.
template <int32_t N>
void BlendRows(uint8_t* row, int64_t pitch, const uint8_t* blocks, int32_t n, int64_t rows, __m128i ink) {
  if constexpr (N > 0) n = N;
  for (; rows > 0; --rows, row += pitch) {
    __m128i* p = reinterpret_cast<__m128i*>(row);
    for (int32_t j = 0; j < n; ++j, ++blocks) {
      const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(LaneMasks.Lanes[*blocks]));
      const __m128i old = _mm_loadu_si128(p + j);
      _mm_storeu_si128(p + j, _mm_xor_si128(old, _mm_and_si128(_mm_xor_si128(old, ink), mask)));
    }
  }
}

// A glyph whose blocks all lie across the surface's rows, 8 pixels at a
// time; glyphs one to three blocks wide, most of them, unrolled.
void DrawWhole(TSurface& s, int64_t x, int64_t y, const TGlyphMasks& g, uint16_t value, int64_t r0, int64_t r1) {
  const __m128i ink = _mm_set1_epi16(int16_t(value));
  const int32_t n = g.Blocks;
  const uint8_t* blocks = g.Bits.data() + r0 * n;
  const int64_t pitch = s.Pitch;
  uint8_t* row = s.Storage.data() + (y + r0) * pitch + x * 2;
  switch (n) {
    case 1: return BlendRows<1>(row, pitch, blocks, n, r1 - r0, ink);
    case 2: return BlendRows<2>(row, pitch, blocks, n, r1 - r0, ink);
    case 3: return BlendRows<3>(row, pitch, blocks, n, r1 - r0, ink);
    default: return BlendRows<0>(row, pitch, blocks, n, r1 - r0, ink);
  }
}
#endif

}  // namespace

void DrawGlyphMasks(TSurface& s, int64_t x, int64_t y, const TGlyphMasks& g, uint16_t value) {
  const int64_t r0 = std::max<int64_t>(0, -y), r1 = std::min<int64_t>(g.Height, s.Height - y);
  if (r0 >= r1 || g.Blocks == 0) return;
#if defined(__SSE2__)
  if (x >= 0 && x + 8 * int64_t(g.Blocks) <= s.Width && VectorWidthInUse() != TVectorWidth::Plain)
    return DrawWhole(s, x, y, g, value, r0, r1);
#endif
  DrawClipped(s, x, y, g, value, r0, r1);
}
