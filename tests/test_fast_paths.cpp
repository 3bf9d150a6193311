// The fast paths against the plain ones, pixel for pixel: the blends at every
// vector width the processor has (plain code, SSE2, AVX2), images sampled
// once for many draws, the one-pass smears and trails against the copies and
// blends they stand for, the plasma four columns at a time against the
// cell-by-cell drawing, and text from the canvas's kept glyphs against text
// straight from the font engine. Frames hold every 16-bit value, bit 15
// included, and rows wider than their pixels, whose padding must stay.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "music/beat.h"
#include "render/blend.h"
#include "render/canvas.h"
#include "render/plot.h"
#include "scenes/plasma.h"
#include "scenes/scene_steps.h"
#include "scenes/smear.h"
#include "tests/test_blend_reference.h"
#include "tests/test_common.h"
#include "tests/test_rng.h"

namespace {

constexpr TPixelLayout Layouts[] = {TPixelLayout::Layout565, TPixelLayout::Layout555};
constexpr int32_t Pitch = 1056;
constexpr uint8_t Padding = 0xA5;

using Rng = TCaseRng<0x2545F4914F6CDD1Dull>;

TSurface RandomFrame(TPixelLayout layout, uint32_t salt, int32_t w = 512, int32_t h = 384, int32_t pitch = Pitch) {
  TSurface f;
  f.Allocate(w, h, layout, pitch);
  std::memset(f.Storage.data(), Padding, f.Storage.size());
  Rng rng;
  rng.s += salt;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) f.Row(y)[x] = uint16_t(rng.Next());
  return f;
}

// Every byte of the rows, padding included.
::testing::AssertionResult SameFrames(const TSurface& got, const TSurface& want) {
  if (got.Storage == want.Storage) return ::testing::AssertionSuccess();
  for (int32_t y = 0; y < want.Height; ++y)
    for (int32_t x = 0; x < want.Pitch / 2; ++x)
      if (got.Row(y)[x] != want.Row(y)[x])
        return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << "): got 0x" << std::hex
                                             << got.Row(y)[x] << ", want 0x" << want.Row(y)[x];
  return ::testing::AssertionFailure() << "the storage differs";
}

// The vector widths this processor runs, each once; the widest is restored.
std::vector<TVectorWidth> Widths() {
  std::vector<TVectorWidth> widths;
  for (TVectorWidth w : {TVectorWidth::Plain, TVectorWidth::Sse2, TVectorWidth::Avx2}) {
    const TVectorWidth got = LimitVectorWidth(w);
    if (widths.empty() || widths.back() != got) widths.push_back(got);
  }
  return widths;
}

struct TWidthGuard {
  ~TWidthGuard() { LimitVectorWidth(TVectorWidth::Avx2); }
};

std::string Name(TVectorWidth w, TPixelLayout l) {
  return std::string(w == TVectorWidth::Avx2 ? "avx2" : w == TVectorWidth::Sse2 ? "sse2" : "plain") +
         (l == TPixelLayout::Layout565 ? " 565" : " 555");
}

const TColor Colours[] = {0x000001, 0x070707, 0x080808, 0x0A020A, 0x1E140A, 0x5A82C8, 0xF8FCF8, 0xFFFFFF, 0x3C2814};

TEST(Blends, WidestVectorsInUseAndHeldNarrower) {
  TWidthGuard guard;
  EXPECT_EQ(LimitVectorWidth(TVectorWidth::Plain), TVectorWidth::Plain);
  const TVectorWidth widest = LimitVectorWidth(TVectorWidth::Avx2);
#if defined(__SSE2__)
  EXPECT_NE(widest, TVectorWidth::Plain);
#endif
  EXPECT_EQ(Widths().back(), widest);
}

