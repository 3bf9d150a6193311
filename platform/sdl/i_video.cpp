/*
 * Opens the show's window and puts each 16-bit frame on it by one of two paths. The renderer path
 * converts the frame into a frame-sized streaming ARGB8888 texture that the GPU stretches into a
 * letterboxed rect. The software path has ScaleFrame write straight into the window surface's
 * pixels. Both paths convert pixels through a 65,536-entry table that UseTable rebuilds only when
 * the output format or the frame layout changes. HandleEvent keeps the picture alive across device
 * resets, exposures and resizes, raising Lost for TakeLost to report; Close releases everything
 * and runs before each Open and from the destructor.
 */
#include "platform/sdl/i_video.h"

#include <cstring>

#include "app/form.h"

// BitCount comes from the format's bits per pixel. GreenMask is the desktop's own mask only on
// 16-bit desktops whose masks SDL reports, and 0x07E0 otherwise, 32-bit desktops included: a 555
// format reports 15 bits in 2 bytes, becomes 16 and keeps its own mask.
TDisplayMode DesktopDepth(uint32_t pixelFormat) {
  TDisplayMode mode;
  mode.BitCount = int32_t(SDL_BITSPERPIXEL(pixelFormat));
  int bpp = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  const bool masks = SDL_PixelFormatEnumToMasks(pixelFormat, &bpp, &r, &g, &b, &a) == SDL_TRUE;
  // Fifteen bits of colour in 16-bit pixels: a 16-bit desktop with the 555
  // layout, which the show draws.
  if (mode.BitCount == 15 && SDL_BYTESPERPIXEL(pixelFormat) == 2) mode.BitCount = 16;
  mode.GreenMask = (mode.BitCount == 16 && masks) ? g : 0x07E0;
  return mode;
}

// Width and Height pass through from the request and Pitch is cleared; BitCount 0 tells the caller
// the desktop mode could not be read.
TDisplayMode NegotiateDesktopMode(bool fullScreen, const TDisplayMode& requested) {
  TDisplayMode mode = requested;
  mode.Pitch = 0;
  if (fullScreen) {
    // The virtual mode: our own 16-bit picture, whatever the monitor runs at.
    mode.BitCount = 16;
    mode.GreenMask = 0x07E0;
    return mode;
  }
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
    mode.BitCount = 0;
    return mode;
  }
  const TDisplayMode depth = DesktopDepth(desktop.format);
  mode.BitCount = depth.BitCount;
  mode.GreenMask = depth.GreenMask;
  return mode;
}

// Centres the frame's shape in the output, truncating the scaled side. For 1920x1080 and 640x480,
// 1920*480 >= 1080*640, so w = 1080*640/480 = 1440, h = 1080, x = 240, y = 0. Any size of zero or
// less gives an empty rect.
SDL_Rect FitPicture(int32_t outW, int32_t outH, int32_t frameW, int32_t frameH) {
  if (frameW <= 0 || frameH <= 0 || outW <= 0 || outH <= 0) return SDL_Rect{0, 0, 0, 0};
  int64_t w = outW, h = outH;
  // Compare the shapes by cross-multiplying: wider output -> full height.
  if (int64_t(outW) * frameH >= int64_t(outH) * frameW)
    w = int64_t(outH) * frameW / frameH;
  else
    h = int64_t(outW) * frameH / frameW;
  return SDL_Rect{int((outW - w) / 2), int((outH - h) / 2), int(w), int(h)};
}

void BuildPixelTable(TPixelLayout layout, const SDL_PixelFormat& format, TPixelTable& table) {
  // Each entry comes from a colour packed as 0xRRGGBB, mapped into the output's format; 4-byte
  // formats fill Wide, every other format Narrow.
  auto map = [&](uint32_t rgb) { return SDL_MapRGB(&format, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); };
  if (format.BytesPerPixel == 4)
    FillPixelTable(table.Wide, layout, map);
  else
    FillPixelTable(table.Narrow, layout, map);
}

