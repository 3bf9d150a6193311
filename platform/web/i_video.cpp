// The frame on the page's canvas. The conversion to RGBA happens here, once
// per presented frame, through a table made when the display opens; the page
// puts the picture on its canvas at the next animation frame and scales it
// with sharp pixels.
#include <emscripten.h>

#include "platform/pixel_rgb.h"
#include "platform/web/i_web.h"

// The page's side (platform/web/page/show.js).
EM_JS(void, PagePresent, (const uint32_t* rgba, int32_t width, int32_t height, int isFrame), {
  DriftPage.present(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height, isFrame);
});

void TCanvasPresenter::Prepare(int32_t width, int32_t height, TPixelLayout layout) {
  if (Lookup.empty() || layout != Layout) {
    Layout = layout;
    // Canvas bytes are R, G, B, A: little-endian 0xAABBGGRR.
    FillPixelTable(Lookup, layout, [](uint32_t rgb) {
      return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    });
  }
  Width = width;
  Height = height;
  Picture.assign(size_t(width) * size_t(height), 0xFF000000u);
}

void TCanvasPresenter::Present(const TSurface& frame) {
  if (frame.Width != Width || frame.Height != Height || Picture.empty()) return;
  uint32_t* out = Picture.data();
  for (int32_t y = 0; y < Height; ++y) {
    const uint16_t* row = frame.Row(y);
    for (int32_t x = 0; x < Width; ++x) *out++ = Lookup[row[x]];
  }
  PagePresent(Picture.data(), Width, Height, 1);
}

void TCanvasPresenter::Black() {
  if (Picture.empty()) return;
  std::fill(Picture.begin(), Picture.end(), 0xFF000000u);
  PagePresent(Picture.data(), Width, Height, 0);
}

bool TWebDisplay::Open(bool, const TDisplayMode& requested, TDisplayMode& obtained) {
  // The canvas is made at the size asked for, at 16 bits: full screen or
  // not, the page shows it scaled to what the user chose.
  obtained = requested;
  obtained.BitCount = 16;
  obtained.GreenMask = GreenMaskOf(Layout);
  obtained.Pitch = 0;
  Canvas.Prepare(obtained.Width, obtained.Height, Layout);
  return obtained.Width > 0 && obtained.Height > 0;
}
