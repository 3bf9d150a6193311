// The browser's font engine: the glyphs of the build-time atlas, found by
// font name (any case) and pixel height. Nothing is rasterised or allocated
// once the engine exists; a glyph the atlas lacks is drawn as nothing.
#include <array>
#include <vector>

#include "platform/fonts/font_names.h"
#include "platform/fonts/i_fonts.h"
#include "platform/web/glyph_atlas.h"

namespace {

struct TStrikeSlots {
  const TAtlasStrike* Strike = nullptr;
  std::array<const TGlyph*, 256> Slots{};
};

class TAtlasFonts final : public IFontEngine {
 public:
  TAtlasFonts() {
    Strikes.resize(AtlasStrikeCount);
    for (size_t s = 0; s < AtlasStrikeCount; ++s) {
      Strikes[s].Strike = &AtlasStrikes[s];
      for (size_t g = 0; g < AtlasStrikes[s].Count; ++g) {
        const TAtlasGlyph& glyph = AtlasGlyphs[AtlasStrikes[s].First + g];
        Strikes[s].Slots[glyph.Character] = &glyph.Glyph;
      }
    }
  }

  TFontMetrics Metrics(const TFont& font) override {
    const TStrikeSlots* strike = Find(font);
    return strike != nullptr ? strike->Strike->Metrics : TFontMetrics{};
  }

  const TGlyph* Glyph(const TFont& font, uint8_t ch) override {
    const TStrikeSlots* strike = Find(font);
    return strike != nullptr ? strike->Slots[ch] : nullptr;
  }

 private:
  const TStrikeSlots* Find(const TFont& font) const {
    const int32_t px = FontPixelHeight(font.Size);
    for (const TStrikeSlots& s : Strikes)
      if (s.Strike->PixelHeight == px && SameFontName(s.Strike->FontName, font.Name)) return &s;
    return nullptr;
  }

  std::vector<TStrikeSlots> Strikes;
};

}  // namespace

std::unique_ptr<IFontEngine> CreateFontEngine() { return std::make_unique<TAtlasFonts>(); }
