// SlideImage: a picture on a quadratic path between start, rest and end.
#include "ui/SlideImage.h"

#include <utility>

#include "media/Canvas.h"

namespace {

// An Image from the data file, or null when the file does not hold it: a
// missing picture draws nothing and a missing mask widens the hit test.
std::unique_ptr<Image> loadPicture(int32_t id, const Media& media) {
  auto picture = std::make_unique<Image>(static_cast<uint16_t>(id), media);
  if (picture->empty()) picture.reset();
  return picture;
}

// 2 x distance / s, truncated toward zero. Taken in 64 bits so that no
// distance or window can overflow; for every real button it is the same
// as the 32-bit division.
int32_t coefficient(Fixed to, Fixed from, int64_t s) {
  return static_cast<int32_t>((2 * (static_cast<int64_t>(to) - from)) / s);
}

// rest - (coefficient x d^2 >> 1). The shift floors, as an arithmetic shift
// does; within the window the product fits 32 bits.
Fixed along(Fixed rest, int32_t accel, int64_t d) {
  return static_cast<Fixed>(rest - ((static_cast<int64_t>(accel) * d * d) >> 1));
}

}  // namespace

SlideImage::SlideImage(const Media& media, Fixed startX, Fixed startY, Fixed endX, Fixed endY, Fixed restX, Fixed restY, Fixed width,
                       Fixed height, int32_t firstFrame, int32_t lastFrame, int32_t pictureId, int32_t maskId)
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
    picture_ = loadPicture(pictureId, media);
    if (maskId >= 0) {
      hasMask_ = true;
      mask_ = loadPicture(maskId, media);
    }
  }
  if (firstFrame == lastFrame) lastFrame = firstFrame + 1;
  if (firstFrame > lastFrame) std::swap(firstFrame, lastFrame);
  firstFrame_ = firstFrame;
  lastFrame_ = lastFrame;
  const int64_t span = static_cast<int64_t>(lastFrame) - firstFrame;
  const int64_t s = span * span;
  enterAccelX_ = coefficient(restX, startX, s);
  enterAccelY_ = coefficient(restY, startY, s);
  leaveAccelX_ = coefficient(restX, endX, s);
  leaveAccelY_ = coefficient(restY, endY, s);
}

SlideImage::~SlideImage() = default;

void SlideImage::stepEntering() {
  enterProgress(frame_);
  if (progressDone_) finishEntering();
}

void SlideImage::stepLeaving() {
  leaveProgress(frame_);
  if (progressDone_) finishLeaving();
}

void SlideImage::stepShown() {}

void SlideImage::enterProgress(int32_t f) {
  if (f > lastFrame_) {
    progressDone_ = true;
    return;
  }
  progressDone_ = false;
  if (f < firstFrame_) return;  // waits where it is
  moveEntering(f);
}

void SlideImage::leaveProgress(int32_t f) {
  if (f > lastFrame_) {
    progressDone_ = true;
    return;
  }
  progressDone_ = false;
  if (f < firstFrame_) return;
  moveLeaving(f);
}

void SlideImage::moveEntering(int32_t f) {
  // Uniform deceleration: the speed falls linearly to zero at the rest point.
  const int64_t d = static_cast<int64_t>(lastFrame_) - f;
  x_ = along(restX_, enterAccelX_, d);
  y_ = along(restY_, enterAccelY_, d);
}

void SlideImage::moveLeaving(int32_t f) {
  // Uniform acceleration away from the rest point.
  const int64_t d = static_cast<int64_t>(f) - firstFrame_;
  x_ = along(restX_, leaveAccelX_, d);
  y_ = along(restY_, leaveAccelY_, d);
}

void SlideImage::draw(Canvas& canvas) { drawFace(canvas, 0); }

void SlideImage::drawFace(Canvas& canvas, Fixed srcX) const {
  // Without its picture, or with its mask missing, nothing is drawn.
  if (!hasPicture_ || !picture_) return;
  if (hasMask_) {
    if (!mask_) return;
    canvas.blitMasked(x_, y_, width_, height_, picture_.get(), mask_.get(), srcX, 0);
  } else {
    canvas.blit(x_, y_, width_, height_, picture_.get(), srcX, 0, kBlueKey);
  }
}
