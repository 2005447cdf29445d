// LinearSlideImage: a picture moving at constant speed between start, rest
// and end.
#include "ui/LinearSlideImage.h"

namespace {

// Distance per frame, truncated toward zero. Taken in 64 bits so that no
// distance can overflow; for every real strip it is the 32-bit division.
Fixed speed(Fixed to, Fixed from, int64_t frames) {
  return static_cast<Fixed>((static_cast<int64_t>(to) - from) / frames);
}

// from + framesLeft x speed, wrapped to 32 bits as the position is stored.
Fixed along(Fixed from, int64_t framesLeft, Fixed perFrame) {
  return static_cast<Fixed>(static_cast<int64_t>(from) + framesLeft * perFrame);
}

}  // namespace

LinearSlideImage::LinearSlideImage(const Media& media, Fixed startX, Fixed startY, Fixed endX, Fixed endY, Fixed restX, Fixed restY,
                                   Fixed width, Fixed height, int32_t firstFrame, int32_t lastFrame,
                                   int32_t pictureId, int32_t maskId)
    : SlideImage(media, startX, startY, endX, endY, restX, restY, width, height, firstFrame, lastFrame, pictureId, maskId) {
  // The window as SlideImage normalised it.
  const int64_t frames = static_cast<int64_t>(lastFrame_) - firstFrame_;
  enterSpeedX_ = speed(restX, startX, frames);
  enterSpeedY_ = speed(restY, startY, frames);
  leaveSpeedX_ = speed(restX, endX, frames);
  leaveSpeedY_ = speed(restY, endY, frames);
}

LinearSlideImage::~LinearSlideImage() = default;

void LinearSlideImage::moveEntering(int32_t f) {
  // Counted back from the rest point, so the picture arrives there exactly
  // at lastFrame whatever the truncated speed lost on the way.
  const int64_t framesLeft = static_cast<int64_t>(lastFrame_) - f;
  x_ = along(restX_, -framesLeft, enterSpeedX_);
  y_ = along(restY_, -framesLeft, enterSpeedY_);
}

void LinearSlideImage::moveLeaving(int32_t f) {
  // Counted back from the end point, which is therefore reached exactly.
  const int64_t framesLeft = static_cast<int64_t>(lastFrame_) - f;
  x_ = along(endX_, framesLeft, leaveSpeedX_);
  y_ = along(endY_, framesLeft, leaveSpeedY_);
}
