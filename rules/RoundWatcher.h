// RoundWatcher: told of everything that happens to a round as it happens —
// each action the round is handed, with whether it changed the round, and
// the game frames passing with the clock as it stands for them. A replay
// can be written from what it hears, or a round played back can be held
// against the replay it came from.
#pragma once

#include <cstdint>

#include "rules/RoundAction.h"

class Round;

class RoundWatcher {
 public:
  virtual ~RoundWatcher() = default;
  // `round` has just taken `action` (changed: whether it changed anything).
  virtual void acted(const Round& round, const RoundAction& action, bool changed) = 0;
  // `frames` game frames are about to pass for `round`.
  virtual void passing(const Round& round, uint32_t frames) = 0;
};
