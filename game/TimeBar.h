// TimeBar: the vertical bar of the round's remaining time. It grows upward
// from y 248, one pixel per time unit, green while full, yellow in the
// middle and red and flashing at the end. It shows the round's time and
// flash as they stand; the round's clock moves them.
#pragma once

#include <cstdint>

#include "media/Image.h"
#include "ui/SlideImage.h"

class Round;

class TimeBar : public SlideImage {
 public:
  static constexpr int32_t kFullTime = 142;  // time units of a full bar, also its height

  // No picture of its own as a SlideImage: it slides in from the left to
  // x 5 and draws the colour columns of `round`'s time itself, 13 x 142.
  TimeBar(Media media, int32_t firstFrame, int32_t lastFrame, const Round& round);
  ~TimeBar() override;

  void draw(Canvas& canvas) override;

  const Image& bar() const { return bar_; }

 private:
  Image bar_;           // picture 322: three 13 x 142 colour columns, full, middle, low
  const Round& round_;  // its time units left are the bar's height in pixels; the low bar shows only while it flashes
};