// Runs of every length up to a few vectors, at every offset within a vector,
// in place and from another row, at every width: exactly the rules, and not
// a pixel beside the run.
TEST(ToneRows, EveryLengthAndPlaceAtEveryWidth) {
  TWidthGuard guard;
  for (TVectorWidth width : Widths())
    for (TPixelLayout layout : Layouts)
      for (TColor c : Colours)
        for (bool add : {true, false}) {
          LimitVectorWidth(width);
          const TTone tone = add ? AddTone(layout, c) : SubtractTone(layout, c);
          const TSurface source = RandomFrame(layout, c, 512, 2);
          for (int32_t n = 0; n <= 70; ++n)
            for (int32_t at : {0, 1, 3, 7}) {
              for (bool inPlace : {true, false}) {
                TSurface f = source;
                const uint16_t* from = inPlace ? f.Row(0) + at : f.Row(1) + 5;
                ToneRow(f.Row(0) + at, from, n, tone);
                TSurface want = source;
                for (int32_t i = 0; i < n; ++i) {
                  const uint16_t p = inPlace ? source.Row(0)[at + i] : source.Row(1)[5 + i];
                  want.Row(0)[at + i] = add ? ref::Add(p, c, layout) : ref::Subtract(p, c, layout);
                }
                ASSERT_TRUE(SameFrames(f, want))
                    << Name(width, layout) << (add ? " add" : " subtract") << " 0x" << std::hex << c << std::dec
                    << " n " << n << " at " << at << (inPlace ? " in place" : " from another row");
              }
            }
        }
}

TEST(ToneRows, ZeroColourKeepsAndTwoSubtractionsAreOne) {
  for (TPixelLayout layout : Layouts) {
    const TSurface source = RandomFrame(layout, 7, 512, 2);
    // A zero colour keeps the pixels, bit 15 too; from another row it copies them.
    TSurface f = source;
    ToneRow(f.Row(0), f.Row(0), 512, AddTone(layout, 0x1000000));
    ToneRow(f.Row(1) + 9, f.Row(0), 300, SubtractTone(layout, 0));
    TSurface want = source;
    std::memcpy(want.Row(1) + 9, source.Row(0), 600);
    EXPECT_TRUE(SameFrames(f, want));
    // Subtractions combine, also past the channel's top; Keep goes with anything.
    const TColor pairs[][2] = {{0x0A020A, 0x050505}, {0xF8FCF8, 0x101010}, {0x000001, 0xFF0000}, {0x2C2850, 0x2C2850}};
    for (const auto& pair : pairs) {
      TTone both;
      ASSERT_TRUE(CombineTones(SubtractTone(layout, pair[0]), SubtractTone(layout, pair[1]), both));
      TSurface one = source, two = source;
      ToneRow(one.Row(0), one.Row(0), 512, both);
      for (TColor c : pair) ref::BlendRect<false>(two, TRect{0, 0, 512, 1}, c);
      EXPECT_TRUE(SameFrames(one, two)) << std::hex << pair[0] << " then " << pair[1];
    }
    TTone both;
    const TTone add = AddTone(layout, 0x102030);
    ASSERT_TRUE(CombineTones(TTone{}, add, both));
    EXPECT_TRUE(SameTone(both, add));
    ASSERT_TRUE(CombineTones(add, TTone{}, both));
    EXPECT_TRUE(SameTone(both, add));
    EXPECT_FALSE(CombineTones(add, SubtractTone(layout, 0x102030), both));
    EXPECT_FALSE(CombineTones(SubtractTone(layout, 0x102030), add, both));
  }
}

// An image list whose item 8 holds the given surface.
TDXImageList ListWith(const TSurface& image, bool transparent) {
  TDXImageList list;
  list.Items[8].Surface = image;
  list.Items[8].Transparent = transparent;
  list.Prepared = true;
  return list;
}

TSurface RandomImage(TPixelLayout layout, Rng& rng, int32_t w, int32_t h) {
  TSurface image;
  image.Allocate(w, h, layout);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) image.Row(y)[x] = uint16_t(rng.Range(0, 4) == 0 ? 0 : rng.Next());
  image.ColorKey = rng.Range(0, 1) == 0 ? 0 : image.Row(0)[0];
  return image;
}

