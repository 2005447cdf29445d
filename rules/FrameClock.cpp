// FrameClock: see FrameClock.h.
#include "rules/FrameClock.h"

uint32_t FrameClock::take(uint32_t elapsed) {
  // Added as 64 bits: a gap of almost 2^32 ms must not wrap to a few frames.
  const uint64_t total = static_cast<uint64_t>(carried_) + elapsed;
  carried_ = static_cast<uint32_t>(total % kFrameMilliseconds);
  return static_cast<uint32_t>(total / kFrameMilliseconds);
}
