// RoundReplay: see RoundReplay.h.
#include "rules/RoundReplay.h"

#include <utility>

RoundReplay::RoundReplay(uint64_t seed, int32_t difficulty, std::vector<Step> steps) : steps_(std::move(steps)) {
  round_.start(seed, difficulty);
}

void RoundReplay::feed(uint32_t elapsed, const Watch& watch) {
  const uint64_t target = round_.frame + clock_.take(elapsed);
  for (;;) {
    // The actions of the frame the round stands at, then on to the next
    // frame with an action, or to the end of this feed.
    bool applied = false;
    while (next_ < steps_.size() && steps_[next_].frame <= round_.frame) {
      round_.apply(steps_[next_].action);
      ++next_;
      applied = true;
    }
    const bool atEnd = round_.frame >= target;
    if (watch && (applied || atEnd)) watch(round_);
    if (atEnd) return;
    uint64_t stop = target;
    if (next_ < steps_.size() && steps_[next_].frame < stop) stop = steps_[next_].frame;
    round_.advance(static_cast<uint32_t>(stop - round_.frame));
  }
}
