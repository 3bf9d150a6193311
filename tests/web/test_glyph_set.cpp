// The browser draws its text from an atlas made of the glyph set: every
// glyph that the show asks its font engine for, in the whole show and in the
// hidden scene, must be in the set (else the browser would draw nothing
// where the desktop draws a letter).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "platform/fonts/font_names.h"
#include "platform/fonts/i_fonts.h"
#include "platform/headless/headless_show.h"
#include "tools/glyph_atlas/glyph_set.h"

namespace {

using TAsked = std::tuple<std::string, int32_t, unsigned>;  // font, pixel height, character

std::string Lower(const char* name) {
  std::string s(name);
  for (char& c : s) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return s;
}

// Passes everything on to the real engine and notes each glyph asked for.
class TRecordingFonts final : public IFontEngine {
 public:
  TFontMetrics Metrics(const TFont& font) override { return Inner->Metrics(font); }
  const TGlyph* Glyph(const TFont& font, uint8_t ch) override {
    Asked.insert({Lower(font.Name), FontPixelHeight(font.Size), ch});
    return Inner->Glyph(font, ch);
  }
  std::set<TAsked> Asked;

 private:
  std::unique_ptr<IFontEngine> Inner = CreateFontEngine();
};

void RunShow(TRecordingFonts& fonts, std::vector<std::string> args, int maxTicks) {
  THeadlessShow show(args, 1u, 0, TPixelLayout::Layout565, &fonts);
  ASSERT_TRUE(show.Start());
  for (int t = 0; t < maxTicks && !show.Ended(); ++t) show.Tick(0);
}

TEST(GlyphSet, HoldsEveryGlyphTheShowAsksFor) {
  TRecordingFonts fonts;
  RunShow(fonts, {"-nosound"}, 4000);             // the whole show, scene 1 to the end
  RunShow(fonts, {"-nosound", "-scene0"}, 2000);  // the hidden scene's rest of the scroll text
  std::set<TAsked> inSet;
  for (const TGlyphSetEntry& e : ShowGlyphSet())
    for (unsigned char ch : e.Characters) inSet.insert({Lower(e.FontName), FontPixelHeight(e.Points), ch});
  ASSERT_FALSE(fonts.Asked.empty());
  for (const TAsked& a : fonts.Asked)
    EXPECT_TRUE(inSet.count(a)) << "missing: " << std::get<0>(a) << " " << std::get<1>(a) << " px, character "
                                << std::get<2>(a) << " '" << char(std::get<2>(a)) << "'";
}

}  // namespace
