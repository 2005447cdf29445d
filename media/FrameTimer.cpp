// FrameTimer: see FrameTimer.h. The tick comes from the platform (gInstance).
#include "media/FrameTimer.h"

#include "app/Globals.h"
#include "platform/Platform.h"

FrameTimer::FrameTimer(uint32_t interval) : interval_(interval), lastTick_(gInstance->tick()) {}

bool FrameTimer::due() {
  // Unsigned difference: right across the counter's wrap.
  uint32_t elapsed = gInstance->tick() - lastTick_;
  if (elapsed <= interval_) return false;
  lastTick_ = gInstance->tick();
  return true;
}

uint32_t FrameTimer::skipDueFrames() {
  const uint32_t period = interval_ + 1;
  const uint32_t frames = (gInstance->tick() - lastTick_) / period;
  lastTick_ += frames * period;
  return frames;
}

uint32_t FrameTimer::msUntilDue() const {
  uint32_t elapsed = gInstance->tick() - lastTick_;
  if (elapsed > interval_) return 0;
  return interval_ + 1 - elapsed;
}
