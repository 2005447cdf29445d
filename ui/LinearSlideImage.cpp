// LinearSlideImage: a picture moving at constant speed between start, rest
// and end.
#include "ui/LinearSlideImage.h"

#include <utility>

#include "app/Globals.h"
#include "media/Canvas.h"

namespace {

// An Image from the data file, or null when the file does not hold it: a
// missing picture or mask draws nothing.
std::unique_ptr<Image> loadPicture(int32_t id) {
  auto picture = std::make_unique<Image>(static_cast<uint16_t>(id), gArchive);
  if (picture->empty()) picture.reset();
  return picture;
}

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

LinearSlideImage::LinearSlideImage(Fixed startX, Fixed startY, Fixed endX, Fixed endY, Fixed restX, Fixed restY,
                                   Fixed width, Fixed height, int32_t firstFrame, int32_t lastFrame,
                                   int32_t pictureId, int32_t maskId)
    : startX_(startX),
      startY_(startY),
      restX_(restX),
      restY_(restY),
      endX_(endX),
      endY_(endY),
      x_(startX),
      y_(startY),
      width_(width),
      height_(height) {
  if (pictureId >= 0) {
    hasPicture_ = true;
    picture_ = loadPicture(pictureId);
    if (maskId >= 0) {
      hasMask_ = true;
      mask_ = loadPicture(maskId);
    }
  }
  if (firstFrame == lastFrame) lastFrame = firstFrame + 1;
  if (firstFrame > lastFrame) std::swap(firstFrame, lastFrame);
  firstFrame_ = firstFrame;
  lastFrame_ = lastFrame;
  const int64_t frames = static_cast<int64_t>(lastFrame) - firstFrame;
  enterSpeedX_ = speed(restX, startX, frames);
  enterSpeedY_ = speed(restY, startY, frames);
  leaveSpeedX_ = speed(restX, endX, frames);
  leaveSpeedY_ = speed(restY, endY, frames);
}

LinearSlideImage::~LinearSlideImage() = default;

void LinearSlideImage::stepEntering() {
  enterProgress(frame_);
  if (progressDone_) finishEntering();
}

void LinearSlideImage::stepLeaving() {
  leaveProgress(frame_);
  if (progressDone_) finishLeaving();
}

void LinearSlideImage::stepShown() {}

void LinearSlideImage::enterProgress(int32_t f) {
  if (f > lastFrame_) {
    progressDone_ = true;
    return;
  }
  progressDone_ = false;
  if (f < firstFrame_) return;  // waits where it is
  // Counted back from the rest point, so the picture arrives there exactly
  // at lastFrame whatever the truncated speed lost on the way.
  const int64_t framesLeft = static_cast<int64_t>(lastFrame_) - f;
  x_ = along(restX_, -framesLeft, enterSpeedX_);
  y_ = along(restY_, -framesLeft, enterSpeedY_);
}

void LinearSlideImage::leaveProgress(int32_t f) {
  if (f > lastFrame_) {
    progressDone_ = true;
    return;
  }
  progressDone_ = false;
  if (f < firstFrame_) return;
  // Counted back from the end point, which is therefore reached exactly.
  const int64_t framesLeft = static_cast<int64_t>(lastFrame_) - f;
  x_ = along(endX_, framesLeft, leaveSpeedX_);
  y_ = along(endY_, framesLeft, leaveSpeedY_);
}

void LinearSlideImage::draw(Canvas& canvas) {
  // Without its picture, or with its mask missing, nothing is drawn.
  if (!hasPicture_ || !picture_) return;
  if (hasMask_) {
    if (!mask_) return;
    canvas.blitMasked(x_, y_, width_, height_, picture_.get(), mask_.get(), 0, 0);
  } else {
    canvas.blit(x_, y_, width_, height_, picture_.get(), 0, 0, kBlueKey);
  }
}
