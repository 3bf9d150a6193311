// The table of every glyph the show can draw: it holds exactly the glyphs the
// scenes ask the font engine for, and the reset has them all made before the
// first frame.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "app/show_glyphs.h"
#include "platform/fonts/i_fonts.h"
#include "platform/headless/headless_show.h"
#include "tests/test_common.h"
#include "tests/test_fonts.h"

namespace {

using TGlyphKey = std::tuple<std::string, int32_t, uint8_t>;

// The glyphs asked for while the show runs from the option for the ticks.
std::set<TGlyphKey> GlyphsDrawn(const char* option, int ticks) {
  TRecordingFonts fonts(*SharedFonts());
  THeadlessShow show({"-nosound", option}, 1u, 0, TPixelLayout::Layout565, &fonts);
  EXPECT_TRUE(show.Start());
  // Every glyph of every text straight from the engine, so that each is seen.
  show.Form->DXDraw1.SurfaceCanvas().GlyphSource = TGlyphSource::Engine;
  fonts.Recording = true;
  for (int t = 0; t < ticks && !show.Ended(); ++t) show.Tick(0);
  std::set<TGlyphKey> drawn;
  for (const auto& u : fonts.Uses) drawn.insert({u.Name, u.Size, u.Ch});
  return drawn;
}

}  // namespace

TEST(ShowGlyphs, OneSetPerFontAndSizeTheScenesWriteIn) {
  const std::vector<TGlyphSet>& sets = ShowGlyphSets();
  ASSERT_EQ(sets.size(), 4u);
  const struct { const char* name; int32_t size; const char* characters; } want[] = {
      {"verdana", 20, nullptr},  // the scroll text, checked against the scenes below
      {"fixedsys", 14, nullptr},
      {"wingdings", 50, ":"},
      {"fixedsys", 40, "-ABCDFIMORST"},  // "DRIFTMOSAIC-B", each letter once, in byte order
  };
  for (size_t k = 0; k < sets.size(); ++k) {
    EXPECT_STREQ(sets[k].Font.Name, want[k].name);
    EXPECT_EQ(sets[k].Font.Size, want[k].size);
    if (want[k].characters != nullptr) {
      EXPECT_EQ(sets[k].Characters, want[k].characters);
    }
  }
}

TEST(ShowGlyphs, HoldExactlyTheGlyphsTheScenesDraw) {
  // The whole show from scene 1 (scroller, caption, title and credits), and
  // the hidden scene up to its last scroll row (which shows on call 1593).
  std::set<TGlyphKey> drawn = GlyphsDrawn("-scene1", 3000);
  const std::set<TGlyphKey> hidden = GlyphsDrawn("-scene0", 1700);
  drawn.insert(hidden.begin(), hidden.end());
  std::set<TGlyphKey> table;
  for (const TGlyphSet& set : ShowGlyphSets())
    for (char c : set.Characters) table.insert({set.Font.Name, set.Font.Size, uint8_t(c)});
  for (const TGlyphKey& k : drawn)
    EXPECT_TRUE(table.count(k)) << "drawn, not in the table: " << std::get<0>(k) << " " << std::get<1>(k) << " '"
                                << char(std::get<2>(k)) << "'";
  for (const TGlyphKey& k : table)
    EXPECT_TRUE(drawn.count(k)) << "in the table, never drawn: " << std::get<0>(k) << " " << std::get<1>(k) << " '"
                                << char(std::get<2>(k)) << "'";
}

TEST(ShowGlyphs, TheResetHasEveryGlyphMadeBeforeTheFirstFrame) {
  // A font engine of its own, which has made nothing yet: after the reset,
  // asking for any glyph of the table costs FreeType nothing more.
  std::unique_ptr<IFontEngine> fonts = CreateFontEngine();
  THeadlessShow show({"-nosound", "-scene1"}, 1u, 0, TPixelLayout::Layout565, fonts.get());
  ASSERT_TRUE(show.Start());
  const uint64_t before = FreeTypeAllocationCount();
  for (const TGlyphSet& set : ShowGlyphSets())
    for (char c : set.Characters) ASSERT_NE(fonts->Glyph(set.Font, uint8_t(c)), nullptr) << c;
  EXPECT_EQ(FreeTypeAllocationCount(), before);
}
