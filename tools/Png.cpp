// Png: see Png.h.
#include "Png.h"

#include <png.h>

#include <cstring>

bool readPng(const std::filesystem::path& file, RgbaPicture& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    error = image.message;
    return false;
  }
  // Setting the format after the header is read makes libpng convert any PNG to 8-bit RGBA, so
  // PNG_IMAGE_SIZE then gives width × height × 4 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, top row first.
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    error = image.message;
    // After a failed finish the image must still be freed here.
    png_image_free(&image);
    return false;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba = std::move(buffer);
  return true;
}

bool writePng(const std::filesystem::path& file, const RgbaPicture& picture, std::string& error) {
  // Copies the first three bytes of each RGBA pixel, so `rgba` must hold at least width × height ×
  // 4 bytes.
  std::vector<uint8_t> rgb(static_cast<size_t>(picture.width) * picture.height * 3);
  for (size_t i = 0, n = rgb.size() / 3; i < n; ++i) std::memcpy(&rgb[3 * i], &picture.rgba[4 * i], 3);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr)) {
    error = image.message;
    return false;
  }
  return true;
}

uint16_t rgbToPixel(uint8_t r, uint8_t g, uint8_t b) {
  // Keeps the top 5, 6 and 5 bits: r 255, g 128, b 8 gives 0xF800 | 0x400 | 1 = 0xFC01.
  return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

void pixelToRgb(uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b) {
  const int r5 = pixel >> 11, g6 = (pixel >> 5) & 63, b5 = pixel & 31;
  // For example, g6 32 widens to 128 | 2 = 130, and 31 widens to 255.
  r = static_cast<uint8_t>((r5 << 3) | (r5 >> 2));
  g = static_cast<uint8_t>((g6 << 2) | (g6 >> 4));
  b = static_cast<uint8_t>((b5 << 3) | (b5 >> 2));
}
