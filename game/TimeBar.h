// TimeBar: the vertical bar of the round's remaining time. It grows upward
// from y 248, one pixel per time unit, green while full, yellow in the
// middle and red and flashing at the end. The game screen's clock writes
// its values; the bar only shows them.
#pragma once

#include <cstdint>

#include "media/Image.h"
#include "ui/SlideImage.h"

class TimeBar : public SlideImage {
 public:
  static constexpr int32_t kFullTime = 142;  // time units of a full bar, also its height

  // No picture of its own as a SlideImage: it slides in from the left to
  // x 5 and draws its colour columns itself, 13 x 142.
  TimeBar(int32_t firstFrame, int32_t lastFrame);
  ~TimeBar() override;

  void draw(Canvas& canvas) override;

  const Image& bar() const { return bar_; }
  int32_t remaining() const { return remaining_; }
  void setRemaining(int32_t units) { remaining_ = units; }
  int32_t unitLeft() const { return unitLeft_; }
  void setUnitLeft(int32_t milliseconds) { unitLeft_ = milliseconds; }
  bool flashOn() const { return flashOn_; }
  void setFlashOn(bool on) { flashOn_ = on; }

 private:
  Image bar_;                      // picture 322: three 13 x 142 colour columns, full, middle, low
  int32_t remaining_ = kFullTime;  // time units left, 0..142; the bar's height in pixels
  int32_t unitLeft_ = 0;           // milliseconds left of the current unit
  bool flashOn_ = false;           // the low bar shows only while set
};
