// A font engine for tests that notes which glyphs the canvas asks for, and
// hands each request on to a real engine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/canvas.h"

class TRecordingFonts final : public IFontEngine {
 public:
  explicit TRecordingFonts(IFontEngine& real) : Real(real) {}
  struct TUse {
    std::string Name;
    int32_t Size;
    uint8_t Ch;
  };
  std::vector<TUse> Uses;  // while Recording, one per glyph asked for
  bool Recording = false;

  TFontMetrics Metrics(const TFont& font) override { return Real.Metrics(font); }
  const TGlyph* Glyph(const TFont& font, uint8_t ch) override {
    if (Recording) Uses.push_back({font.Name, font.Size, ch});
    return Real.Glyph(font, ch);
  }

 private:
  IFontEngine& Real;
};
