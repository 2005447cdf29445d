// LogoSequence: the start-up logo, frame by frame.
#include "app/LogoSequence.h"

#include "app/Globals.h"
#include "media/Canvas.h"
#include "media/Display.h"
#include "media/Image.h"
#include "platform/Platform.h"

namespace {

constexpr uint32_t kWhite = 0xffffff;
constexpr int32_t kFadeInFrames = 240;
constexpr int32_t kFadeOutFrames = 248;
// On a real window one logo frame lasts at least this long, so the whole
// logo plays for about four seconds instead of flashing by.
constexpr uint32_t kFrameMs = 8;

constexpr Fixed kCentreX = toFixed(120);
constexpr Fixed kTop = toFixed(66);
constexpr Fixed kHeight = toFixed(188);
constexpr Fixed kEighth = 8192;     // 1/8 px
constexpr Fixed kSixteenth = 4096;  // 1/16 px

}  // namespace

LogoSequence::LogoSequence(Display* display)
    : display_(display), canvas_(std::make_unique<Canvas>(toFixed(240), toFixed(320))) {}

void LogoSequence::loadPictures() {
  if (leftPicture_) return;
  leftPicture_ = std::make_unique<Image>(1, appMedia());
  rightPicture_ = std::make_unique<Image>(2, appMedia());
}

LogoSequence::~LogoSequence() = default;

void LogoSequence::fadeIn() { playHalf(&LogoSequence::fadeInFrame); }

void LogoSequence::fadeOut() { playHalf(&LogoSequence::fadeOutFrame); }

void LogoSequence::playHalf(bool (LogoSequence::*frame)()) {
  while ((this->*frame)()) {
    if (const uint32_t left = frameTimeLeft(); left > 0) gInstance->sleepMs(left);
  }
}

bool LogoSequence::fadeInFrame() {
  if (fadeInShown_ >= kFadeInFrames || closed_) return false;
  frameStart_ = gInstance ? gInstance->tick() : 0;
  const Fixed n = fadeInShown_++;
  canvas_->clear(kWhite);
  // The first frame is plain white: both pictures are 0 wide. Nothing is
  // read from the data for it, so it shows while the data is checked.
  if (n > 0) {
    loadPictures();
    // Picture 1 slides out to the left from behind x = 120: its first
    // columns show first, its left edge one pixel further every 8 frames.
    // Below one pixel the width is 0 and the canvas draws nothing. Position
    // and width are cut separately, so the left edge may lead the width.
    canvas_->blit(kCentreX - n * kEighth, kTop, n * kEighth, kHeight, leftPicture_.get(), 0, 0, kBlueKey);
    // Picture 2 slides out to the right: its column 14 shows first at
    // x = 120, one more column to its left every 16 frames.
    canvas_->blit(kCentreX, kTop, n * kSixteenth, kHeight, rightPicture_.get(), toFixed(15) - n * kSixteenth, 0,
                  kBlueKey);
  }
  present();
  return true;
}

bool LogoSequence::fadeOutFrame() {
  if (fadeOutShown_ >= kFadeOutFrames || closed_) return false;
  frameStart_ = gInstance ? gInstance->tick() : 0;
  const int32_t n = fadeOutShown_++;
  loadPictures();
  canvas_->clear(kWhite);
  // 31 at frame 0, one step less every 8 frames after it, 1 at frame 240
  // and 0 for the last seven: those frames are plain white.
  const int alpha = (kFadeOutFrames - n) >> 3;
  canvas_->blitAlpha(toFixed(90), kTop, toFixed(30), kHeight, leftPicture_.get(), 0, 0, alpha, kBlueKey);
  canvas_->blitAlpha(kCentreX, kTop, toFixed(15), kHeight, rightPicture_.get(), 0, 0, alpha, kBlueKey);
  present();
  return true;
}

std::vector<platform::Event> LogoSequence::takeHeldEvents() { return std::move(held_); }

void LogoSequence::present() {
  if (display_) display_->present(*canvas_);
  if (!gInstance) return;
  // A window that takes no events for seconds looks hung to the desktop.
  platform::Event event;
  while (!closed_ && gInstance->pollEvent(event)) {
    if (event.kind == platform::EventKind::Activate && (event.value & 0xffff) == 0) {
      // Nothing the player did before the close matters any more.
      held_.assign(1, event);
      closed_ = true;
    } else {
      held_.push_back(event);
    }
  }
}

uint32_t LogoSequence::frameTimeLeft() const {
  if (closed_ || !gInstance || !gInstance->pacesLogo()) return 0;
  const uint32_t spent = gInstance->tick() - frameStart_;
  return spent < kFrameMs ? kFrameMs - spent : 0;
}
