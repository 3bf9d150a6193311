// The SDL display device and its helpers, in process, on the private X
// servers: what the window and full screen report and show, lost surfaces,
// the replaceable mode negotiation, and the pure helpers behind them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/form.h"
#include "platform/fonts/i_fonts.h"
#include "platform/sdl/i_present.h"
#include "platform/sdl/i_msgbox.h"
#include "platform/sdl/i_system.h"
#include "platform/sdl/i_video.h"
#include "tests/test_messages.h"
#include "tests/x11/x11_helpers.h"

namespace {

// Tests the SDL display device on private X servers by presenting a known 512 x 384 16-bit frame
// and reading the pixels back from X, so what reaches the screen can be checked pixel by pixel.
// Each fixture test first calls Open for one server, which points DISPLAY at it and starts SDL
// video. Only then may Device.Open run. TearDown closes the device, stops video if it was started,
// and puts DISPLAY back on the 16-bit server. The plain TEST cases at the end check the pure
// helpers (FitPicture, ExpandPixel, WrapText, VirtualKeyOf) and need no server.
constexpr int Generous = 10000;

// Every 16-bit value appears in the frame: pixel (x, y) holds (y * 512 + x) mod 65536.
TSurface PatternFrame() {
  TSurface frame;
  frame.Allocate(512, 384, TPixelLayout::Layout565);
  for (int32_t y = 0; y < 384; ++y)
    for (int32_t x = 0; x < 512; ++x) frame.Row(y)[x] = uint16_t(y * 512 + x);
  return frame;
}

// 5-6-5 to 0xRRGGBB, each channel widened by repeating its top bits.
uint32_t Widened565(uint16_t p) {
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  // Repeating the top bits makes a full channel reach 255 and keeps small values exact: red 31
  // gives (31 << 3) | (31 >> 2) = 248 | 7 = 255, while red 1 gives 8 | 0 = 8.
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// A host that records the messages instead of showing the box.
class TRecordingHost final : public TSdlHost {
 public:
  using TSdlHost::TSdlHost;
  std::vector<std::string> Messages;
  // The caption is ignored; only the text is kept, so tests can compare it with the expected
  // messages.
  void ShowMessage(const char*, const std::string& text) override { Messages.push_back(text); }
};

class SdlDisplayTest : public ::testing::Test {
 protected:
  void Open(const std::string& display) {
    // The display is remembered so the pixel reads go to the same server that InitVideo connected
    // to through DISPLAY.
    XDisplay = display;
    setenv("DISPLAY", display.c_str(), 1);
    std::string error;
    ASSERT_TRUE(InitVideo(error)) << error;
    // Set only after InitVideo succeeds, so TearDown quits the video subsystem only when it was
    // started.
    VideoUp = true;
  }
  void TearDown() override {
    // The device is closed before video is quit, because its window belongs to that subsystem.
    Device.Close();
    if (VideoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Later tests in the same process expect to start on the 16-bit server.
    setenv("DISPLAY", Display16().c_str(), 1);
  }
  // Presents the frame until the X window shows what matches expects.
  template <class F>
  bool PresentUntilShown(const TSurface& frame, F matches) {
    return PollUntil(Generous, [&] {
      // The frame is presented again on every poll, so each check reads a freshly presented
      // picture rather than relying on one present having landed.
      Device.Present(frame);
      return matches();
    });
  }

  // Presents the frame full screen on the 1024 x 768, 16-bit screen until
  // its last pixel shows, and counts the screen pixels that are not their
  // frame pixel as a 2 x 2 block (-1 when the screen could not be read).
  int PixelsNotInTwoByTwoBlocks(const TSurface& frame) {
    std::vector<uint32_t> screen;
    EXPECT_TRUE(PresentUntilShown(frame, [&] {
      screen = ReadRawPixels(XDisplay, 0, 0, 0, 1024, 768);
      // The frame's last pixel showing is taken as the sign that the whole present has reached the
      // screen.
      return screen.size() == size_t(1024 * 768) && screen.back() == frame.Pixel(511, 383);
    }));
    // -1 keeps a failed read apart from a perfect result of 0.
    if (screen.size() != size_t(1024 * 768)) return -1;
    int wrong = 0;
    for (int32_t y = 0; y < 768; ++y)
      for (int32_t x = 0; x < 1024; ++x) wrong += screen[size_t(y) * 1024 + size_t(x)] != frame.Pixel(x / 2, y / 2);
    return wrong;
  }

  std::string XDisplay;
  bool VideoUp = false;
  TSdlDisplay Device;
  // 512 x 384 at 16 bits with green mask 0x07E0, i.e. the 5-6-5 layout.
  const TDisplayMode Requested{512, 384, 16, 0x07E0, 0};
};

TEST_F(SdlDisplayTest, WindowOnA16BitDesktopShowsTheFrameUnchanged) {
  Open(Display16());
  TDisplayMode got;
  ASSERT_TRUE(Device.Open(false, Requested, got));
  EXPECT_EQ(got.Width, 512);
  EXPECT_EQ(got.Height, 384);
  EXPECT_EQ(got.BitCount, 16);
  EXPECT_EQ(got.GreenMask, 0x07E0u);
  int w = 0, h = 0;
  SDL_GetWindowSize(Device.Window(), &w, &h);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 384);
  EXPECT_STREQ(SDL_GetWindowTitle(Device.Window()), "driftmosaic-b [zub]");
  // The window must not be resizable, so its client area stays exactly 512 x 384.
  EXPECT_EQ(SDL_GetWindowFlags(Device.Window()) & SDL_WINDOW_RESIZABLE, 0u);

  const TSurface frame = PatternFrame();
  const unsigned long id = XWindowOf(Device.Window());
  std::vector<uint32_t> shown;
  EXPECT_TRUE(PresentUntilShown(frame, [&] {
    shown = ReadRawPixels(XDisplay, id, 0, 0, 512, 384);
    return shown.size() == size_t(512 * 384) && shown[512 * 384 - 1] == frame.Pixel(511, 383);
  }));
  ASSERT_EQ(shown.size(), size_t(512 * 384));
  int wrong = 0;
  for (int32_t y = 0; y < 384; ++y)
    for (int32_t x = 0; x < 512; ++x) wrong += shown[size_t(y) * 512 + size_t(x)] != frame.Pixel(x, y);
  EXPECT_EQ(wrong, 0);
}

TEST_F(SdlDisplayTest, WindowOnA24BitDesktopReportsItsDepthAndWidensChannels) {
  Open(Display24());
  TDisplayMode got;
  ASSERT_TRUE(Device.Open(false, Requested, got));
  EXPECT_EQ(got.Width, 512);
  // The requested depth is 16, yet the reported depth is the desktop's 24.
  EXPECT_EQ(got.BitCount, 24);

  const TSurface frame = PatternFrame();
  const unsigned long id = XWindowOf(Device.Window());
  std::vector<uint32_t> shown;
  EXPECT_TRUE(PresentUntilShown(frame, [&] {
    // These reads are compared with Widened565 values, i.e. 0xRRGGBB words.
    shown = ReadWindow(XDisplay, id, 0, 0, 512, 384);
    return shown.size() == size_t(512 * 384) && shown.back() == Widened565(frame.Pixel(511, 383));
  }));
  ASSERT_EQ(shown.size(), size_t(512 * 384));
  // White stays white and full channels reach 255.
  EXPECT_EQ(shown[65535], 0xFFFFFFu);       // pixel 0xFFFF at (511, 127)
  EXPECT_EQ(shown[0xF800], 0xFF0000u);      // red 31 only
  EXPECT_EQ(shown[0x07E0], 0x00FF00u);      // green 63 only
  EXPECT_EQ(shown[0x0841], 0x080808u);      // 1, 2, 1: 8, 8, 8
  int wrong = 0;
  for (int32_t y = 0; y < 384; ++y)
    for (int32_t x = 0; x < 512; ++x)
      wrong += shown[size_t(y) * 512 + size_t(x)] != Widened565(frame.Pixel(x, y));
  EXPECT_EQ(wrong, 0);
}

TEST_F(SdlDisplayTest, FullScreenIsAVirtual16BitModeScaledToTheMonitor) {
  for (const std::string& display : {Display16(), Display24()}) {
    SCOPED_TRACE(display);
    Open(display);
    TDisplayMode got;
    // Whatever the desktop depth, full screen reports the virtual 512 x 384 16-bit mode while the
    // window covers the whole 1024 x 768 screen.
    ASSERT_TRUE(Device.Open(true, Requested, got));
    EXPECT_EQ(got.Width, 512);
    EXPECT_EQ(got.Height, 384);
    EXPECT_EQ(got.BitCount, 16);
    EXPECT_EQ(got.GreenMask, 0x07E0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(Device.Window(), &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // Device and video are shut down inside the loop so the next display can be opened from
    // scratch. VideoUp is cleared so TearDown does not quit video a second time.
    Device.Close();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    VideoUp = false;
  }
}

TEST_F(SdlDisplayTest, FullScreenShowsEachFramePixelAsATwoByTwoBlock) {
  Open(Display16());
  TDisplayMode got;
  ASSERT_TRUE(Device.Open(true, Requested, got));
  // 1024 / 512 = 2 and 768 / 384 = 2, so the scaling is an exact whole multiple.
  EXPECT_EQ(PixelsNotInTwoByTwoBlocks(PatternFrame()), 0);
}

// The picture as the reference scaler gives it: output (x, y) inside the
// picture shows frame pixel (sx, sy), sx = (step / 2 + x * step) >> 16 with
// step = (512 << 16) / picture width (rows alike); black outside.
uint32_t ReferencePixel(const TSurface& frame, const SDL_Rect& picture, int32_t x, int32_t y) {
  // Pixels outside the picture are the black bars around it.
  if (x < picture.x || x >= picture.x + picture.w || y < picture.y || y >= picture.y + picture.h) return 0;
  const uint32_t stepX = (512u << 16) / uint32_t(picture.w), stepY = (384u << 16) / uint32_t(picture.h);
  const uint32_t sx = (stepX / 2 + uint32_t(x - picture.x) * stepX) >> 16;
  // For a 1280 x 960 picture, stepX = (512 << 16) / 1280 = 26214. At x = 1279, sx = (13107 + 1279
  // * 26214) >> 16 = 511, and at x = 0 it is 0. The half-step offset samples the middle of each
  // output pixel.
  const uint32_t sy = (stepY / 2 + uint32_t(y - picture.y) * stepY) >> 16;
  return Widened565(frame.Pixel(int32_t(sx), int32_t(sy)));
}

TEST_F(SdlDisplayTest, FullScreenOnAScreenOfNoWholeMultipleEqualsTheReferenceScaler) {
  Open(DisplayWide());
  TDisplayMode got;
  ASSERT_TRUE(Device.Open(true, Requested, got));
  // 1280 / 512 = 2.5 is no whole multiple, so the software path is expected.
  EXPECT_EQ(Device.Path(), TPresentPath::Software);
  const SDL_Rect picture = Device.Picture();
  EXPECT_EQ(picture.x, 0);
  // The picture is 1280 wide, so it is 960 high, leaving (1024 - 960) / 2 = 32 rows of black above
  // and below it.
  EXPECT_EQ(picture.y, 32);
  EXPECT_EQ(picture.w, 1280);
  EXPECT_EQ(picture.h, 960);
  const TSurface frame = PatternFrame();
  std::vector<uint32_t> screen;
  EXPECT_TRUE(PresentUntilShown(frame, [&] {
    screen = ReadWindow(XDisplay, 0, 0, 0, 1280, 1024);
    // Row 991 = 32 + 959 is the picture's last row, and its last pixel maps back to frame (511,
    // 383).
    return screen.size() == size_t(1280 * 1024) && screen[size_t(991) * 1280 + 1279] == Widened565(frame.Pixel(511, 383));
  }));
  ASSERT_EQ(screen.size(), size_t(1280 * 1024));
  int wrong = 0;
  for (int32_t y = 0; y < 1024; ++y)
    for (int32_t x = 0; x < 1280; ++x) wrong += screen[size_t(y) * 1280 + size_t(x)] != ReferencePixel(frame, picture, x, y);
  EXPECT_EQ(wrong, 0);
}

// Xvfb's GL is llvmpipe: the choice falls on the software path. Forced
// with DRIFTMOSAIC_PRESENT=gpu, SDL's GL renderer shows the same picture.
TEST_F(SdlDisplayTest, LlvmpipeGetsTheSoftwarePathAndTheForcedGpuPathShowsTheSamePicture) {
  Open(Display16());
  const std::string gl = ProbeGlRenderer();
  EXPECT_TRUE(IsSoftwareRasteriser(gl)) << gl;
  TPresentFacts facts = ReadPresentFacts(true);
  // With a GPU device assumed, the choice rests only on the GL renderer string, and llvmpipe
  // counts as a software rasteriser.
  facts.GpuDevice = true;  // as on a machine with a GPU: the GL driver is asked
  facts.GlRenderer = gl;
  EXPECT_EQ(ChoosePresentPath(facts), TPresentPath::Software);
  TDisplayMode got;
  ASSERT_TRUE(Device.Open(true, Requested, got));
  EXPECT_EQ(Device.Path(), TPresentPath::Software);
  Device.Close();

  setenv(PresentVariable, "gpu", 1);
  const bool opened = Device.Open(true, Requested, got);
  // The variable is unset before any assertion, so a failed ASSERT cannot leave it set for later
  // tests.
  unsetenv(PresentVariable);
  ASSERT_TRUE(opened);
  // The forced renderer path must still give the exact 2 x 2 blocks of the software path.
  EXPECT_EQ(Device.Path(), TPresentPath::Renderer);
  EXPECT_EQ(PixelsNotInTwoByTwoBlocks(PatternFrame()), 0);
}

// A 5-5-5 desktop (depth 15) is a 16-bit desktop with the 555 layout: the
// window opens without a message, the show draws in 555, and the window
// shows the frame's own words.
TEST_F(SdlDisplayTest, FifteenBitDesktopPlaysWindowedInThe555Layout) {
  Open(Display15());
  TRecordingHost host(Device);
  auto fonts = CreateFontEngine();
  TForm1 form({"driftmosaic-b", "-windowed", "-nosound", "-scene0"}, host, Device, fonts.get());
  form.FormCreate();
  form.FormShow();
  // The streamed front() is only evaluated when the expectation fails, i.e. when there is a
  // message.
  EXPECT_TRUE(host.Messages.empty()) << host.Messages.front();
  ASSERT_TRUE(form.DXTimer1.Enabled);
  EXPECT_EQ(form.DXDraw1.BitCount(), 16);
  EXPECT_EQ(form.DXDraw1.Surface.Layout, TPixelLayout::Layout555);
  // Twenty ticks give the show time to draw something into the surface.
  for (int tick = 0; tick < 20; ++tick) form.DXTimer1Timer(1);
  const TSurface& frame = form.DXDraw1.Surface;
  int lit = 0, bit15 = 0;
  for (int32_t y = 0; y < 384; ++y)
    for (int32_t x = 0; x < 512; ++x) lit += frame.Pixel(x, y) != 0, bit15 += (frame.Pixel(x, y) & 0x8000) != 0;
  EXPECT_GT(lit, 1000);
  EXPECT_EQ(bit15, 0);
  const unsigned long id = XWindowOf(Device.Window());
  std::vector<uint32_t> shown;
  EXPECT_TRUE(PollUntil(Generous, [&] {
    form.DXDraw1.PresentFrame();
    shown = ReadRawPixels(XDisplay, id, 0, 0, 512, 384);
    // On the 15-bit desktop the raw server pixels must equal the frame's own 555 words; the first
    // and last pixels both showing is the sign of a full present.
    return shown.size() == size_t(512 * 384) && shown.back() == frame.Pixel(511, 383) && shown[0] == frame.Pixel(0, 0);
  }));
  ASSERT_EQ(shown.size(), size_t(512 * 384));
  int wrong = 0;
  for (int32_t y = 0; y < 384; ++y)
    for (int32_t x = 0; x < 512; ++x) wrong += shown[size_t(y) * 512 + size_t(x)] != frame.Pixel(x, y);
  EXPECT_EQ(wrong, 0);
  form.DXDraw1.Finalize();
}

TEST_F(SdlDisplayTest, RenderResetsMarkTheSurfacesLostOnce) {
  Open(Display16());
  TDXDraw draw;
  draw.Attach(&Device, nullptr);
  // Clearing the full-screen option makes Initialize open a window.
  draw.Options &= ~uint32_t(doFullScreen);
  ASSERT_TRUE(draw.Initialize());
  for (Uint32 type : {Uint32(SDL_RENDER_TARGETS_RESET), Uint32(SDL_RENDER_DEVICE_RESET)}) {
    SCOPED_TRACE(type);
    // The surface is filled with a non-black value so that restoring it to black can be seen.
    FillSurface(draw.Surface, 0x1234);
    SDL_Event e{};
    e.type = type;
    Device.HandleEvent(e);
    EXPECT_TRUE(draw.DisplayReady());
    EXPECT_EQ(draw.Surface.Pixel(0, 0), 0);  // restored to black
    EXPECT_EQ(draw.Surface.Pixel(511, 383), 0);
    // After DisplayReady the loss has been dealt with, so TakeLost must not report it a second
    // time.
    EXPECT_FALSE(Device.TakeLost());         // only once
  }
  draw.Finalize();
}

TEST_F(SdlDisplayTest, TheFormSeesTheModeThatWasObtained) {
  struct Case {
    const char* Name;
    bool Windowed;
    bool Injected;
    TDisplayMode Mode;
    std::vector<std::string> Messages;
  };
  const std::vector<Case> cases = {
      {"fallback to 640x480", false, true, {640, 480, 16, 0x07E0, 0}, {MessageB640}},
      {"512x384 at 32 bits", false, true, {512, 384, 32, 0x07E0, 0}, {MessageC("32")}},
      {"undrawable", false, true, {0, 0, 16, 0x07E0, 0}, {MessageA}},
      {"undrawable window", true, true, {0, 0, 32, 0x07E0, 0}, {MessageA}},
      {"the desktop, windowed", true, false, {}, {}},
      {"the virtual full-screen mode", false, false, {}, {}},
  };
  Open(Display16());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSdlDisplay device;
    // The injected negotiation stands in for whatever mode the system grants, so each case decides
    // the mode the form sees. The lambda captures c by reference, and c outlives the device within
    // the iteration.
    if (c.Injected) device.Negotiate = [&c](bool, const TDisplayMode&) { return c.Mode; };
    TRecordingHost host(device);
    std::vector<std::string> args{"driftmosaic-b", "-nosound"};
    if (c.Windowed) args.push_back("-windowed");
    TForm1 form(args, host, device, nullptr);
    form.FormCreate();
    form.FormShow();
    EXPECT_EQ(host.Messages, c.Messages);
    // A message always ends the show and leaves the timer off. With no message the show keeps
    // running, for example at 640 x 480 only MessageB640 is shown and the show stops.
    EXPECT_EQ(host.Terminated(), !c.Messages.empty());
    EXPECT_EQ(form.DXTimer1.Enabled, c.Messages.empty());
    form.DXDraw1.Finalize();
  }
}

TEST(FitPicture, LargestFourByThreePictureCentred) {
  struct Case {
    int OutW, OutH;
    SDL_Rect Expected;
  };
  const Case cases[] = {
      {512, 384, {0, 0, 512, 384}},      {1024, 768, {0, 0, 1024, 768}},  {1920, 1080, {240, 0, 1440, 1080}},
      {1280, 1024, {0, 32, 1280, 960}}, {800, 600, {0, 0, 800, 600}},     {1366, 768, {171, 0, 1024, 768}},
      {3840, 2160, {480, 0, 2880, 2160}},
  };
  for (const Case& c : cases) {
    // The picture is the largest 4:3 rectangle that fits, centred. At 1920 x 1080 the height
    // limits it: 1080 * 4 / 3 = 1440 wide, x = (1920 - 1440) / 2 = 240. At 1366 x 768 it is 1024
    // wide, with x = 171.
    const SDL_Rect r = FitPicture(c.OutW, c.OutH, 512, 384);
    EXPECT_EQ(r.x, c.Expected.x) << c.OutW << "x" << c.OutH;
    EXPECT_EQ(r.y, c.Expected.y) << c.OutW << "x" << c.OutH;
    EXPECT_EQ(r.w, c.Expected.w) << c.OutW << "x" << c.OutH;
    EXPECT_EQ(r.h, c.Expected.h) << c.OutW << "x" << c.OutH;
  }
}

TEST(ExpandPixel, ReplicatesTheTopBitsOfEachChannel) {
  struct Case {
    TPixelLayout Layout;
    uint16_t Pixel;
    uint32_t Argb;
  };
  // Alpha is always 0xFF, and in 5-5-5 bit 15 is ignored, so 0x8000 comes out black.
  const Case cases[] = {
      {TPixelLayout::Layout565, 0xFFFF, 0xFFFFFFFF}, {TPixelLayout::Layout565, 0x0000, 0xFF000000},
      {TPixelLayout::Layout565, 0xF800, 0xFFFF0000}, {TPixelLayout::Layout565, 0x07E0, 0xFF00FF00},
      {TPixelLayout::Layout565, 0x001F, 0xFF0000FF}, {TPixelLayout::Layout565, 0x0841, 0xFF080808},
      // 16, 32, 16: 128|4, 128|2, 128|4.
      {TPixelLayout::Layout565, 0x8410, 0xFF848284}, {TPixelLayout::Layout555, 0x7FFF, 0xFFFFFFFF},
      {TPixelLayout::Layout555, 0x03E0, 0xFF00FF00}, {TPixelLayout::Layout555, 0x8000, 0xFF000000},
      // 555 1, 1, 1: 8, 8, 8.
      {TPixelLayout::Layout555, 0x0421, 0xFF080808},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPixel(c.Layout, c.Pixel), c.Argb) << std::hex << c.Pixel;
}

TEST(WrapText, BreaksAtBlanksWithoutChangingTheText) {
  // Width is counted in characters, so Max is a number of characters.
  const auto oneEach = [](std::string_view s) { return int32_t(s.size()); };
  struct Case {
    const char* Text;
    int32_t Max;
    std::vector<std::string> Lines;
  };
  const std::vector<Case> cases = {
      {"short", 20, {"short"}},
      {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
      {"aaa bbb ccc", 6, {"aaa", "bbb", "ccc"}},
      // Two blanks inside a line stay; at a break they go.
      {"aa  bb cc", 6, {"aa  bb", "cc"}},
      {"aaaa  bb", 5, {"aaaa", "bb"}},
      // A word longer than a line is cut between characters.
      {"abcdefghij k", 4, {"abcd", "efgh", "ij k"}},
      {"", 10, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.Text, c.Max, oneEach), c.Lines) << c.Text;

  // The real messages: every line fits and nothing but blanks is lost.
  for (const std::string& text : {MessageA, MessageB640, MessageC("24")}) {
    const auto lines = WrapText(text, 40, oneEach);
    std::string letters, joined;
    for (char ch : text)
      if (ch != ' ') letters += ch;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 40u) << line;
      for (char ch : line)
        if (ch != ' ') joined += ch;
    }
    EXPECT_EQ(joined, letters);
    // More than one line shows each real message is longer than 40 characters and needs wrapping.
    EXPECT_GT(lines.size(), 1u);
  }
}

TEST(VirtualKeyOf, GivesTheFormsKeyCodes) {
  struct Case {
    SDL_Keycode Key;
    uint16_t Code;
  };
  // Letters map to uppercase ASCII, F1 to F12 run from 0x70 to 0x7B, and the arrows run from 37 to
  // 40.
  const Case cases[] = {{SDLK_ESCAPE, 27}, {SDLK_RETURN, 13}, {SDLK_SPACE, 32}, {SDLK_a, 'A'},  {SDLK_z, 'Z'},
                        {SDLK_0, '0'},     {SDLK_F1, 0x70},   {SDLK_F12, 0x7B}, {SDLK_LEFT, 37}, {SDLK_DOWN, 40}};
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.Key), c.Code) << c.Key;
}

}  // namespace
