/*
 * Encodes 32-bit pixels as an 8-bit RGB PNG through libpng, converting one row at a time into a
 * reused buffer.
 */
#include "tests/support/pngfile.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool write_png_rgb(const std::string& path, int width, int height, const uint32_t* pixels)
{
  if (width <= 0 || height <= 0 || !pixels) return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  std::vector<png_byte> row(size_t(width) * 3);
  // A libpng error jumps back here with a nonzero value. The row buffer is built before this
  // point, so the jump skips no destructor.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = pixels + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      // Red is the low byte: 0x00112233 is stored as 0x33, 0x22, 0x11.
      row[size_t(x) * 3 + 0] = png_byte(src[x] & 0xFF);
      row[size_t(x) * 3 + 1] = png_byte((src[x] >> 8) & 0xFF);
      row[size_t(x) * 3 + 2] = png_byte((src[x] >> 16) & 0xFF);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only now, so a failed close counts as a failed write.
  return std::fclose(file) == 0;
}