// The colour blends and the image add at every width against the rules,
// with random rectangles that the frame cuts on every side.
TEST(Blends, AddSubtractAndImageAddAtEveryWidth) {
  TWidthGuard guard;
  for (TVectorWidth width : Widths())
    for (TPixelLayout layout : Layouts) {
      LimitVectorWidth(width);
      Rng rng;
      TSurface fast = RandomFrame(layout, 1), want = fast;
      for (int k = 0; k < 120; ++k) {
        const int32_t x = rng.Range(-150, 560), y = rng.Range(-120, 420);
        const TRect r{x, y, x + rng.Range(-5, 300), y + rng.Range(-5, 200)};
        const TColor c = rng.Next() | (rng.Next() << 16);
        if (k % 3 == 0) {
          AddToRect(fast, r, c);
          ref::BlendRect<true>(want, r, c);
        } else if (k % 3 == 1) {
          SubtractFromRect(fast, r, c);
          ref::BlendRect<false>(want, r, c);
        } else {
          const TSurface image = RandomImage(layout, rng, rng.Range(1, 130), rng.Range(1, 130));
          const bool keyed = rng.Range(0, 1) == 1;
          const int a = rng.Range(-10, 300);
          DrawImageAdd(fast, ListWith(image, keyed), 8, r, 0, a);
          ref::DrawImageAdd(want, image, keyed, r, a);
        }
        ASSERT_TRUE(SameFrames(fast, want)) << Name(width, layout) << " case " << k;
      }
    }
}

// Images sampled at one size and drawn many times, cut by every edge of the
// frame, against the stepwise image add; sizes up to the largest sample and
// one beyond it, which is drawn through DrawImageAdd. Samples made for one
// strength (as scene 1's glows are, at 255) are drawn at that strength (also
// given with higher bits) and at others.
TEST(SampledImages, DrawAsTheImageAddDoesAtEveryWidth) {
  TWidthGuard guard;
  const struct { int32_t w, h; } sizes[] = {{8, 8}, {20, 10}, {1, 1},   {4, 3},   {8, 5},
                                            {3, 17}, {16, 7}, {16, 64}, {32, 32}, {33, 32}};
  for (TVectorWidth width : Widths())
    for (TPixelLayout layout : Layouts) {
      LimitVectorWidth(width);
      Rng rng;
      for (const auto& size : sizes)
        for (bool keyed : {false, true})
          for (int32_t strength : {-1, 255, 0, 77}) {
            const TSurface image = RandomImage(layout, rng, rng.Range(1, 120), rng.Range(1, 120));
            const TDXImageList list = ListWith(image, keyed);
            TSurface fast = RandomFrame(layout, uint32_t(size.w * 100 + size.h)), want = fast;
            TSampledImage sample;
            SampleImageAdd(sample, fast, list, 8, size.w, size.h, strength);
            EXPECT_EQ(sample.Sampled, size.w * size.h <= TSampledImage::MaxPixels);
            for (int k = 0; k < 60; ++k) {
              const int32_t x = rng.Range(-size.w - 2, 512 + 1), y = rng.Range(-size.h - 2, 384 + 1);
              const int a = strength >= 0 && k % 3 != 0 ? strength + 256 * (k % 2) : rng.Range(0, 300);
              DrawSampledAdd(fast, sample, x, y, a);
              ref::DrawImageAdd(want, image, keyed, SizedRect(x, y, size.w, size.h), a);
            }
            ASSERT_TRUE(SameFrames(fast, want))
                << Name(width, layout) << " " << size.w << "x" << size.h << " strength " << strength;
          }
    }
}

