// The runner's PNG pictures: every 16-bit pixel is widened to 8 bits a
// channel by repeating its top bits below them, in each layout, read back
// with libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/i_headless.h"
#include "tests/test_common.h"
#include "tests/test_process.h"

namespace {

struct TWidened {
  uint16_t Pixel;
  std::array<uint8_t, 3> Rgb;
};

// The PNG's pixels as R, G, B bytes, or nothing when it cannot be read.
std::vector<uint8_t> ReadRgb(const std::string& path, uint32_t& width, uint32_t& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = image.width;
  height = image.height;
  return rgb;
}

// Writes the pixels as one row of a surface (its second row, after a row of
// other values, with spare bytes at the end of each row) and reads it back.
void ExpectWidened(TPixelLayout layout, const std::vector<TWidened>& table, const std::string& name) {
  TSurface s;
  const int32_t w = int32_t(table.size());
  s.Allocate(w, 2, layout, w * 2 + 6);
  for (int32_t x = 0; x < w; ++x) s.Row(0)[x] = 0x5555, s.Row(1)[x] = table[size_t(x)].Pixel;
  const std::string path = (FreshDir("dm-png-" + name) / "p.png").string();
  ASSERT_TRUE(WritePng(s, path));
  uint32_t width = 0, height = 0;
  const std::vector<uint8_t> rgb = ReadRgb(path, width, height);
  ASSERT_EQ(width, uint32_t(w));
  ASSERT_EQ(height, 2u);
  for (int32_t x = 0; x < w; ++x) {
    const uint8_t* p = rgb.data() + (size_t(w) + size_t(x)) * 3;
    EXPECT_EQ((std::array<uint8_t, 3>{p[0], p[1], p[2]}), table[size_t(x)].Rgb)
        << name << " pixel 0x" << std::hex << table[size_t(x)].Pixel;
  }
}

}  // namespace

// 5 bits v become v << 3 | v >> 2 and 6 bits v << 2 | v >> 4, so that the
// top value gives 255 and 0 stays 0.
TEST(PngPictures, Layout565WidensEachChannelByItsTopBits) {
  ExpectWidened(TPixelLayout::Layout565,
                {
                    {0x0000, {0, 0, 0}},
                    {0xFFFF, {255, 255, 255}},
                    {0xF800, {255, 0, 0}},    // red 31
                    {0x8000, {132, 0, 0}},    // red 16: 128 | 4
                    {0x0800, {8, 0, 0}},      // red 1
                    {0x07E0, {0, 255, 0}},    // green 63
                    {0x0400, {0, 130, 0}},    // green 32: 128 | 2
                    {0x03E0, {0, 125, 0}},    // green 31: 124 | 1
                    {0x0020, {0, 4, 0}},      // green 1
                    {0x001F, {0, 0, 255}},    // blue 31
                    {0x0010, {0, 0, 132}},    // blue 16
                },
                "565");
}

// 5-5-5: red in bits 10 to 14, bit 15 unused.
TEST(PngPictures, Layout555ReadsRedFromBitsTenToFourteen) {
  ExpectWidened(TPixelLayout::Layout555,
                {
                    {0x0000, {0, 0, 0}},
                    {0x7FFF, {255, 255, 255}},
                    {0x7C00, {255, 0, 0}},    // red 31
                    {0x4000, {132, 0, 0}},    // red 16
                    {0x0400, {8, 0, 0}},      // red 1
                    {0x8000, {0, 0, 0}},      // the unused bit alone
                    {0xFC00, {255, 0, 0}},    // red 31 with the unused bit
                    {0x03E0, {0, 255, 0}},    // green 31
                    {0x0200, {0, 132, 0}},    // green 16
                    {0x0020, {0, 8, 0}},      // green 1
                    {0x001F, {0, 0, 255}},    // blue 31
                },
                "555");
}

// Through the runner: scene 2's first tick fills the surface with the raw
// value 0xFFFF - r (r the flash's one draw after the reset's 640), which
// each layout reads and widens its own way; 565 is the default.
TEST(PngPictures, RunnerLayoutDecidesHowTheFlashIsWidened) {
  const uint32_t r = uint32_t((uint64_t(SeedAfter(12345, 641)) * 1000u) >> 32);
  const uint32_t v = 0xFFFF - r;
  const auto w5 = [](uint32_t c) { return uint8_t((c << 3) | (c >> 2)); };
  const auto w6 = [](uint32_t c) { return uint8_t((c << 2) | (c >> 4)); };
  const std::array<uint8_t, 3> as565{w5(v >> 11), w6((v >> 5) & 63), w5(v & 31)};
  const std::array<uint8_t, 3> as555{w5((v >> 10) & 31), w5((v >> 5) & 31), w5(v & 31)};
  ASSERT_NE(as565, as555) << "a flash value that tells the layouts apart";
  const struct { const char* Option; std::array<uint8_t, 3> Rgb; } cases[] = {
      {"", as565}, {"--layout 565", as565}, {"--layout 555", as555}};
  for (const auto& c : cases) {
    const std::filesystem::path dir = FreshDir("dm-png-layout");
    const TRun run = RunShell(std::string("'") + DM_CAPTURE + "' --seed 12345 --frames 1 " + c.Option + " --png '" +
                              dir.string() + "' -- -nosound -scene2");
    ASSERT_EQ(run.Code, 0) << c.Option << ": " << run.Err;
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> rgb = ReadRgb((dir / "frame-00001.png").string(), width, height);
    ASSERT_EQ(width, 512u) << c.Option;
    ASSERT_EQ(height, 384u) << c.Option;
    for (size_t at : {size_t(0), size_t(512 * 384 - 1)})
      EXPECT_EQ((std::array<uint8_t, 3>{rgb[at * 3], rgb[at * 3 + 1], rgb[at * 3 + 2]}), c.Rgb) << c.Option;
    std::filesystem::remove_all(dir);
  }
}
