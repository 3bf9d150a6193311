// The show's texts by font and size, in one place: the scroller's rows
// (verdana 20), the plasma caption and the credits (fixedsys 14), the title
// (fixedsys 40) and the monogram pictogram (wingdings 50).
#include "tools/glyph_atlas/glyph_set.h"

#include <set>

#include "app/form.h"

namespace {

std::string Characters(const std::vector<const char*>& texts) {
  std::set<unsigned char> bytes;
  for (const char* text : texts)
    for (const char* c = text; *c != 0; ++c) bytes.insert(static_cast<unsigned char>(*c));
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::vector<TGlyphSetEntry> ShowGlyphSet() {
  std::vector<const char*> scroll(ScrollLines + 1, ScrollLines + 81);
  return {
      {"verdana", 20, Characters(scroll)},
      {"fixedsys", 14,
       Characters({"butterbrot mit marmelade", "512k intro by ZUB", "code, music: Vardek  support: jelko"})},
      {"fixedsys", 40, Characters({"DRIFTMOSAIC-B"})},
      {"wingdings", 50, Characters({":"})},
  };
}
