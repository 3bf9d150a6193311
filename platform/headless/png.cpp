// The headless layer's pictures as PNG files (libpng), apart from its display
// and clock so that those build where libpng is not at hand.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/headless/i_headless.h"
#include "platform/pixel_rgb.h"

bool WriteRgbPng(const std::string& path, int32_t width, int32_t height,
                 const std::function<const uint8_t*(int32_t y)>& row) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports a later error by jumping back here, so a failed create or a failed write closes
  // the file and returns false.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  // Eight bits a channel and RGB, so row(y) must give 3 * width bytes.
  png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) png_write_row(png, row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The result of fclose counts, so bytes that fail to reach the file fail the write.
  return std::fclose(f) == 0;
}

bool WritePng(const TSurface& surface, const std::string& path) {
  // One buffer serves every row, since libpng has used each row before it asks for the next.
  std::vector<uint8_t> line(size_t(surface.Width) * 3);
  return WriteRgbPng(path, surface.Width, surface.Height, [&](int32_t y) {
    const uint16_t* row = surface.Row(y);
    for (int32_t x = 0; x < surface.Width; ++x) {
      // For example, 565 white 0xFFFF widens to 0x00FFFFFF, giving R, G and B of 255.
      const uint32_t rgb = WidenToRgb(surface.Layout, row[x]);
      line[size_t(x) * 3] = uint8_t(rgb >> 16);
      line[size_t(x) * 3 + 1] = uint8_t(rgb >> 8);
      line[size_t(x) * 3 + 2] = uint8_t(rgb);
    }
    return line.data();
  });
}
