// Canvas: the off-screen RGB565 surface every frame is composed on before
// the display shows it. All drawing goes through its six operations: keyed
// copy, copy with global opacity, copy through an opacity mask, filled
// rectangle, clear, and numbers from a digit strip. The frame canvas can
// note a frame's operations instead of drawing them at once, and leaves out
// a frame that asks for exactly what the one before drew.
#pragma once

#include <cstdint>
#include <memory>

#include "media/DisplayList.h"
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
  // Writing through pixels() is a change no noted frame knows of.
  uint16_t* pixels() {
    settle();
    lastKnown_ = false;
    return pixels_.get();
  }
  const uint16_t* pixels() const {
    settle();
    return pixels_.get();
  }
  // The pixel at column x, row y (no bounds check).
  uint16_t at(int x, int y) const {
    settle();
    return pixels_[x * pixelStep_ + y * rowStride_];
  }

  // A frame's operations are noted from beginFrame on and drawn at
  // endFrame, which says whether the canvas changed: not when they equal
  // the frame drawn before, the first of them covered the whole canvas
  // (so what lay beneath does not matter) and nothing else drew since.
  // Operations answer as they would when drawn. Reading the pixels in
  // between draws what was noted so far, and the rest of the frame at once.
  void beginFrame();
  bool endFrame();
  // Frames endFrame left out, and frames it drew.
  uint64_t framesLeftOut() const { return framesLeftOut_; }
  uint64_t framesDrawn() const { return framesDrawn_; }

 private:
  // Notes an operation of the frame; its answer as drawing would give it.
  bool note(DrawOp op);
  // Draws a noted operation.
  void play(const DrawOp& op);
  // Draws what the frame noted so far; the rest of it is drawn at once.
  void settle() const {
    if (noting_) const_cast<Canvas*>(this)->drawNotedSoFar();
  }
  void drawNotedSoFar();

  bool noting_ = false;       // between beginFrame and endFrame
  bool settled_ = false;      // this frame was drawn as it went
  bool frameCovers_ = false;  // its first operation covers the canvas
  bool lastKnown_ = false;    // the canvas shows exactly last_ drawn
  DisplayList frame_;         // this frame's operations
  DisplayList last_;          // the operations of the frame drawn last
  uint64_t framesLeftOut_ = 0;
  uint64_t framesDrawn_ = 0;

  int32_t fixedCoords_ = 1;              // 1: arguments are Fixed
  std::unique_ptr<uint16_t[]> pixels_;   // width x height, owned
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t pixelStep_ = 1;                // pixel to its right neighbour
  int32_t rowStride_ = 0;                // pixel to the one below (= width)
};
