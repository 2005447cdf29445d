// Image: a picture read from kelo.dat or made in memory; see Image.h.
#include "media/Image.h"

#include <atomic>

#include "media/Media.h"
#include "media/VexomZip.h"
#include "platform/Platform.h"

namespace {

// The picture held by unpacked entry data: 16-bit width and height, then
// width x height RGB565 pixels, all little-endian. Data too short for the
// size it announces gives an empty picture, never a read past its end.
bool decodePicture(const std::vector<uint8_t>& data, std::vector<uint16_t>& pixels, int32_t& width,
                   int32_t& height) {
  if (!Image::holdsPicture(data)) return false;
  const uint32_t w = data[0] | (static_cast<uint32_t>(data[1]) << 8);
  const uint32_t h = data[2] | (static_cast<uint32_t>(data[3]) << 8);
  const uint64_t count = static_cast<uint64_t>(w) * h;
  pixels.resize(count);
  const uint8_t* p = data.data() + 4;
  for (uint64_t i = 0; i < count; ++i) pixels[i] = static_cast<uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

}  // namespace

bool Image::holdsPicture(const std::vector<uint8_t>& data) {
  if (data.size() < 4) return false;
  const uint32_t w = data[0] | (static_cast<uint32_t>(data[1]) << 8);
  const uint32_t h = data[2] | (static_cast<uint32_t>(data[3]) << 8);
  const uint64_t count = static_cast<uint64_t>(w) * h;
  return count != 0 && data.size() - 4 >= 2 * count;
}

uint64_t Image::newVersion() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

Image::Image(Image&& other) noexcept
    : pixels_(std::move(other.pixels_)), width_(other.width_), height_(other.height_), version_(other.version_) {
  other.pixels_.clear();
  other.width_ = other.height_ = 0;
  other.version_ = newVersion();
}

Image& Image::operator=(Image&& other) noexcept {
  if (this == &other) return *this;
  pixels_ = std::move(other.pixels_);
  width_ = other.width_;
  height_ = other.height_;
  version_ = other.version_;
  other.pixels_.clear();
  other.width_ = other.height_ = 0;
  other.version_ = newVersion();
  return *this;
}

Image::Image(uint32_t id, const VexomZip* reader) : Image(id, Media{nullptr, reader}) {}

Image::Image(uint32_t id, const Media& media) {
  const VexomZip* reader = media.archive;
  if (!reader) {
    if (media.platform) media.platform->messageBox("INVALID VEXOMZIP OBJECT");
    return;
  }
  const DirectoryEntry* entry = reader->findEntry(id);
  if (!entry) return;
  if (!decodePicture(reader->readEntry(*entry), pixels_, width_, height_)) {
    pixels_.clear();
    width_ = height_ = 0;
  }
}

Image::Image(int width, int height, std::vector<uint16_t> pixels) {
  // Anything but a whole, non-empty picture is the empty picture.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
}

bool Image::reload(uint32_t id, const VexomZip* reader) {
  if (!reader) return false;
  const DirectoryEntry* entry = reader->findEntry(id);
  if (!entry) return true;
  // The entry is there, so its picture replaces the old one, even when it
  // is damaged and that picture is empty.
  std::vector<uint16_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
  if (!decodePicture(reader->readEntry(*entry), pixels, width, height)) {
    pixels.clear();
    width = height = 0;
  }
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  version_ = newVersion();
  return true;
}
