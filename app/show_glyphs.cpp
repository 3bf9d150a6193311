/*
 * Gathers, for each font name and size the show writes in, the distinct characters of its texts:
 * the scroll rows first, then the captions. The sets are built once into a static vector and
 * handed to the canvas, which rasterises every glyph before any frame needs it.
 */
#include "app/show_glyphs.h"

#include <algorithm>
#include <cstring>

#include "app/form.h"

const TShowText CaptionTexts[5] = {
    {"fixedsys", 14, "butterbrot mit marmelade"},             // scene 3
    {"wingdings", 50, ":"},                                   // scene 7: the symbol
    {"fixedsys", 40, "DRIFTMOSAIC-B"},                        // the title
    {"fixedsys", 14, "512k intro by ZUB"},                    // the credits
    {"fixedsys", 14, "code, music: Vardek  support: jelko"},
};

namespace {

// Finds a set by exact name and size with a linear search, and appends a new empty one when none
// matches.
TGlyphSet& SetFor(std::vector<TGlyphSet>& sets, const char* name, int32_t size) {
  for (TGlyphSet& set : sets)
    if (std::strcmp(set.Font.Name, name) == 0 && set.Font.Size == size) return set;
  TGlyphSet set;
  set.Font.SetName(name);
  set.Font.Size = size;
  sets.push_back(set);
  return sets.back();
}

void AddCharacters(TGlyphSet& set, const char* text) {
  for (const char* c = text; *c != 0; ++c)
    if (set.Characters.find(*c) == std::string::npos) set.Characters += *c;
}

std::vector<TGlyphSet> MakeShowGlyphSets() {
  std::vector<TGlyphSet> sets;
  TGlyphSet& scroll = SetFor(sets, ScrollFontName, ScrollFontSize);
  // ScrollLines is read at indices 1 to 80.
  for (int n = 1; n <= 80; ++n) AddCharacters(scroll, ScrollLines[n]);
  for (const TShowText& t : CaptionTexts) AddCharacters(SetFor(sets, t.FontName, t.Size), t.Text);
  for (TGlyphSet& set : sets)
    std::sort(set.Characters.begin(), set.Characters.end(),
              [](char a, char b) { return uint8_t(a) < uint8_t(b); });
  return sets;
}

}  // namespace

const std::vector<TGlyphSet>& ShowGlyphSets() {
  // Built on the first call and shared by every later reset.
  static const std::vector<TGlyphSet> sets = MakeShowGlyphSets();
  return sets;
}

void PrepareShowGlyphs(TCanvas& canvas) {
  for (const TGlyphSet& set : ShowGlyphSets()) canvas.PrepareGlyphs(set.Font, set.Characters);
}
