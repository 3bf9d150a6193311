// Every glyph the show can draw, in one place: the font names and sizes the
// scenes write in, and the characters of every text they write in each. The
// canvas set-up rasterises all of them before the first frame, so that no
// frame waits for (or allocates) a glyph; a build-time tool can render the
// same set into an atlas that stands in for the font engine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/canvas.h"

// A text the show writes through the canvas, in the font the scene sets for
// it. The scroll rows are all in one font (ScrollFont below).
struct TShowText {
  const char* FontName;
  int32_t Size;  // points
  const char* Text;
};

// The captions of scene 3 and the symbol, title and credits of scene 7.
extern const TShowText CaptionTexts[5];
// The scroller's font: every row of ScrollLines is written in it.
constexpr const char* ScrollFontName = "verdana";
constexpr int32_t ScrollFontSize = 20;

// One font at one size and every character the show draws in it, each once,
// in ascending order of its byte value; blanks count, since the canvas asks
// for their advance. The font's look (bold, the symbol font's pictograms)
// comes from its name: the font engine maps each name to its face.
struct TGlyphSet {
  TFont Font;  // name and size; colour and character set do not change a glyph
  std::string Characters;
};

// The sets, one per font name and size, in the order they first appear:
// the scroll text, then the captions. Made at the first call.
const std::vector<TGlyphSet>& ShowGlyphSets();

// Has the canvas's font engine make the metrics and every glyph of every
// set, so that the frames find them all made.
void PrepareShowGlyphs(TCanvas& canvas);