TSdlDisplay::TSdlDisplay() = default;

TSdlDisplay::~TSdlDisplay() { Close(); }

void TSdlDisplay::UseTable(TPixelLayout layout, const SDL_PixelFormat& format) {
  // Keyed on both the SDL format code and the layout, so a run of frames of one layout on one
  // output builds the table once.
  if (TableFormat == format.format && TableLayout == layout) return;
  BuildPixelTable(layout, format, Table);
  TableFormat = format.format;
  TableLayout = layout;
}

bool TSdlDisplay::Open(bool fullScreen, const TDisplayMode& requested, TDisplayMode& obtained) {
  // Closing first means no handle or size from an earlier open survives into this one.
  Close();
  IsFullScreen = fullScreen;
  const TPresentFacts facts = ReadPresentFacts(fullScreen);
  ChosenPath = ChoosePresentPath(facts);
  // Sharp pixels under desktop scaling: the back buffer has the screen's
  // real pixel count, and the picture is scaled to that.
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (ChosenPath == TPresentPath::Renderer &&
      (facts.RenderDriver == "opengl" || facts.RenderDriver == "opengles2" || facts.RenderDriver == "opengles"))
    flags |= SDL_WINDOW_OPENGL;  // made for GL at once: the window keeps its id
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  int w = requested.Width, h = requested.Height;
  if (fullScreen) {
    // A window manager is asked for full screen; without one the window is
    // created at the monitor's size, which the request alone would not give.
    SDL_Rect bounds{0, 0, 0, 0};
    // Fails before any window exists when the monitor's bounds cannot be read.
    if (SDL_GetDisplayBounds(0, &bounds) != 0) return false;
    x = bounds.x;
    y = bounds.y;
    w = bounds.w;
    h = bounds.h;
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  Win = SDL_CreateWindow(FormCaption, x, y, w, h, flags);
  if (Win == nullptr) return false;

  // The frame size and layout must be set before either path opens, since the texture, the maps
  // and the table are all sized from them.
  obtained = Negotiate(fullScreen, requested);
  FrameW = obtained.Width;
  FrameH = obtained.Height;
  FrameLayout = LayoutFromGreenMask(obtained.GreenMask);

  bool drawable = false;
  if (ChosenPath == TPresentPath::Renderer) drawable = OpenRenderer();
  // A failed renderer on x11 turns to window pixels; a software path still without pixels turns to
  // the renderer. Elsewhere a failed renderer path stays undrawable, and the software path goes
  // straight to the renderer.
  if (!drawable && facts.VideoDriver == "x11") {
    ChosenPath = TPresentPath::Software;
    drawable = OpenSoftware();
  }
  if (!drawable && ChosenPath == TPresentPath::Software) {
    // No window pixels to write (a driver without them): the renderer.
    ChosenPath = TPresentPath::Renderer;
    drawable = OpenRenderer();
  }
  // Open still returns true; the zero size in obtained tells the caller, and VisibleUsable reports
  // false while neither a renderer nor a window surface exists.
  if (!drawable) {
    // A window without anything to draw with: no frame surface.
    obtained.Width = obtained.Height = 0;
    FrameW = FrameH = 0;
  }
  Lost = false;
  return true;
}

bool TSdlDisplay::OpenSoftware() {
  if (FrameW <= 0 || FrameH <= 0) return false;
  return TakeWindowSurface();
}

bool TSdlDisplay::TakeWindowSurface() {
  WindowSurface = SDL_GetWindowSurface(Win);
  if (WindowSurface == nullptr) return false;
  const SDL_PixelFormat& format = *WindowSurface->format;
  // Only 2- and 4-byte pixels, the widths the table and ScaleFrame handle; any other leaves the
  // surface unset so Open can try the renderer.
  if (format.BytesPerPixel != 2 && format.BytesPerPixel != 4) {
    WindowSurface = nullptr;
    return false;
  }
  UseTable(FrameLayout, format);
  OutW = WindowSurface->w;
  OutH = WindowSurface->h;
  PictureRect = FitPicture(OutW, OutH, FrameW, FrameH);
  // Maps are built for the picture rect, not the whole surface: ScaleFrame writes only inside it,
  // so the black fill below survives as the border.
  Map.Build(FrameW, FrameH, PictureRect.w, PictureRect.h);
  // The borders are drawn here, once, never per frame.
  FillOutput(TOutput{static_cast<uint8_t*>(WindowSurface->pixels), WindowSurface->pitch, format.BytesPerPixel},
             OutW, OutH, SDL_MapRGB(&format, 0, 0, 0));
  SDL_UpdateWindowSurface(Win);
  return true;
}

bool TSdlDisplay::OpenRenderer() {
  if (Win == nullptr || FrameW <= 0 || FrameH <= 0) return false;
  const int index = AcceleratedRenderDriver();
  if (index < 0) return false;
  // The frame waits for the display's refresh: full screen never tears, and
  // the ticks keep their own 40 ms clock.
  Renderer = SDL_CreateRenderer(Win, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (Renderer == nullptr) return false;
  // The texture's pixels: ARGB8888, the table's wide entries.
  if (TextureFormat == nullptr) TextureFormat = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
  if (TextureFormat == nullptr || !CreateTexture()) {
    SDL_DestroyRenderer(Renderer);
    Renderer = nullptr;
    return false;
  }
  // ARGB8888 has 4 bytes a pixel, so this fills the Wide table that PresentRenderer reads.
  UseTable(FrameLayout, *TextureFormat);
  ClearVisible();
  return true;
}

bool TSdlDisplay::CreateTexture() {
  if (Texture != nullptr) SDL_DestroyTexture(Texture);
  Texture = nullptr;
  if (Renderer == nullptr || FrameW <= 0 || FrameH <= 0) return false;
  Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, FrameW, FrameH);
  if (Texture == nullptr) return false;
  SDL_SetTextureScaleMode(Texture, SDL_ScaleModeNearest);
  return true;
}

void TSdlDisplay::Refresh() {
  if (Renderer != nullptr) {
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    if (Texture != nullptr) {
      // Read on each refresh, so a resize or a high-DPI back buffer moves the letterbox without
      // other bookkeeping.
      SDL_GetRendererOutputSize(Renderer, &OutW, &OutH);
      PictureRect = FitPicture(OutW, OutH, FrameW, FrameH);
      SDL_RenderCopy(Renderer, Texture, nullptr, &PictureRect);
    }
    SDL_RenderPresent(Renderer);
  } else if (WindowSurface != nullptr) {
    SDL_UpdateWindowSurface(Win);
  }
}

void TSdlDisplay::Present(const TSurface& frame) {
  // Frames of any other size, or that do not exist, are dropped.
  if (frame.Width != FrameW || frame.Height != FrameH || !frame.Exists()) return;
  // Only the address is kept, for redrawing after a software-path resize; Close clears it.
  LastFrame = &frame;
  if (Renderer != nullptr)
    PresentRenderer(frame);
  else if (WindowSurface != nullptr)
    PresentSoftware(frame);
}

void TSdlDisplay::PresentSoftware(const TSurface& frame) {
  // The frame's own layout selects the table, which is rebuilt whenever that layout changes.
  UseTable(frame.Layout, *WindowSurface->format);
  const int32_t bytes = WindowSurface->format->BytesPerPixel;
  // The picture rect's top-left inside the surface: PictureRect.y rows of pitch bytes plus
  // PictureRect.x pixels.
  uint8_t* origin = static_cast<uint8_t*>(WindowSurface->pixels) + size_t(PictureRect.y) * size_t(WindowSurface->pitch) +
                    size_t(PictureRect.x) * size_t(bytes);
  ScaleFrame(frame, Map, Table, TOutput{origin, WindowSurface->pitch, bytes});
  // Only the picture area is pushed; the borders were pushed when they were drawn.
  SDL_UpdateWindowSurfaceRects(Win, &PictureRect, 1);
}

void TSdlDisplay::PresentRenderer(const TSurface& frame) {
  if (Texture == nullptr) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(Texture, nullptr, &pixels, &pitch) != 0) return;
  UseTable(frame.Layout, *TextureFormat);
  const uint32_t* lut = Table.Wide.data();
  for (int32_t y = 0; y < FrameH; ++y) {
    const uint16_t* src = frame.Row(y);
    // pitch is in bytes and can exceed FrameW*4, hence the byte offset per row.
    uint32_t* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch));
    for (int32_t x = 0; x < FrameW; ++x) dst[x] = lut[src[x]];
  }
  SDL_UnlockTexture(Texture);
  // Refresh does the stretched copy and the present, which waits for the display's refresh.
  Refresh();
}

