// The choice between the lean software path and SDL's accelerated renderer,
// from what SDL and the GL driver report.
#include <gtest/gtest.h>

#include "platform/sdl/i_present.h"

namespace {

// Short aliases keep each expected path in the table to one word a row.
constexpr TPresentPath Soft = TPresentPath::Software, Gpu = TPresentPath::Renderer;

TEST(PresentChoice, FollowsTheDriversAndTheVariable) {
  // Each row pairs the facts SDL and the GL driver report with the path expected and with whether
  // the GL renderer's name must be asked for. The two answers are checked apart, since a row that
  // asks for the name can still end on either path.
  struct Case {
    const char* Name;
    TPresentFacts Facts;
    TPresentPath Path;
    bool AsksGl;
  };
  // Forced, driver, full screen, GPU device, render driver, accelerated, GL renderer.
  const Case cases[] = {
      {"Xvfb: llvmpipe", {"", "x11", true, true, "opengl", true, "llvmpipe (LLVM 15.0.6, 256 bits)"}, Soft, true},
      {"softpipe", {"", "x11", true, true, "opengl", true, "softpipe"}, Soft, true},
      {"old Mesa software", {"", "x11", true, true, "opengl", true, "Software Rasterizer"}, Soft, true},
      {"a GPU, full screen", {"", "x11", true, true, "opengl", true, "AMD Radeon RX 6600 (navi23, LLVM 15)"}, Gpu, true},
      {"Intel", {"", "x11", true, true, "opengles2", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"}, Gpu, true},
      {"a GPU, windowed", {"", "x11", false, true, "opengl", true, "NVIDIA GeForce GTX 1060/PCIe/SSE2"}, Soft, false},
      {"no GPU device: GL not asked", {"", "x11", true, false, "opengl", true, ""}, Soft, false},
      {"no GL context", {"", "x11", true, true, "opengl", true, ""}, Soft, true},
      {"no accelerated renderer", {"", "x11", true, true, "", false, ""}, Soft, false},
      {"Wayland: no window pixels", {"", "wayland", true, false, "opengl", true, ""}, Gpu, false},
      {"Wayland, windowed", {"", "wayland", false, false, "opengles2", true, ""}, Gpu, false},
      {"forced software", {"software", "x11", true, true, "opengl", true, "AMD Radeon"}, Soft, false},
      {"forced software, any case", {"SOFTWARE", "x11", true, true, "opengl", true, "AMD Radeon"}, Soft, false},
      {"forced GPU on llvmpipe", {"gpu", "x11", true, false, "opengl", true, ""}, Gpu, false},
      {"forced GPU, windowed", {"gpu", "x11", false, false, "opengl", true, ""}, Gpu, false},
      {"forced GPU without one", {"gpu", "x11", true, false, "", false, ""}, Soft, false},
      {"forced software on Wayland", {"software", "wayland", true, false, "opengl", true, ""}, Gpu, false},
      {"unknown value: as unset", {"fast", "x11", true, true, "opengl", true, "llvmpipe"}, Soft, true},
  };
  // Read across the rows, the table expects several things. The variable is matched in any case,
  // and an unknown value counts as unset. On Wayland the renderer path is taken even when software
  // is forced. Windowed X11, or no accelerated renderer, gives the software path without asking
  // GL. Forced GPU wins over a missing GPU device but not over a missing accelerated renderer.
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePresentPath(c.Facts), c.Path) << c.Name;
    EXPECT_EQ(NeedsGlRenderer(c.Facts), c.AsksGl) << c.Name;
  }
}

TEST(PresentChoice, RecognisesSoftwareRasterisers) {
  for (const char* soft : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                           "SWR (LLVM 12.0.0, 256 bits)", "Mesa X11 swrast", "GDI Generic"})
    EXPECT_TRUE(IsSoftwareRasteriser(soft)) << soft;
  // An empty name is no software rasteriser here, yet the no GL context row expects the software
  // path, so an empty renderer name is settled apart from this check.
  for (const char* hard : {"AMD Radeon RX 6600", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                           "NVIDIA GeForce GTX 1060/PCIe/SSE2", "Apple M1", "virgl", ""})
    EXPECT_FALSE(IsSoftwareRasteriser(hard)) << hard;
}

}  // namespace
