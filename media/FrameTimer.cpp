// FrameTimer: see FrameTimer.h. The tick comes from the platform it was given.
#include "media/FrameTimer.h"

#include "platform/Platform.h"

FrameTimer::FrameTimer(platform::Platform& platform, uint32_t interval)
    : platform_(&platform), interval_(interval), lastTick_(platform.tick()) {}

bool FrameTimer::due() {
  // Unsigned difference: right across the counter's wrap.
  uint32_t elapsed = platform_->tick() - lastTick_;
  if (elapsed <= interval_) return false;
  lastTick_ = platform_->tick();
  return true;
}

uint32_t FrameTimer::skipDueFrames() {
  const uint32_t period = interval_ + 1;
  const uint32_t frames = (platform_->tick() - lastTick_) / period;
  lastTick_ += frames * period;
  return frames;
}

uint32_t FrameTimer::msUntilDue() const {
  uint32_t elapsed = platform_->tick() - lastTick_;
  if (elapsed > interval_) return 0;
  return interval_ + 1 - elapsed;
}