// Reads and clears the flag, so each reset is reported once.
bool TSdlDisplay::TakeLost() {
  const bool lost = Lost;
  Lost = false;
  return lost;
}

bool TSdlDisplay::VisibleUsable() {
  if (Win == nullptr) return false;
  // Remakes a texture or surface that is missing, answering whether something to draw with now
  // exists.
  if (Renderer != nullptr) return Texture != nullptr || CreateTexture();
  return WindowSurface != nullptr || (FrameW > 0 && TakeWindowSurface());
}

void TSdlDisplay::ClearVisible() {
  if (Texture != nullptr) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(Texture, nullptr, &pixels, &pitch) == 0) {
      for (int32_t y = 0; y < FrameH; ++y)
        std::memset(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch), 0, size_t(FrameW) * 4);
      SDL_UnlockTexture(Texture);
    }
    Refresh();
  } else if (WindowSurface != nullptr) {
    const int32_t bytes = WindowSurface->format->BytesPerPixel;
    FillOutput(TOutput{static_cast<uint8_t*>(WindowSurface->pixels), WindowSurface->pitch, bytes}, OutW, OutH,
               SDL_MapRGB(WindowSurface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(Win);
  }
}

void TSdlDisplay::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_RENDER_DEVICE_RESET:
      // The textures went with the device: make ours anew (VisibleUsable
      // tries again while it fails).
      if (Renderer != nullptr) CreateTexture();
      Lost = true;
      break;
    // The texture is kept here; only the flag is raised.
    case SDL_RENDER_TARGETS_RESET:
      Lost = true;
      break;
    case SDL_WINDOWEVENT:
      if (Win == nullptr || event.window.windowID != SDL_GetWindowID(Win)) break;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && Renderer == nullptr && WindowSurface != nullptr) {
        // New window pixels: new maps, new borders, the last picture again.
        WindowSurface = nullptr;
        if (TakeWindowSurface() && LastFrame != nullptr) Present(*LastFrame);
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Refresh();
      }
      break;
    default:
      break;
  }
}

void TSdlDisplay::Close() {
  // Texture, then renderer, then window, so each is destroyed before what it was made from; the
  // window surface belongs to the window and is only forgotten. Every handle is nulled, so a
  // second call does nothing more.
  if (Texture != nullptr) SDL_DestroyTexture(Texture);
  if (Renderer != nullptr) SDL_DestroyRenderer(Renderer);
  if (Win != nullptr) SDL_DestroyWindow(Win);
  if (TextureFormat != nullptr) SDL_FreeFormat(TextureFormat);
  Texture = nullptr;
  Renderer = nullptr;
  TextureFormat = nullptr;
  WindowSurface = nullptr;
  Win = nullptr;
  LastFrame = nullptr;
  FrameW = FrameH = 0;
  OutW = OutH = 0;
  PictureRect = SDL_Rect{0, 0, 0, 0};
}
