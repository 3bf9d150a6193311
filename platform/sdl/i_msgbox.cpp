/*
 * Shows a modal message box in a window of its own. WrapText breaks the message to a fixed width
 * through a measuring callback, LayOut sizes the box from TBoxText's FreeType widths, and Draw
 * paints the text and an OK button once into a 565 TSurface. Show expands that surface into an
 * ARGB streaming texture. ShowMessageBox then waits on SDL events until ClosesBox accepts one,
 * repainting on exposure, pushing a quit back for the main loop and passing other non-key events
 * to the caller.
 */
#include "platform/sdl/i_msgbox.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "platform/fonts/i_fonts.h"
#include "platform/sdl/i_video.h"
#include "render/surface.h"

// Greedy wrap. Each step takes the blanks before the next word plus the word, and keeps them if
// the grown line still fits; otherwise it starts a new line with the word alone, so blanks at a
// wrap are dropped while blanks after an explicit newline stay. With width counting characters and
// maxWidth 10, "aaa bbbb ccccc" gives "aaa bbbb" (8) and then "ccccc", since adding " ccccc" makes
// 14.
std::vector<std::string> WrapText(std::string_view text, int32_t maxWidth,
                                  const std::function<int32_t(std::string_view)>& width) {
  std::vector<std::string> lines;
  size_t pos = 0;
  std::string line;
  bool lineEmpty = true;
  auto flush = [&] {
    lines.push_back(line);
    line.clear();
    lineEmpty = true;
  };
  while (pos < text.size()) {
    if (text[pos] == '\n') {
      flush();
      ++pos;
      continue;
    }
    // The blanks before the next word, then the word.
    size_t wordStart = pos;
    while (wordStart < text.size() && text[wordStart] == ' ') ++wordStart;
    size_t wordEnd = wordStart;
    while (wordEnd < text.size() && text[wordEnd] != ' ' && text[wordEnd] != '\n') ++wordEnd;
    const std::string_view blanks = text.substr(pos, wordStart - pos);
    std::string_view word = text.substr(wordStart, wordEnd - wordStart);
    pos = wordEnd;
    // Blanks with no word after them, running to a newline or to the end, are dropped once a line
    // has been emitted.
    if (lineEmpty && !lines.empty() && word.empty()) continue;  // blanks at a break
    std::string candidate = line;
    candidate.append(blanks);
    candidate.append(word);
    // The first piece of a line is always taken, even if it is too wide; the loop below splits it.
    if (lineEmpty || width(candidate) <= maxWidth) {
      line = std::move(candidate);
    } else {
      flush();  // the blanks between the lines are where the line was broken
      line.assign(word);
    }
    lineEmpty = line.empty();
    // A word wider than a whole line is broken between characters.
    while (width(line) > maxWidth && line.size() > 1) {
      size_t fit = 1;
      while (fit + 1 <= line.size() && width(std::string_view(line).substr(0, fit + 1)) <= maxWidth) ++fit;
      std::string rest = line.substr(fit);
      line.resize(fit);
      flush();
      line = std::move(rest);
      lineEmpty = line.empty();
    }
  }
  // An empty message still yields one empty line.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

namespace {

constexpr int32_t Margin = 16;
constexpr int32_t MaxTextWidth = 420;
constexpr int32_t ButtonW = 80, ButtonH = 26;

// Sizes in the box window's pixels; the same Button rectangle is drawn and hit-tested.
struct TBoxLayout {
  int32_t Width = 0, Height = 0, LineHeight = 16;
  SDL_Rect Button{0, 0, 0, 0};
  std::vector<std::string> Lines;
};

// Clipped to the surface, and nothing is drawn for a zero or negative size. The colour is
// converted once and written as 16-bit values, matching the 565 surface.
void FillRect(TSurface& s, int32_t left, int32_t top, int32_t w, int32_t h, TColor rgb) {
  const uint16_t v = uint16_t(DeviceColor(s, rgb));
  for (int32_t y = std::max(top, 0); y < std::min(top + h, s.Height); ++y)
    for (int32_t x = std::max(left, 0); x < std::min(left + w, s.Width); ++x) s.Row(y)[x] = v;
}

void FrameRect(TSurface& s, int32_t left, int32_t top, int32_t w, int32_t h, TColor rgb) {
  FillRect(s, left, top, w, 1, rgb);
  FillRect(s, left, top + h - 1, w, 1, rgb);
  FillRect(s, left, top, 1, h, rgb);
  FillRect(s, left + w - 1, top, 1, h, rgb);
}

// The box's own text: a sans-serif face found through fontconfig, drawn
// with FreeType's grey levels blended onto the box's surface.
class TBoxText {
 public:
  // On any failure Face stays null: Width then counts 7 pixels a character, Draw draws nothing,
  // and LineHeight 16 and Ascent 12 remain. Metrics are in 26.6 fixed point, so >> 6 gives whole
  // pixels.
  TBoxText() {
    if (FT_Init_FreeType(&Library) != 0) return;
    std::string file;
    int index = 0;
    if (!MatchFontFamily("sans-serif", file, index) || FT_New_Face(Library, file.c_str(), index, &Face) != 0) {
      Face = nullptr;
      return;
    }
    FT_Set_Pixel_Sizes(Face, 0, 13);
    LineHeight = int32_t(Face->size->metrics.height >> 6);
    Ascent = int32_t(Face->size->metrics.ascender >> 6);
  }
  ~TBoxText() {
    if (Face != nullptr) FT_Done_Face(Face);
    if (Library != nullptr) FT_Done_FreeType(Library);
  }
  TBoxText(const TBoxText&) = delete;
  TBoxText& operator=(const TBoxText&) = delete;

  int32_t Width(std::string_view s) const {
    int32_t w = 0;
    for (char c : s) w += Advance(c);
    return w;
  }
  // Text with the top of its line at (x, y).
  void Draw(TSurface& surface, int32_t x, int32_t y, std::string_view s, TColor rgb) const {
    if (Face == nullptr) return;
    for (char c : s) {
      // Each byte is loaded as a character code of its own. A glyph that fails to load is skipped
      // without moving the pen, matching Advance's zero.
      if (FT_Load_Char(Face, uint8_t(c), FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot g = Face->glyph;
        // Ascent puts the baseline below y, and bitmap_top is the glyph's height above it.
        Blend(surface, x + g->bitmap_left, y + Ascent - g->bitmap_top, g->bitmap, rgb);
        x += int32_t(g->advance.x >> 6);
      }
    }
  }
  int32_t LineHeight = 16;
  int32_t Ascent = 12;

 private:
  int32_t Advance(char c) const {
    if (Face == nullptr) return 7;
    if (FT_Load_Char(Face, uint8_t(c), FT_LOAD_DEFAULT) != 0) return 0;
    return int32_t(Face->glyph->advance.x >> 6);
  }
  static void Blend(TSurface& s, int32_t left, int32_t top, const FT_Bitmap& bitmap, TColor rgb) {
    for (int32_t j = 0; j < int32_t(bitmap.rows); ++j)
      for (int32_t i = 0; i < int32_t(bitmap.width); ++i) {
        const int32_t x = left + i, y = top + j;
        if (x < 0 || y < 0 || x >= s.Width || y >= s.Height) continue;
        const uint32_t a = bitmap.buffer[j * bitmap.pitch + i];
        if (a == 0) continue;
        const uint32_t under = ExpandPixel(s.Layout, s.Pixel(x, y));
        // Rounded blend: foreground 0 over background 240 at coverage 128 gives (0 + 240 * 127 +
        // 127) / 255 = 120.
        auto mix = [&](uint32_t fg, uint32_t bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
        // TColor's low byte is paired with bits 16 to 23 of the expanded pixel as red, and its
        // third byte with the low byte as blue.
        const TColor out = RGB(int32_t(mix(rgb & 0xFF, (under >> 16) & 0xFF)),
                               int32_t(mix((rgb >> 8) & 0xFF, (under >> 8) & 0xFF)),
                               int32_t(mix((rgb >> 16) & 0xFF, under & 0xFF)));
        s.Row(y)[x] = uint16_t(DeviceColor(s, out));
      }
  }
  FT_Library Library = nullptr;
  FT_Face Face = nullptr;
};

TBoxLayout LayOut(const TBoxText& text, const std::string& message) {
  TBoxLayout box;
  box.LineHeight = text.LineHeight;
  box.Lines = WrapText(message, MaxTextWidth, [&](std::string_view s) { return text.Width(s); });
  int32_t textW = 0;
  for (const std::string& line : box.Lines) textW = std::max(textW, text.Width(line));
  // The content is at least 168 pixels wide, so the box is at least 200. A widest line of 100
  // gives max(100, 80, 168) + 32 = 200, with the button at x = (200 - 80) / 2 = 60.
  box.Width = std::max({textW, ButtonW, 200 - 2 * Margin}) + 2 * Margin;
  const int32_t textH = int32_t(box.Lines.size()) * box.LineHeight;
  box.Button = SDL_Rect{(box.Width - ButtonW) / 2, Margin + textH + Margin, ButtonW, ButtonH};
  // Two lines of 16 pixels put the button at y 16 + 32 + 16 = 64 and make the height 64 + 26 + 12
  // = 102.
  box.Height = box.Button.y + ButtonH + Margin * 3 / 4;
  return box;
}

void Draw(TSurface& s, const TBoxText& text, const TBoxLayout& box) {
  FillRect(s, 0, 0, s.Width, s.Height, RGB(240, 240, 240));
  for (size_t i = 0; i < box.Lines.size(); ++i)
    text.Draw(s, Margin, Margin + int32_t(i) * box.LineHeight, box.Lines[i], RGB(0, 0, 0));
  const SDL_Rect& b = box.Button;
  FillRect(s, b.x, b.y, b.w, b.h, RGB(225, 225, 225));
  FrameRect(s, b.x, b.y, b.w, b.h, RGB(0, 120, 215));
  text.Draw(s, b.x + (b.w - text.Width("OK")) / 2, b.y + (b.h - box.LineHeight) / 2, "OK", RGB(0, 0, 0));
}

void Show(SDL_Renderer* renderer, SDL_Texture* texture, const TSurface& s) {
  void* pixels = nullptr;
  int pitch = 0;
  // Rows are written at the texture's own pitch. If the texture is missing or the lock fails, the
  // renderer is still presented.
  if (texture != nullptr && SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    for (int32_t y = 0; y < s.Height; ++y) {
      auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch));
      for (int32_t x = 0; x < s.Width; ++x) dst[x] = ExpandPixel(s.Layout, s.Pixel(x, y));
    }
    SDL_UnlockTexture(texture);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer);
}

bool ClosesBox(const SDL_Event& e, uint32_t boxId, const SDL_Rect& button) {
  switch (e.type) {
    case SDL_KEYDOWN:
      // Modal: a key pressed in any of the program's windows goes to the box.
      return e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
             e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_SPACE;
    case SDL_MOUSEBUTTONUP: {
      const SDL_Point p{e.button.x, e.button.y};
      // The event point and button are both in the box window's coordinates, so only a left
      // release over the button in that window counts.
      return e.button.windowID == boxId && e.button.button == SDL_BUTTON_LEFT && SDL_PointInRect(&p, &button);
    }
    case SDL_WINDOWEVENT:
      return e.window.windowID == boxId && e.window.event == SDL_WINDOWEVENT_CLOSE;
    default:
      return false;
  }
}

}  // namespace

void ShowMessageBox(const char* caption, const std::string& text,
                    const std::function<void(const SDL_Event&)>& others) {
  const TBoxText boxText;
  const TBoxLayout box = LayOut(boxText, text);
  SDL_Window* win = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, box.Width,
                                     box.Height, SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
  if (win == nullptr) return;
  SDL_ShowCursor(SDL_DISABLE);
  // Drawn into the window's own pixels where the desktop offers them (X11);
  // elsewhere (Wayland) by whatever renderer SDL has.
  SDL_Renderer* renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  // If no renderer can be made, the box shows nothing but still waits for its closing events.
  if (renderer == nullptr) renderer = SDL_CreateRenderer(win, -1, 0);
  SDL_Texture* texture = renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                                 SDL_TEXTUREACCESS_STREAMING, box.Width, box.Height)
                                             : nullptr;
  TSurface surface;
  surface.Allocate(box.Width, box.Height, TPixelLayout::Layout565);
  Draw(surface, boxText, box);
  if (renderer != nullptr) Show(renderer, texture, surface);
  SDL_RaiseWindow(win);
  // Key presses queued before the box appeared are dropped. ClosesBox accepts Enter, Space or
  // Escape from any window, so a pending one would close the box at once.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);

  const uint32_t boxId = SDL_GetWindowID(win);
  SDL_Event e;
  while (SDL_WaitEvent(&e)) {
    if (ClosesBox(e, boxId, box.Button)) break;
    if (e.type == SDL_QUIT) {
      SDL_PushEvent(&e);  // the message loop still has to see it
      break;
    }
    // The box's own window events other than close stop here; an exposure repaints from the kept
    // surface.
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == boxId) {
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED && renderer != nullptr) Show(renderer, texture, surface);
      continue;
    }
    // Keys never reach the callback; mouse and window events of other windows do.
    if (others && e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) others(e);
  }
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(win);
}
