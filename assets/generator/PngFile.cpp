// PngFile: review pictures through libpng; see PngFile.h.
#include "PngFile.h"

#include <png.h>

#include <cstdio>

bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgb) {
  // Mismatched sizes are rejected before the file is opened, so a bad call leaves no file behind.
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3) return false;
  FILE* f = std::fopen(file.string().c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by longjmp to this point, and any later libpng failure lands here too,
  // frees both structs, closes the file and returns false.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose's result is returned, so a failed final flush also counts as failure.
  return std::fclose(f) == 0;
}

bool writePng565(const std::filesystem::path& file, int width, int height, const std::vector<uint16_t>& pixels) {
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (uint16_t p : pixels) {
    const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    // The widened value repeats the top bits in the free low bits, so the range ends map exactly:
    // red 31 gives 248 | 7 = 255, and green 63 gives 252 | 3 = 255.
    rgb.push_back(static_cast<uint8_t>((r << 3) | (r >> 2)));
    rgb.push_back(static_cast<uint8_t>((g << 2) | (g >> 4)));
    rgb.push_back(static_cast<uint8_t>((b << 3) | (b >> 2)));
  }
  return writePng(file, width, height, rgb);
}
