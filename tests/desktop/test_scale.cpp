// The full-screen picture: the frame scaled in one pass into the window's
// pixels must equal, pixel for pixel, a plain reference (every output pixel
// computed on its own from the formula) and SDL's software renderer, which
// drew the picture before; for screens that are whole multiples of
// 512 x 384 and screens that are not, frames of both layouts, and outputs
// of 4 and 2 bytes a pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sdl/i_scale.h"
#include "platform/sdl/i_video.h"

namespace {

// Every 16-bit value appears: pixel (x, y) holds (y * 512 + x) mod 65536,
// turned so that neighbouring rows and columns differ.
TSurface PatternFrame(TPixelLayout layout) {
  TSurface frame;
  frame.Allocate(512, 384, layout);
  for (int32_t y = 0; y < 384; ++y)
    for (int32_t x = 0; x < 512; ++x) frame.Row(y)[x] = uint16_t((y * 512 + x) * 40503u);
  return frame;
}

struct TScreen {
  int32_t W, H;
};
const TScreen Screens[] = {{512, 384}, {1024, 768}, {1366, 768}, {1280, 1024}, {1920, 1080}, {800, 600},
                           {640, 480}, {1000, 700}, {2560, 1440}, {3840, 2160}};
const uint32_t Formats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB565,
                            SDL_PIXELFORMAT_RGB555};
const TPixelLayout Layouts[] = {TPixelLayout::Layout565, TPixelLayout::Layout555};

// An output filled with a value the picture never holds, and the picture
// drawn into it as the display draws it.
struct TDrawn {
  SDL_Surface* Surface;
  SDL_Rect Picture;
  ~TDrawn() { SDL_FreeSurface(Surface); }
};

constexpr uint32_t Untouched = 0x5A5A5A5A;

SDL_Surface* Blank(const TScreen& s, uint32_t format) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, s.W, s.H, 0, format);
  std::memset(surface->pixels, 0x5A, size_t(surface->pitch) * size_t(s.H));
  return surface;
}

uint32_t At(const SDL_Surface* s, int32_t x, int32_t y) {
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
  if (s->format->BytesPerPixel == 4) return reinterpret_cast<const uint32_t*>(p)[x];
  return reinterpret_cast<const uint16_t*>(p)[x];
}

// The one-pass scaler, as the display uses it.
void DrawWithScaler(const TSurface& frame, SDL_Surface* out, SDL_Rect& picture) {
  picture = FitPicture(out->w, out->h, frame.Width, frame.Height);
  TScaleMap map;
  map.Build(frame.Width, frame.Height, picture.w, picture.h);
  TPixelTable table;
  BuildPixelTable(frame.Layout, *out->format, table);
  const int32_t bytes = out->format->BytesPerPixel;
  ScaleFrame(frame, map, table,
             TOutput{static_cast<uint8_t*>(out->pixels) + size_t(picture.y) * size_t(out->pitch) +
                         size_t(picture.x) * size_t(bytes),
                     out->pitch, bytes});
}

