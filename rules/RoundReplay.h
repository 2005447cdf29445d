// RoundReplay: plays a round again from its seed, its difficulty and its
// actions, each stamped with the game frame it came at, as real time is fed
// in. The milliseconds become frames on the 11 ms grid (FrameClock); the
// frames between two actions pass at once, and the actions of a frame come
// before the frame's time. Fed 11 ms at a time or in uneven steps, the round
// stands the same at every frame both feeds reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "rules/FrameClock.h"
#include "rules/Round.h"
#include "rules/RoundAction.h"

class RoundReplay {
 public:
  struct Step {
    uint64_t frame = 0;  // the round's game frame when the action came
    RoundAction action;
  };
  // Shown the round wherever the replay stops: at each frame with actions,
  // once they are in, and at the frame where a feed ends.
  using Watch = std::function<void(const Round&)>;

  // The round started with `seed` at `difficulty`; `steps` in the order
  // they came (frames never decreasing).
  RoundReplay(uint64_t seed, int32_t difficulty, std::vector<Step> steps);

  // `elapsed` milliseconds of real time pass.
  void feed(uint32_t elapsed, const Watch& watch = {});
  // True once every step has been applied.
  bool done() const { return next_ == steps_.size(); }
  const Round& round() const { return round_; }

 private:
  Round round_;
  FrameClock clock_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;  // the first step not applied yet
};
