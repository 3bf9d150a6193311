// How frames reach the screen: straight into the window's own pixels by the
// program's scaler (the lean software path), or through SDL's accelerated
// renderer, which uploads the 512 x 384 frame and lets the GPU scale it,
// synchronised to the display's refresh.
#pragma once
#include <string>

enum class TPresentPath : unsigned char { Software, Renderer };

// The environment variable that forces a path: "software" or "gpu".
inline constexpr const char* PresentVariable = "DRIFTMOSAIC_PRESENT";

// What the system reports, as far as the choice needs it.
struct TPresentFacts {
  std::string Forced;       // the value of DRIFTMOSAIC_PRESENT, if any
  std::string VideoDriver;  // SDL's video driver: "x11", "wayland", ...
  bool FullScreen = false;
  // A GPU device node exists (/dev/dri/renderD*, /dev/nvidiactl): without
  // one, every GL driver is a software rasteriser and is not asked.
  bool GpuDevice = false;
  // The accelerated renderer SDL offers ("opengl", "opengles2"), empty when
  // none; its flags; and the GL driver's renderer string ("llvmpipe ...",
  // "AMD Radeon ..."), empty when it was not asked.
  std::string RenderDriver;
  bool Accelerated = false;
  std::string GlRenderer;
};

// True when the GL renderer string names a software rasteriser.
bool IsSoftwareRasteriser(const std::string& glRenderer);

// The path for these facts:
// - DRIFTMOSAIC_PRESENT=software or =gpu decides (gpu only if SDL offers an
//   accelerated renderer at all);
// - a video driver without a window framebuffer of its own (Wayland) uses
//   the renderer, which is then the cheaper of the two;
// - full screen uses the renderer when the GL driver is real hardware, not
//   llvmpipe, softpipe or another software rasteriser;
// - everything else, and every windowed show on X11, the software path.
TPresentPath ChoosePresentPath(const TPresentFacts& facts);

// True when the choice may need the GL driver's renderer string: only then
// is a GL context made to read it (loading a GL driver costs start-up time
// and memory).
bool NeedsGlRenderer(const TPresentFacts& facts);

// True when a GPU device node exists.
bool HaveGpuDevice();

// Reads the facts from SDL (video initialised): the variable, the drivers,
// and, when NeedsGlRenderer, the renderer string from a hidden GL window.
TPresentFacts ReadPresentFacts(bool fullScreen);
// The index of SDL's first render driver that is accelerated, with its
// name; -1 when it has none.
int AcceleratedRenderDriver(std::string* name = nullptr);

// The string the GL driver gives as GL_RENDERER, read on a hidden window;
// empty when no GL context can be made.
std::string ProbeGlRenderer();