// Counts the output pixels that differ from the plain reference: inside the
// picture, output (x, y) shows frame pixel (sx, sy) with
// sx = (step / 2 + x * step) >> 16, step = (512 << 16) / picture width (the
// same for rows), its channels widened by repeating their top bits and
// mapped to the output format; outside it, nothing is written.
int64_t DifferencesFromReference(const TSurface& frame, const SDL_Surface* out, const SDL_Rect& picture) {
  const uint32_t stepX = (512u << 16) / uint32_t(picture.w), stepY = (384u << 16) / uint32_t(picture.h);
  int64_t wrong = 0;
  for (int32_t y = 0; y < out->h; ++y)
    for (int32_t x = 0; x < out->w; ++x) {
      const bool inside = x >= picture.x && x < picture.x + picture.w && y >= picture.y && y < picture.y + picture.h;
      uint32_t expected = out->format->BytesPerPixel == 4 ? Untouched : (Untouched & 0xFFFF);
      if (inside) {
        const uint32_t sx = (stepX / 2 + uint32_t(x - picture.x) * stepX) >> 16;
        const uint32_t sy = (stepY / 2 + uint32_t(y - picture.y) * stepY) >> 16;
        const uint32_t rgb = WidenToRgb(frame.Layout, frame.Pixel(int32_t(sx), int32_t(sy)));
        expected = SDL_MapRGB(out->format, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
      }
      wrong += At(out, x, y) != expected;
    }
  return wrong;
}

TEST(FullScreenScaler, EqualsThePlainReferenceForEveryScreenLayoutAndFormat) {
  for (const TPixelLayout layout : Layouts) {
    const TSurface frame = PatternFrame(layout);
    for (const uint32_t format : Formats)
      for (const TScreen& screen : Screens) {
        SCOPED_TRACE(testing::Message() << screen.W << "x" << screen.H << " " << SDL_GetPixelFormatName(format)
                                        << (layout == TPixelLayout::Layout565 ? " 565" : " 555"));
        SDL_Surface* out = Blank(screen, format);
        SDL_Rect picture{};
        DrawWithScaler(frame, out, picture);
        EXPECT_EQ(DifferencesFromReference(frame, out, picture), 0);
        SDL_FreeSurface(out);
      }
  }
}

// SDL's software renderer, as the show presented before: the frame widened
// into a 512 x 384 ARGB8888 texture, then copied nearest-neighbour into the
// picture rectangle of a black window.
TEST(FullScreenScaler, EqualsSdlsSoftwareRendererInsideThePictureAndLeavesTheBordersAlone) {
  for (const TPixelLayout layout : Layouts) {
    const TSurface frame = PatternFrame(layout);
    for (const uint32_t format : {uint32_t(SDL_PIXELFORMAT_RGB888), uint32_t(SDL_PIXELFORMAT_RGB565)})
      for (const TScreen& screen : Screens) {
        SCOPED_TRACE(testing::Message() << screen.W << "x" << screen.H << " " << SDL_GetPixelFormatName(format));
        SDL_Surface* sdl = Blank(screen, format);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(sdl);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 512, 384);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        std::vector<uint32_t> argb(512 * 384);
        for (int32_t y = 0; y < 384; ++y)
          for (int32_t x = 0; x < 512; ++x) argb[size_t(y) * 512 + size_t(x)] = ExpandPixel(layout, frame.Pixel(x, y));
        SDL_UpdateTexture(texture, nullptr, argb.data(), 512 * 4);
        const SDL_Rect picture = FitPicture(screen.W, screen.H, 512, 384);
        SDL_RenderCopy(renderer, texture, nullptr, &picture);
        SDL_RenderPresent(renderer);

        SDL_Surface* ours = Blank(screen, format);
        SDL_Rect ourPicture{};
        DrawWithScaler(frame, ours, ourPicture);
        int64_t wrong = 0;
        for (int32_t y = 0; y < screen.H; ++y)
          for (int32_t x = 0; x < screen.W; ++x) {
            // RGB888 keeps no alpha: compare the colour bits.
            const uint32_t mask = format == SDL_PIXELFORMAT_RGB888 ? 0xFFFFFFu : 0xFFFFu;
            wrong += (At(sdl, x, y) & mask) != (At(ours, x, y) & mask);
          }
        EXPECT_EQ(wrong, 0);
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(sdl);
        SDL_FreeSurface(ours);
      }
  }
}

TEST(FullScreenScaler, RepeatedRowsAreCopiesAndDistinctRowsAreComputedOnce) {
  // 1024 x 768: every source row shows twice; 1280 x 1024 (2.5 times, no
  // whole multiple): 960 picture rows from 384 distinct source rows.
  TScaleMap map;
  map.Build(512, 384, 1280, 960);
  int distinct = 0;
  for (int32_t y = 0; y < 960; ++y) distinct += y == 0 || map.Row[size_t(y)] != map.Row[size_t(y - 1)];
  EXPECT_EQ(distinct, 384);
  EXPECT_EQ(map.Row[0], 0);
  EXPECT_EQ(map.Row[959], 383);
  // step = (384 << 16) / 960 = 26214; row 2: (13107 + 52428) >> 16 = 0;
  // row 3: (13107 + 78642) >> 16 = 1.
  EXPECT_EQ(map.Row[2], 0);
  EXPECT_EQ(map.Row[3], 1);
  map.Build(512, 384, 1024, 768);
  for (int32_t x = 0; x < 1024; ++x) ASSERT_EQ(map.Column[size_t(x)], x / 2) << x;
}

TEST(FullScreenScaler, FillOutputDrawsOnlyTheGivenArea) {
  std::vector<uint16_t> narrow(6 * 3, 7);
  FillOutput(TOutput{reinterpret_cast<uint8_t*>(narrow.data()), 6 * 2, 2}, 4, 2, 0);
  EXPECT_EQ(narrow, (std::vector<uint16_t>{0, 0, 0, 0, 7, 7, 0, 0, 0, 0, 7, 7, 7, 7, 7, 7, 7, 7}));
  std::vector<uint32_t> wide(3 * 2, 7);
  FillOutput(TOutput{reinterpret_cast<uint8_t*>(wide.data()), 3 * 4, 4}, 2, 2, 0xFF000000u);
  EXPECT_EQ(wide, (std::vector<uint32_t>{0xFF000000u, 0xFF000000u, 7, 0xFF000000u, 0xFF000000u, 7}));
}

}  // namespace