TEST(SampledImages, NothingFromImagesNotThereOrEmptySizes) {
  const TSurface frame = RandomFrame(TPixelLayout::Layout565, 3);
  Rng rng;
  const TSurface image = RandomImage(TPixelLayout::Layout565, rng, 100, 100);
  TDXImageList notPrepared = ListWith(image, true);
  notPrepared.Prepared = false;
  const TDXImageList list = ListWith(image, true);
  TSampledImage samples[4];
  SampleImageAdd(samples[0], frame, notPrepared, 8, 8, 8);
  SampleImageAdd(samples[1], frame, list, 14, 8, 8);
  SampleImageAdd(samples[2], frame, list, 8, 0, 8);
  SampleImageAdd(samples[3], frame, list, 8, 8, -3);
  for (const TSampledImage& sample : samples) {
    TSurface f = frame;
    DrawSampledAdd(f, sample, 10, 10, 255);
    EXPECT_TRUE(SameFrames(f, frame));
  }
}

// What the one-pass operations stand for, done the plain way: the smear's
// four copies and the blends by the rules.
struct TSquares {
  TColor Colour[5][5] = {};  // 0: left out
};

void GridSmearFadeAsSeparateSteps(TSurface& f, const TSquares& s, TColor fade) {
  for (int32_t j = 0; j < 5; ++j)
    for (int32_t k = 0; k < 5; ++k) ref::BlendRect<false>(f, SizedRect(100 * k, 100 * j, 100, 100), s.Colour[j][k]);
  SmearOutward(f);
  ref::BlendRect<false>(f, SizedRect(0, 0, 512, 384), fade);
}

TEST(OnePassSmear, SceneFiveSmearAndToneAtEveryWidth) {
  TWidthGuard guard;
  const struct { bool add; TColor c; } tones[] = {{true, RGB(200, 130, 90)}, {false, RGB(10, 2, 10)},
                                                  {false, RGB(10, 20, 30)}, {true, 0}, {false, 0xFFFFFF}};
  for (TVectorWidth width : Widths())
    for (TPixelLayout layout : Layouts)
      for (const auto& t : tones) {
        LimitVectorWidth(width);
        TSurface fast = RandomFrame(layout, t.c), want = fast;
        SmearOutwardToned(fast, t.add ? AddTone(layout, t.c) : SubtractTone(layout, t.c));
        SmearOutward(want);
        if (t.add)
          ref::BlendRect<true>(want, SizedRect(0, 0, 512, 384), t.c);
        else
          ref::BlendRect<false>(want, SizedRect(0, 0, 512, 384), t.c);
        ASSERT_TRUE(SameFrames(fast, want)) << Name(width, layout) << " 0x" << std::hex << t.c;
      }
}

TEST(OnePassSmear, SceneSevenGridSmearAndFadeAtEveryWidth) {
  TWidthGuard guard;
  Rng rng;
  for (TVectorWidth width : Widths())
    for (TPixelLayout layout : Layouts)
      for (int k = 0; k < 6; ++k) {
        LimitVectorWidth(width);
        // Squares left out at random (all of them in the first case), the
        // scene's tints or random ones, no fade or fades up to full.
        TSquares s;
        for (int32_t j = 0; j < 5; ++j)
          for (int32_t i = 0; i < 5; ++i)
            s.Colour[j][i] = k == 0 || rng.Range(0, 8) == 0 ? 0
                             : k % 2 == 1                   ? RGB(44 - 10 * i, 40 + 10 * i, 80 - 20 * j)
                                                            : rng.Next();
        const TColor fade = k < 2 ? 0 : k == 5 ? RGB(255, 255, 255) : RGB(5 * k, 5 * k, 5 * k);
        TTone squares[5][5];
        for (int32_t j = 0; j < 5; ++j)
          for (int32_t i = 0; i < 5; ++i) squares[j][i] = SubtractTone(layout, s.Colour[j][i]);
        TSurface fast = RandomFrame(layout, uint32_t(k)), want = fast;
        DarkenSmearAndFade(fast, squares, SubtractTone(layout, fade));
        GridSmearFadeAsSeparateSteps(want, s, fade);
        ASSERT_TRUE(SameFrames(fast, want)) << Name(width, layout) << " case " << k;
      }
}

