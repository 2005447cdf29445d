// NumberImage: a whole number shown with a strip of ten digit cells
// (0..9 left to right). Keeps the value and its decimal digits ready for
// Canvas::drawNumber. The running score is one.
#pragma once

#include <array>
#include <cstdint>

#include "media/Image.h"

class NumberImage {
 public:
  // vertical 1: digits stack upward, most significant at the bottom;
  // 0: left to right; anything else draws nothing.
  NumberImage(uint32_t pictureId, const Media& media, int vertical);
  // The strip from a reader alone (see Image).
  NumberImage(uint32_t pictureId, const VexomZip* reader, int vertical);

  int value() const { return value_; }
  // Decimal digits of v, the minus sign dropped.
  void setValue(int v);

  int digitCount() const { return digitCount_; }
  int digit(int i) const { return digits_[i]; }
  int cellWidth() const { return cellWidth_; }
  int cellHeight() const { return cellHeight_; }
  const Image& picture() const { return picture_; }
  int vertical() const { return vertical_; }

 private:
  std::array<int32_t, 12> digits_{};  // most significant first
  int32_t value_ = 0;
  int32_t digitCount_ = 0;            // 0 until the value is first set
  int32_t cellWidth_ = 0;             // strip width / 10
  int32_t cellHeight_ = 0;            // strip height
  Image picture_;                     // the digit strip
  int32_t vertical_ = 1;
};
