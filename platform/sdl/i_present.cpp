/*
 * Chooses between writing frames into the window's own pixels and SDL's accelerated renderer.
 * ReadPresentFacts gathers the environment variable, SDL's video and render drivers and the GPU
 * device nodes. It opens a hidden GL window for the renderer string only when NeedsGlRenderer
 * asks. ChoosePresentPath then decides from those facts alone, comparing lower-cased copies.
 */
#include "platform/sdl/i_present.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Video drivers whose windows have pixels of their own that the program can
// write (SDL's native window framebuffer).
bool HasWindowFramebuffer(const std::string& videoDriver) {
  return videoDriver == "x11" || videoDriver == "dummy" || videoDriver == "offscreen";
}

}  // namespace

bool IsSoftwareRasteriser(const std::string& glRenderer) {
  const std::string r = Lower(glRenderer);
  for (const char* soft : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swr (", "lavapipe",
                           "microsoft basic render", "gdi generic"})
    if (Contains(r, soft)) return true;
  return false;
}

TPresentPath ChoosePresentPath(const TPresentFacts& facts) {
  const std::string forced = Lower(facts.Forced);
  const bool canRender = !facts.RenderDriver.empty() && facts.Accelerated;
  // A forced software path needs a window framebuffer, so "software" on "wayland" falls through to
  // the renderer below. A forced "gpu" without an accelerated driver, or any other value, falls
  // through to the usual rules.
  if (forced == "software" && HasWindowFramebuffer(facts.VideoDriver)) return TPresentPath::Software;
  if (forced == "gpu" && canRender) return TPresentPath::Renderer;
  if (!HasWindowFramebuffer(facts.VideoDriver)) return TPresentPath::Renderer;
  // An unprobed GlRenderer is empty and so keeps full screen on the software path.
  if (facts.FullScreen && canRender && !facts.GlRenderer.empty() && !IsSoftwareRasteriser(facts.GlRenderer))
    return TPresentPath::Renderer;
  return TPresentPath::Software;
}

bool NeedsGlRenderer(const TPresentFacts& facts) {
  const std::string forced = Lower(facts.Forced);
  if (forced == "software" || forced == "gpu") return false;
  // Probes only when the full-screen test in ChoosePresentPath could use the string, and only with
  // a GPU device node present.
  return facts.FullScreen && HasWindowFramebuffer(facts.VideoDriver) && facts.Accelerated && facts.GpuDevice;
}

bool HaveGpuDevice() {
  std::error_code error;
  // The error_code overloads do not throw: a missing /dev/dri iterates as empty.
  if (std::filesystem::exists("/dev/nvidiactl", error)) return true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

std::string ProbeGlRenderer() {
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr) return {};
  std::string renderer;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context != nullptr) {
    using TGetString = const unsigned char* (*)(unsigned int);
    // glGetString is fetched at run time through SDL, and its string is copied before the context
    // is deleted.
    const auto getString = reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GlRendererName = 0x1F01;  // GL_RENDERER
    const unsigned char* name = getString != nullptr ? getString(GlRendererName) : nullptr;
    if (name != nullptr) renderer = reinterpret_cast<const char*>(name);
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(window);
  return renderer;
}

int AcceleratedRenderDriver(std::string* name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    // The first accelerated driver in SDL's order wins.
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0) {
      if (name != nullptr) *name = info.name;
      return i;
    }
  }
  return -1;
}

TPresentFacts ReadPresentFacts(bool fullScreen) {
  TPresentFacts facts;
  if (const char* forced = std::getenv(PresentVariable)) facts.Forced = forced;
  if (const char* driver = SDL_GetCurrentVideoDriver()) facts.VideoDriver = driver;
  facts.FullScreen = fullScreen;
  facts.GpuDevice = HaveGpuDevice();
  facts.Accelerated = AcceleratedRenderDriver(&facts.RenderDriver) >= 0;
  // Runs last, since NeedsGlRenderer reads the fields set above.
  if (NeedsGlRenderer(facts)) facts.GlRenderer = ProbeGlRenderer();
  return facts;
}