TEST(OnePassSmear, HiddenSmearAndBandAtEveryWidth) {
  TWidthGuard guard;
  const TRect bands[] = {SizedRect(140, 0, 412, 384), SizedRect(41, 0, 313, 384), SizedRect(140, 0, 412 - 99, 384),
                         SizedRect(-30, 0, 100, 384), SizedRect(500, 0, 200, 384), SizedRect(100, 50, 200, 100),
                         SizedRect(0, -10, 512, 200), SizedRect(300, 0, 0, 384), SizedRect(600, 0, 50, 384),
                         SizedRect(0, 0, 512, 384)};
  for (TVectorWidth width : Widths())
    for (TPixelLayout layout : Layouts)
      for (const TRect& band : bands) {
        LimitVectorWidth(width);
        const TColor red = RGB(105 + band.Left % 9, 0, 0);
        TSurface fast = RandomFrame(layout, uint32_t(band.Left + 1000)), want = fast;
        SmearHiddenWithBand(fast, band, AddTone(layout, red));
        SmearHidden(want);
        ref::BlendRect<true>(want, band, red);
        ASSERT_TRUE(SameFrames(fast, want)) << Name(width, layout) << " band " << band.Left << "," << band.Top << ","
                                            << band.Right << "," << band.Bottom;
      }
}

// Frames of other sizes take the separate operations, which clip as always.
TEST(OnePassSmear, OtherSizesTakeTheSeparateOperations) {
  for (auto size : {std::pair{300, 200}, std::pair{512, 383}, std::pair{600, 400}}) {
    const TSurface start = RandomFrame(TPixelLayout::Layout565, 9, size.first, size.second);
    TSurface a = start, b = start;
    SmearOutwardToned(a, SubtractTone(a.Layout, RGB(10, 20, 30)));
    SmearOutward(b);
    ref::BlendRect<false>(b, SizedRect(0, 0, 512, 384), RGB(10, 20, 30));
    EXPECT_TRUE(SameFrames(a, b)) << size.first << "x" << size.second;
    a = start, b = start;
    SmearHiddenWithBand(a, SizedRect(41, 0, 313, 384), AddTone(a.Layout, RGB(110, 0, 0)));
    SmearHidden(b);
    ref::BlendRect<true>(b, SizedRect(41, 0, 313, 384), RGB(110, 0, 0));
    EXPECT_TRUE(SameFrames(a, b)) << size.first << "x" << size.second;
  }
  TSurface none;
  TTone squares[5][5];
  DarkenSmearAndFade(none, squares, SubtractTone(none.Layout, RGB(5, 5, 5)));
  SmearOutwardToned(none, AddTone(none.Layout, RGB(5, 5, 5)));
  EXPECT_FALSE(none.Exists());
}

TEST(BandAndTrail, SameAsTheBandThenTheCopyAtEveryWidth) {
  TWidthGuard guard;
  const TRect bands[] = {SizedRect(50, 60, 400, 300), SizedRect(0, 0, 512, 384),   SizedRect(99, 99, 213, 85),
                         SizedRect(-5, -5, 20, 20),   SizedRect(505, 380, 100, 50), SizedRect(10, 10, 0, 50),
                         SizedRect(600, 0, 10, 10),   SizedRect(1, 0, 1, 384)};
  for (TVectorWidth width : Widths())
    for (TPixelLayout layout : Layouts)
      for (const TRect& band : bands) {
        LimitVectorWidth(width);
        const TColor red = RGB(10 + band.Left % 40, 0, 0);
        TSurface fast = RandomFrame(layout, uint32_t(band.Top + 77)), want = fast;
        AddBandAndTrail(fast, band, AddTone(layout, red));
        ref::BlendRect<true>(want, band, red);
        CopySurface(&want, 2, 2, &want, false);
        ASSERT_TRUE(SameFrames(fast, want)) << Name(width, layout) << " band " << band.Left << "," << band.Top;
      }
  // Frames too small for the copy, and one just large enough.
  for (auto size : {std::pair{2, 2}, std::pair{1, 9}, std::pair{9, 2}, std::pair{3, 3}, std::pair{40, 5}}) {
    TSurface fast = RandomFrame(TPixelLayout::Layout565, 5, size.first, size.second), want = fast;
    AddBandAndTrail(fast, SizedRect(0, 0, 8, 8), AddTone(fast.Layout, RGB(40, 0, 0)));
    ref::BlendRect<true>(want, SizedRect(0, 0, 8, 8), RGB(40, 0, 0));
    CopySurface(&want, 2, 2, &want, false);
    EXPECT_TRUE(SameFrames(fast, want)) << size.first << "x" << size.second;
  }
}

