// Png: see Png.h.
#include "platform/Png.h"

#include <png.h>

#include <cstring>
#include <fstream>

namespace {

// Shared tail of readPng and decodePng. It asks libpng for 8-bit RGBA and decodes into a local
// buffer. That buffer moves into picture only on success, so a failed decode leaves picture
// untouched.
bool finishRead(png_image& image, RgbaPicture& picture, std::string& error) {
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE covers the requested format at the image's size. A row stride of 0 asks for
  // tightly packed rows.
  std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    error = image.message;
    // The read's remaining resources are released before the failure is reported.
    png_image_free(&image);
    return false;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgba = std::move(buffer);
  return true;
}

// 8-bit RGB rows of an RGB565 picture.
std::vector<uint8_t> widen(const uint16_t* pixels, int width, int height) {
  // Three bytes per pixel, rows packed without padding.
  std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i)
    pixelToRgb(pixels[i], rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  return rgb;
}

png_image rgbImage(int width, int height) {
  png_image image;
  // The simplified libpng API expects a zeroed image with only the version set before use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  return image;
}

}  // namespace

bool readPng(const std::filesystem::path& file, RgbaPicture& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // On failure, image.message holds libpng's description, which is handed back through error.
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    error = image.message;
    return false;
  }
  return finishRead(image, picture, error);
}

bool decodePng(const std::vector<uint8_t>& bytes, RgbaPicture& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = image.message;
    return false;
  }
  return finishRead(image, picture, error);
}

bool writePng(const std::filesystem::path& file, const RgbaPicture& picture, std::string& error, bool alpha) {
  png_image image = rgbImage(picture.width, picture.height);
  std::vector<uint8_t> rgb;
  // rows starts as the RGBA buffer. Without alpha, each pixel's first three bytes are copied into
  // packed RGB rows instead.
  const uint8_t* rows = picture.rgba.data();
  if (alpha) {
    image.format = PNG_FORMAT_RGBA;
  } else {
    rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    for (size_t i = 0, n = rgb.size() / 3; i < n; ++i) std::memcpy(&rgb[3 * i], &picture.rgba[4 * i], 3);
    rows = rgb.data();
  }
  if (!png_image_write_to_file(&image, file.c_str(), 0, rows, 0, nullptr)) {
    error = image.message;
    return false;
  }
  return true;
}

std::vector<uint8_t> encodePng565(const uint16_t* pixels, int width, int height) {
  // Null pixels, or a width or height outside 1..0xffff, give an empty result, which writePng565
  // treats as failure.
  if (!pixels || width <= 0 || height <= 0 || width > 0xffff || height > 0xffff) return {};
  std::vector<uint8_t> rgb = widen(pixels, width, height);
  png_image image = rgbImage(width, height);
  png_alloc_size_t size = 0;
  // The first call, with a null buffer, only reports the encoded size. The second writes into a
  // buffer of that size and may lower size, hence the resize.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

bool writePng565(const std::filesystem::path& file, const uint16_t* pixels, int width, int height) {
  std::vector<uint8_t> bytes = encodePng565(pixels, width, height);
  if (bytes.empty()) return false;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The flush result says whether every byte reached the stream without error.
  return static_cast<bool>(out.flush());
}

uint16_t rgbToPixel(uint8_t r, uint8_t g, uint8_t b) {
  // Keeps the top 5, 6 and 5 bits of red, green and blue: (255, 255, 255) gives 0xFFFF.
  return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

void pixelToRgb(uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b) {
  const int r5 = pixel >> 11, g6 = (pixel >> 5) & 63, b5 = pixel & 31;
  // Repeating the top bits in the low bits lets full scale come back as 255 (r5 = 31 gives 248 |
  // 7) while 0 stays 0.
  r = static_cast<uint8_t>((r5 << 3) | (r5 >> 2));
  g = static_cast<uint8_t>((g6 << 2) | (g6 >> 4));
  b = static_cast<uint8_t>((b5 << 3) | (b5 >> 2));
}
