// The drawing canvas of a surface: text and a rounded rectangle, with a font,
// a brush and a pen whose settings persist from one use to the next.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "render/glyph_masks.h"
#include "render/surface.h"
#include "render/types.h"

enum class TBrushStyle : uint8_t { bsSolid, bsClear };
enum class TPenMode : uint8_t { pmCopy, pmXor };

constexpr uint8_t DEFAULT_CHARSET = 1;

struct TFont {
  char Name[32] = "MS Sans Serif";
  int32_t Size = 8;  // points
  TColor Color = 0;
  uint8_t Charset = DEFAULT_CHARSET;

  void SetName(const char* name) {
    std::strncpy(Name, name, sizeof Name - 1);
    Name[sizeof Name - 1] = 0;
  }
};

struct TBrush {
  TBrushStyle Style = TBrushStyle::bsSolid;
  TColor Color = 0xFFFFFF;
  // Setting the colour while the style is clear makes the brush solid again.
  void SetColor(TColor color) {
    Color = color;
    if (Style == TBrushStyle::bsClear) Style = TBrushStyle::bsSolid;
  }
};

struct TPen {
  TColor Color = 0;
  TPenMode Mode = TPenMode::pmCopy;
};

// One monochrome glyph as the font engine caches it: Bits holds Width x Height
// bytes, nonzero where the glyph has a pixel. Left/Top place the bitmap
// relative to the pen position on the baseline (Top is the rows above it).
struct TGlyph {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0, Advance = 0;
  const uint8_t* Bits = nullptr;
};

struct TFontMetrics {
  int32_t Ascent = 0;   // pixels from the top of the text cell to the baseline
  int32_t Height = 0;   // pixels of the whole text cell
};

// Supplies the canvas's glyphs by font name, size and character byte; the
// font's colour and character set do not change a glyph. The desktop's
// engine (platform/fonts) rasterises each glyph with FreeType at its first
// request and keeps it; another engine may answer from glyphs rendered ahead
// of time. Either way, what has been asked for once comes back the same,
// without allocating: the show asks for every glyph it draws before its
// first frame (TCanvas::PrepareGlyphs). The canvas relies on that: it asks
// for a font's metrics and each of its glyphs once and keeps what it needs.
class IFontEngine {
 public:
  virtual ~IFontEngine() = default;
  // The text cell of the font: its height and where its baseline lies.
  virtual TFontMetrics Metrics(const TFont& font) = 0;
  // Null when the character has nothing to draw.
  virtual const TGlyph* Glyph(const TFont& font, uint8_t ch) = 0;
};

// Where the canvas's text takes its glyphs from: its own copies, made once
// per font and character and drawn a block of pixels at a time, or the font
// engine, asked for every glyph of every text and drawn a pixel at a time
// from the glyph's bytes. Both give the same pixels; the second is the plain
// way that the first is checked against, and it shows a test every glyph
// that a text asks for.
enum class TGlyphSource : uint8_t { Kept, Engine };

class TCanvas {
 public:
  TFont Font;
  TBrush Brush;
  TPen Pen;
  TGlyphSource GlyphSource = TGlyphSource::Kept;

  // Another engine than before drops the glyphs kept from the old one.
  void Attach(TSurface* surface, IFontEngine* fonts);
  bool HasContext() const { return ContextHeld; }

  // Text with its top-left corner at (x, y) in the current font.
  void TextOut(int32_t x, int32_t y, const char* text);
  // Rounded rectangle within (left, top, right, bottom), right and bottom
  // exclusive, corners quarter-ellipses of width w and height h.
  void RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h);

  // Has the font engine make the font's metrics and the glyphs of these
  // characters now, before any frame, and makes the canvas's own form of
  // them, so that text in them later draws without asking the engine or
  // allocating. Draws nothing and takes no context.
  void PrepareGlyphs(const TFont& font, std::string_view characters);

  // Gives the drawing context back; the settings stay.
  void Release() { ContextHeld = false; }

 private:
  // A glyph as the canvas draws it: the engine's placement and advance, and
  // its pixels as bit masks. Made at the first use of the character in the
  // font and kept.
  struct TCanvasGlyph {
    bool Known = false;    // the engine has been asked for it
    bool Present = false;  // the engine has it (it may still draw nothing)
    int32_t Left = 0, Top = 0, Advance = 0;
    TGlyphMasks Masks;
  };
  // One font (name and size: colour and character set do not change a
  // glyph) with its metrics and the glyphs asked for so far.
  struct TFontGlyphs {
    char Name[sizeof(TFont::Name)] = {};
    int32_t Size = 0;
    TFontMetrics Metrics;
    std::array<TCanvasGlyph, 256> Glyphs;
    bool Is(const TFont& font) const { return Size == font.Size && std::strncmp(Name, font.Name, sizeof Name) == 0; }
  };

  void TakeContext() { ContextHeld = true; }
  template <class TGlyphAt>
  void WriteText(int32_t x, int32_t y, const char* text, const TFontMetrics& metrics, TGlyphAt glyph);
  // The font's glyphs: those of the last font drawn in while the font stays
  // the same, found or made once when it changes.
  TFontGlyphs& GlyphsOf(const TFont& font);
  const TCanvasGlyph& GlyphOf(TFontGlyphs& glyphs, const TFont& font, uint8_t ch) {
    TCanvasGlyph& g = glyphs.Glyphs[ch];
    if (!g.Known) Learn(g, font, ch);
    return g;
  }
  void Learn(TCanvasGlyph& glyph, const TFont& font, uint8_t ch);

  TSurface* Surface = nullptr;
  IFontEngine* Fonts = nullptr;
  bool ContextHeld = false;
  std::vector<std::unique_ptr<TFontGlyphs>> FontsUsed;
  TFontGlyphs* LastFont = nullptr;
};