// The plasma four columns at a time against cell by cell, in both modes and
// layouts, for the show's clocks and beats and for beats and clocks far
// beyond them; on a surface too small for it, and unlocked, it draws as the
// cell-by-cell drawing does.
TEST(PlasmaFourColumns, SameAsCellByCell) {
  const struct { double clock; int32_t beat; } cases[] = {
      {2.0, 230}, {19.5, 10}, {20.0, 240}, {47.0, 120},      {233.5, -7},
      {401.0, 240}, {5.0, 1 << 24}, {6.0, -(1 << 24)}, {7.0, INT32_MIN}, {4.0e7, 77}, {1.0, 240}};
  for (TPixelLayout layout : Layouts)
    for (const auto& c : cases) {
      StoreBeat(c.beat);
      const int32_t R = RoundEven(c.clock);
      TSurface fast = RandomFrame(layout, uint32_t(R)), want = fast;
      ASSERT_TRUE(LockSurface(fast));
      PlotPlasma(c.clock, R);
      ASSERT_TRUE(LockSurface(want));
      PlotPlasmaPlain(c.clock, R);
      UnlockSurface();
      ASSERT_TRUE(SameFrames(fast, want)) << "clock " << c.clock << " beat " << c.beat;
    }
  StoreBeat(240);
  for (auto size : {std::pair{511, 384}, std::pair{512, 270}, std::pair{512, 271}}) {
    TSurface fast = RandomFrame(TPixelLayout::Layout565, 11, size.first, size.second), want = fast;
    ASSERT_TRUE(LockSurface(fast));
    PlotPlasma(25.0, 25);
    ASSERT_TRUE(LockSurface(want));
    PlotPlasmaPlain(25.0, 25);
    UnlockSurface();
    EXPECT_TRUE(SameFrames(fast, want)) << size.first << "x" << size.second;
  }
  const TSurface start = RandomFrame(TPixelLayout::Layout565, 12);
  TSurface unlocked = start;
  UnlockSurface();
  PlotPlasma(25.0, 25);
  EXPECT_TRUE(SameFrames(unlocked, start));
}

// ---- text ----

// Glyphs made up for the tests: character n (1 to Widest) is a bitmap n
// pixels wide and 1 + 7n mod 29 high, its first row full, its second only
// its end pixels, its third empty and the others random (any nonzero byte is
// a pixel), with left bearings from -3 to 3. Character 100 is a blank that
// only advances; 101 is missing.
class TMadeUpFonts final : public IFontEngine {
 public:
  static constexpr int32_t Widest = 48;
  TMadeUpFonts() {
    Rng rng;
    for (int32_t n = 1; n <= Widest; ++n) {
      const int32_t h = 1 + 7 * n % 29;
      std::vector<uint8_t>& bits = Bits[size_t(n)];
      bits.resize(size_t(n * h));
      for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < n; ++c) {
          const bool set = r == 0 || (r == 1 && (c == 0 || c == n - 1)) || (r > 2 && rng.Next() % 3 == 0);
          bits[size_t(r * n + c)] = set ? uint8_t(1 + rng.Next() % 255) : 0;
        }
      Glyphs[size_t(n)] = TGlyph{n % 7 - 3, h - 2, n, h, n + 1, bits.data()};
    }
    Glyphs[100] = TGlyph{0, 0, 0, 0, 7, nullptr};
  }
  TFontMetrics Metrics(const TFont&) override { return {20, 30}; }
  const TGlyph* Glyph(const TFont&, uint8_t ch) override { return ch == 101 ? nullptr : &Glyphs[ch]; }

 private:
  std::array<TGlyph, 256> Glyphs{};
  std::array<std::vector<uint8_t>, 256> Bits;
};

