// Image: a picture in memory (width, height, RGB565 pixels row by row),
// read from an entry of the packed data file by its 16-bit id. An element
// owns the pictures it loads. An empty picture (0 x 0, no pixels) is refused
// by every drawing operation. Every state of the pixels has its own version
// number, so the canvas can tell a picture changed in place from the same
// picture drawn again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class VexomZip;
struct Media;

class Image {
 public:
  Image() = default;  // empty picture
  // From entry `id` (cut to 16 bits) of the media's archive. No archive:
  // the message "INVALID VEXOMZIP OBJECT" on the media's platform and an
  // empty picture. Absent or damaged entry: an empty picture.
  Image(uint32_t id, const Media& media);
  // The same from a reader alone; no reader: an empty picture, said nowhere.
  Image(uint32_t id, const VexomZip* reader);
  // A picture made in memory (tests, tools, generated assets).
  Image(int width, int height, std::vector<uint16_t> pixels);
  // A copy holds the same pixels and so keeps their version; a picture
  // moved from is left empty, under a new version.
  Image(const Image&) = default;
  Image& operator=(const Image&) = default;
  Image(Image&& other) noexcept;
  Image& operator=(Image&& other) noexcept;

  // Whether unpacked entry data holds a whole picture: what a picture read
  // from it would not be empty (checked without unpacking its pixels).
  static bool holdsPicture(const std::vector<uint8_t>& data);

  // Replaces the pixels with another entry's. No reader: false, unchanged.
  // Absent id: true, unchanged.
  bool reload(uint32_t id, const VexomZip* reader);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return pixels_.empty(); }
  const uint16_t* pixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
  uint16_t at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // Changes whenever the pixels or the size do; never reused by another.
  uint64_t version() const { return version_; }

 private:
  std::vector<uint16_t> pixels_;  // width x height, owned; none when empty
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint64_t version_ = newVersion();

  static uint64_t newVersion();
};
