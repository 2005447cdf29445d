// FrameTimer: decides when the next game frame is due. The frame loop asks
// it on every pass; a true answer starts a game frame. Two true answers are
// always more than `interval` milliseconds apart, measured on the platform's
// wrapping millisecond tick.
#pragma once

#include <cstdint>

namespace platform {
class Platform;
}

class FrameTimer {
 public:
  // Remembers the interval and takes the platform's current tick as the
  // last frame's.
  FrameTimer(platform::Platform& platform, uint32_t interval);
  ~FrameTimer() = default;

  // True once more than `interval` ms have passed since the last true
  // answer (or construction); the period restarts at the moment of answering,
  // so late frames are never made up.
  bool due();
  // Milliseconds the loop may wait before due() can answer true; 0 when it
  // would answer true now. Lets the loop sleep instead of asking in a spin.
  uint32_t msUntilDue() const;
  // Counts the frames whose time has come without being run, as if each
  // had been answered on time (whole periods of interval + 1 ms), and
  // moves the last frame's tick to the latest of them.
  uint32_t skipDueFrames();

  uint32_t interval() const { return interval_; }
  uint32_t lastTick() const { return lastTick_; }

 private:
  platform::Platform* platform_;  // the tick's source; not owned
  uint32_t interval_ = 0;  // minimum ms between two true answers
  uint32_t lastTick_ = 0;  // tick of the last true answer, or of construction
};