// One frame drawn twice alike, once from the canvas's kept glyphs and once
// from the font engine's, the plain way.
struct TTextPair {
  TSurface Kept, Plain;
  TCanvas KeptCanvas, PlainCanvas;
  TTextPair(TPixelLayout layout, int32_t pitch, IFontEngine* fonts, uint32_t salt)
      : Kept(RandomFrame(layout, salt, 512, 384, pitch)), Plain(Kept) {
    KeptCanvas.Attach(&Kept, fonts);
    PlainCanvas.Attach(&Plain, fonts);
    PlainCanvas.GlyphSource = TGlyphSource::Engine;
  }
  void Text(const TFont& font, TBrushStyle brush, int32_t x, int32_t y, const char* text) {
    for (TCanvas* c : {&KeptCanvas, &PlainCanvas}) {
      c->Font = font;
      c->Brush.Style = brush;
      c->Brush.Color = RGB(uint8_t(x), uint8_t(y), 99);
      c->TextOut(x, y, text);
    }
  }
  // The pixels of the rectangle, clipped, the same in both.
  ::testing::AssertionResult SameAround(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    for (int32_t y = std::max(top, 0); y < std::min(bottom, Kept.Height); ++y)
      for (int32_t x = std::max(left, 0); x < std::min(right, Kept.Width); ++x)
        if (Kept.Pixel(x, y) != Plain.Pixel(x, y))
          return ::testing::AssertionFailure() << "differs at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
  }
};

// Glyphs of every width from 1 to 48 pixels (one to six blocks of 8) at
// every offset within a block, and cut by each of the four edges of the
// surface, corners included: at every vector width, in both layouts, on rows
// with and without padding (without, a write past the last pixel of the last
// row leaves the surface's memory). Each glyph is checked where it lies
// right after it is drawn, and the whole frame after every width.
TEST(KeptGlyphs, EveryWidthOffsetAndEdgeAsTheEngineDraws) {
  TWidthGuard guard;
  TMadeUpFonts fonts;
  const TFontMetrics metrics = fonts.Metrics(TFont{});
  for (TVectorWidth width : Widths())
    for (TPixelLayout layout : Layouts)
      for (int32_t pitch : {0, Pitch}) {
        LimitVectorWidth(width);
        TTextPair pair(layout, pitch, &fonts, uint32_t(pitch) + uint32_t(layout));
        int32_t draws = 0;
        for (int32_t n = 1; n <= TMadeUpFonts::Widest; ++n) {
          const TGlyph& g = *fonts.Glyph(TFont{}, uint8_t(n));
          const int32_t h = g.Height, blocks = (n + 7) / 8;
          // Where the bitmap's top-left corner goes: sweeps across the left
          // edge, a block's offsets in the middle, the right edge (where the
          // last block stops fitting), at the top, middle and bottom; and
          // sweeps down across the top and bottom edges at the left, middle
          // and right.
          std::vector<std::pair<int32_t, int32_t>> places;
          std::vector<int32_t> across = {-n - 1, -n, -n + 1, 511, 512};
          for (int32_t x = -8; x <= 8; ++x) across.push_back(x);
          for (int32_t x = 200; x < 208; ++x) across.push_back(x);
          for (int32_t x = 512 - 8 * blocks - 2; x <= 512 - n + 1; ++x) across.push_back(x);
          for (int32_t y : {-1, 150, 384 - h + 1})
            for (int32_t x : across) places.push_back({x, y});
          for (int32_t x : {-3, 201, 512 - n + 1})
            for (int32_t y : {-h - 1, -h, -h + 1, -1, 0, 1, 384 - h - 1, 384 - h, 384 - h + 1, 383, 384})
              places.push_back({x, y});
          const char text[2] = {char(n), 0};
          for (const auto& [bx, by] : places) {
            TFont font;
            font.Color = Colours[size_t(draws++) % std::size(Colours)];
            pair.Text(font, TBrushStyle::bsClear, bx - g.Left, by - metrics.Ascent + g.Top, text);
            ASSERT_TRUE(pair.SameAround(bx - 16, by - 1, bx + n + 16, by + h + 1))
                << Name(width, layout) << " pitch " << pitch << " width " << n << " at " << bx << "," << by;
          }
          ASSERT_TRUE(SameFrames(pair.Kept, pair.Plain)) << Name(width, layout) << " pitch " << pitch << " width " << n;
        }
      }
}

