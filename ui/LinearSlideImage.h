// LinearSlideImage: a sliding picture that moves at constant speed instead
// of easing. The main menu's two side strips glide in and out with it. It is
// a SlideImage in everything (arguments, window, pictures, drawing) but its
// progress curve, which is stored as a distance per frame on each axis.
#pragma once

#include <cstdint>

#include "media/Fixed.h"
#include "ui/SlideImage.h"

class LinearSlideImage : public SlideImage {
 public:
  // The SlideImage arguments, in SlideImage's order (the media first): the end point comes
  // before the rest point. A negative id means none; a mask is loaded only
  // together with a picture.
  LinearSlideImage(const Media& media, Fixed startX, Fixed startY, Fixed endX, Fixed endY, Fixed restX, Fixed restY, Fixed width,
                   Fixed height, int32_t firstFrame, int32_t lastFrame, int32_t pictureId, int32_t maskId);
  ~LinearSlideImage() override;

  Fixed enterSpeedX() const { return enterSpeedX_; }
  Fixed enterSpeedY() const { return enterSpeedY_; }
  Fixed leaveSpeedX() const { return leaveSpeedX_; }
  Fixed leaveSpeedY() const { return leaveSpeedY_; }

 protected:
  void moveEntering(int32_t f) override;
  void moveLeaving(int32_t f) override;

  Fixed enterSpeedX_ = 0;  // (rest - start) / (lastFrame - firstFrame), per frame
  Fixed enterSpeedY_ = 0;
  Fixed leaveSpeedX_ = 0;  // (rest - end) / (lastFrame - firstFrame), per frame
  Fixed leaveSpeedY_ = 0;
};
