// The display on SDL2: a 512 x 384 window on the desktop, or a virtual
// 512 x 384 x 16 full-screen mode shown in a window that covers the
// monitor, with the frame scaled up to the largest 4:3 picture that fits.
//
// Frames reach the screen one of two ways (see i_present.h): written by the
// program's own scaler straight into the window's pixels, or uploaded at
// 512 x 384 to SDL's accelerated renderer, which scales them on the GPU.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/pixel_rgb.h"
#include "platform/sdl/i_present.h"
#include "platform/sdl/i_scale.h"
#include "render/display.h"

// Decides which mode the display gets. The default reads the desktop; tests
// replace it to imitate hardware that settles for another mode, or offers no
// drawable surface (Width or Height 0).
using TModeNegotiation = std::function<TDisplayMode(bool fullScreen, const TDisplayMode& requested)>;

// The bit count and green mask the show sees for a desktop pixel format: a
// 5-5-5 desktop (depth 15) counts as 16 bits with the 555 layout.
TDisplayMode DesktopDepth(uint32_t pixelFormat);

// What the SDL desktop offers for the requested mode: in full screen the
// virtual mode exactly as requested at 16 bits (5-6-5), in a window the
// requested size at the desktop's real depth.
TDisplayMode NegotiateDesktopMode(bool fullScreen, const TDisplayMode& requested);

// Where a frame of frameW x frameH lands in an output of outW x outH: the
// largest picture of the frame's shape that fits, centred.
SDL_Rect FitPicture(int32_t outW, int32_t outH, int32_t frameW, int32_t frameH);

// The 16-bit pixel of the given layout expanded to opaque ARGB8888.
constexpr uint32_t ExpandPixel(TPixelLayout layout, uint16_t pixel) {
  return 0xFF000000u | WidenToRgb(layout, pixel);
}

// The output value of every 16-bit pixel of the layout in an SDL pixel
// format of 2 or 4 bytes a pixel: the channels widened, then mapped to the
// format (which keeps their top bits).
void BuildPixelTable(TPixelLayout layout, const SDL_PixelFormat& format, TPixelTable& table);

class TSdlDisplay final : public IDisplayDevice {
 public:
  TSdlDisplay();
  ~TSdlDisplay() override;

  TModeNegotiation Negotiate = NegotiateDesktopMode;

  bool Open(bool fullScreen, const TDisplayMode& requested, TDisplayMode& obtained) override;
  void Present(const TSurface& frame) override;
  bool TakeLost() override;
  bool VisibleUsable() override;
  void ClearVisible() override;
  void Close() override;

  // Handles render resets (lost surfaces), exposure and size changes.
  void HandleEvent(const SDL_Event& event);
  // Shows the picture last presented again (after the window was exposed).
  void Refresh();

  SDL_Window* Window() const { return Win; }
  uint32_t WindowId() const { return Win != nullptr ? SDL_GetWindowID(Win) : 0; }
  bool FullScreen() const { return IsFullScreen; }
  TPresentPath Path() const { return ChosenPath; }
  // The size of the window's back buffer in pixels and where the picture
  // lies in it.
  SDL_Rect Picture() const { return PictureRect; }
  int32_t OutputWidth() const { return OutW; }
  int32_t OutputHeight() const { return OutH; }

 private:
  bool OpenSoftware();
  bool OpenRenderer();
  bool CreateTexture();
  // Takes the window's pixels (again) and makes the maps for its size; the
  // whole window is black afterwards.
  bool TakeWindowSurface();
  void PresentSoftware(const TSurface& frame);
  void PresentRenderer(const TSurface& frame);
  // Makes Table hold the frame pixels of the layout in the format, unless
  // it holds them already.
  void UseTable(TPixelLayout layout, const SDL_PixelFormat& format);

  SDL_Window* Win = nullptr;
  SDL_Surface* WindowSurface = nullptr;  // owned by the window
  SDL_Renderer* Renderer = nullptr;
  SDL_Texture* Texture = nullptr;
  TPresentPath ChosenPath = TPresentPath::Software;
  int32_t FrameW = 0, FrameH = 0;
  int32_t OutW = 0, OutH = 0;
  SDL_Rect PictureRect{0, 0, 0, 0};
  bool IsFullScreen = false;
  bool Lost = false;
  const TSurface* LastFrame = nullptr;  // the frame surface, for repaints
  SDL_PixelFormat* TextureFormat = nullptr;  // the renderer path's texture: ARGB8888
  TScaleMap Map;
  TPixelTable Table;  // the output value of every frame pixel
  TPixelLayout FrameLayout = TPixelLayout::Layout565;  // as negotiated
  TPixelLayout TableLayout = TPixelLayout::Layout565;  // the layout Table holds
  uint32_t TableFormat = 0;                            // the format Table holds (0: none yet)
};