// Runs of glyphs: bearings that overlap the glyph before, blanks, missing
// characters and the solid brush's cell, at every vector width and layout.
TEST(KeptGlyphs, RunsAndTheirCellsAsTheEngineDraws) {
  TWidthGuard guard;
  TMadeUpFonts fonts;
  std::string run;
  for (int32_t n = 1; n <= TMadeUpFonts::Widest; n += 5) run += {char(n), char(100), char(n + 2), char(101)};
  for (TVectorWidth width : Widths())
    for (TPixelLayout layout : Layouts) {
      LimitVectorWidth(width);
      TTextPair pair(layout, Pitch, &fonts, 31);
      TFont font;
      font.Color = 0xFFFFFF;
      const struct { int32_t x, y; } places[] = {{3, 100}, {-37, 7}, {-500, 200}, {300, -25}, {250, 370}, {700, 5}};
      for (TBrushStyle brush : {TBrushStyle::bsClear, TBrushStyle::bsSolid})
        for (const auto& p : places) {
          pair.Text(font, brush, p.x, p.y, run.c_str());
          ASSERT_TRUE(SameFrames(pair.Kept, pair.Plain)) << Name(width, layout) << " at " << p.x << "," << p.y;
        }
    }
}

// The show's fonts and texts, at their places and cut by every edge.
TEST(KeptGlyphs, TheShowsTextsAsTheEngineDraws) {
  TWidthGuard guard;
  const struct { const char* font; int32_t size; const char* text; } texts[] = {
      {"verdana", 20, "still I wonder why most demos are so predictable"},
      {"verdana", 20, "10100100101000111 wir lieben euch alle ;-)"},
      {"fixedsys", 14, "code, music: Vardek  support: jelko"},
      {"fixedsys", 40, "DRIFTMOSAIC-B"},
      {"wingdings", 50, ":"},
  };
  const struct { int32_t x, y; } places[] = {{160, 100}, {5, 270}, {-41, -9}, {-7, 360}, {300, 200},
                                             {471, -13}, {505, 377}, {-200, 50}, {160, -19}, {160, 369}};
  for (TVectorWidth width : Widths())
    for (TPixelLayout layout : Layouts) {
      LimitVectorWidth(width);
      TTextPair pair(layout, Pitch, SharedFonts(), 47);
      for (const auto& t : texts)
        for (const auto& p : places) {
          TFont font;
          font.SetName(t.font);
          font.Size = t.size;
          font.Color = RGB(uint8_t(p.x), 255, uint8_t(p.y));
          pair.Text(font, p.x < 0 ? TBrushStyle::bsSolid : TBrushStyle::bsClear, p.x, p.y, t.text);
          ASSERT_TRUE(SameFrames(pair.Kept, pair.Plain)) << Name(width, layout) << " " << t.text << " at " << p.x
                                                         << "," << p.y;
        }
    }
}

}  // namespace
