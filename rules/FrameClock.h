// FrameClock: turns milliseconds of real time into game frames on the
// 11 ms grid, for a replay played back at the pace it was played (the game
// itself counts the frames its loop runs). What is left over of a frame is
// carried to the next reading, so the frames counted follow the time that
// passed however unevenly it was fed: 11 ms at a time or 5 and 40 ms mixed
// give the same frames in the end.
#pragma once

#include <cstdint>

class FrameClock {
 public:
  static constexpr uint32_t kFrameMilliseconds = 11;

  // The whole frames that `elapsed` milliseconds complete, together with
  // what earlier readings left over.
  uint32_t take(uint32_t elapsed);
  // Forgets the part of a frame left over.
  void reset() { carried_ = 0; }
  uint32_t carried() const { return carried_; }

 private:
  uint32_t carried_ = 0;  // milliseconds short of the next whole frame, 0..10
};
