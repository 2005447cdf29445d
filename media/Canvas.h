// Canvas: the off-screen RGB565 surface every frame is composed on before
// the display shows it. All drawing goes through its six operations: keyed
// copy, copy with global opacity, copy through an opacity mask, filled
// rectangle, clear, and numbers from a digit strip.
#pragma once

#include <cstdint>
#include <memory>

#include "media/Fixed.h"

class Image;
class NumberImage;

// Key argument meaning "copy every pixel".
constexpr int32_t kNoKey = -1;
// The transparent colour of every picture: pure blue (pixel 0x001F).
constexpr int32_t kBlueKey = 0xff0000;

// 0x00BBGGRR colour argument -> RGB565 pixel.
constexpr uint16_t colourToPixel(uint32_t colour) {
  return static_cast<uint16_t>(((colour & 0xF8) << 8) | (((colour >> 8) & 0xFC) << 3) | (((colour >> 16) & 0xFF) >> 3));
}

class Canvas {
 public:
  // Sizes are Fixed; 0 or less gives 240 (width) or 320 (height).
  Canvas(Fixed width, Fixed height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool blit(Fixed x, Fixed y, Fixed w, Fixed h, const Image* image, Fixed srcX, Fixed srcY, int32_t key);
  bool blitAlpha(Fixed x, Fixed y, Fixed w, Fixed h, const Image* image, Fixed srcX, Fixed srcY, int alpha,
                 int32_t key);
  bool blitMasked(Fixed x, Fixed y, Fixed w, Fixed h, const Image* image, const Image* mask, Fixed srcX, Fixed srcY);
  bool fillRect(Fixed x, Fixed y, Fixed w, Fixed h, uint32_t colour, int alpha);
  void clear(uint32_t colour);
  bool drawNumber(Fixed x, Fixed y, const NumberImage* number, int32_t key, int align);

  int width() const { return width_; }
  int height() const { return height_; }
  uint16_t* pixels() { return pixels_.get(); }
  const uint16_t* pixels() const { return pixels_.get(); }
  // The pixel at column x, row y (no bounds check).
  uint16_t at(int x, int y) const { return pixels_[x * pixelStep_ + y * rowStride_]; }

 private:
  int32_t fixedCoords_ = 1;              // 1: arguments are Fixed
  std::unique_ptr<uint16_t[]> pixels_;   // width x height, owned
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t pixelStep_ = 1;                // pixel to its right neighbour
  int32_t rowStride_ = 0;                // pixel to the one below (= width)
};
