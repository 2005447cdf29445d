// FadeImage: a picture whose opacity follows the entering and leaving frames.
#include "ui/FadeImage.h"

#include <utility>

#include "media/Canvas.h"

FadeImage::FadeImage(const Media& media, int32_t firstFrame, int32_t lastFrame, Fixed x, Fixed y, Fixed width, Fixed height,
                     int32_t pictureId)
    : x_(x), y_(y), width_(width), height_(height) {
  // A window given backwards is turned round and an empty one widened, so that frameSpan_ is at
  // least 1 and the alpha divisions never divide by zero; for example, (18, 10) becomes (10, 18)
  // and (5, 5) becomes (5, 6).
  if (firstFrame > lastFrame) std::swap(firstFrame, lastFrame);
  if (firstFrame == lastFrame) lastFrame = firstFrame + 1;
  firstFrame_ = firstFrame;
  lastFrame_ = lastFrame;
  frameSpan_ = lastFrame - firstFrame;
  if (pictureId != -1) {
    hasPicture_ = true;
    picture_ = std::make_unique<Image>(static_cast<uint16_t>(pictureId), media);
  }
}

FadeImage::~FadeImage() = default;

void FadeImage::draw(Canvas& canvas) {
  if (hasPicture_) canvas.blitAlpha(x_, y_, width_, height_, picture_.get(), 0, 0, alpha_, kBlueKey);
}

// frame_ is the update count in this state, starting at 0, so the fade runs through lastFrame and
// the element turns Shown in the update that sees lastFrame + 1.
void FadeImage::stepEntering() {
  enterProgress(frame_);
  if (progressDone_) finishEntering();
}

void FadeImage::stepLeaving() {
  leaveProgress(frame_);
  if (progressDone_) finishLeaving();
}

void FadeImage::enterProgress(int32_t f) {
  if (f > lastFrame_) {
    progressDone_ = true;  // alpha stays where the window ended
    return;
  }
  progressDone_ = false;
  // A window of 10 to 18 has a span of 8, so frame 14 gives (4 * 32) / 8 = 16 and frame 18 gives
  // 32.
  alpha_ = f < firstFrame_ ? 0 : ((f - firstFrame_) * 32) / frameSpan_;
}

void FadeImage::leaveProgress(int32_t f) {
  if (f > lastFrame_) {
    progressDone_ = true;
    return;
  }
  progressDone_ = false;
  // With the same window, frame 14 gives (4 * 32) / 8 = 16 and frame 18 gives 0.
  alpha_ = f < firstFrame_ ? 31 : ((lastFrame_ - f) * 32) / frameSpan_;
}
