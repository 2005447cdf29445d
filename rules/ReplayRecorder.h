// ReplayRecorder: takes a round's actions on their way to the Round and
// keeps each one that changed it, at its game frame, so the round can be
// written as a ReplayFile at any moment and played again from its seed.
// Actions that changed nothing (a tap on an empty cell, a board update with
// no line showing and no pair waiting) are not kept; the clock is kept as it
// stands when frames pass, since nothing but the passing frames reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/ReplayFile.h"
#include "rules/Round.h"
#include "rules/RoundAction.h"

class ReplayRecorder {
 public:
  // Starts `round` with `seed` at `difficulty`; what was recorded goes.
  void start(Round& round, uint64_t seed, int32_t difficulty);
  // Applies `action` to `round`, keeping it when it changed the round;
  // answers what Round::apply answers.
  bool apply(Round& round, const RoundAction& action);
  // `frames` game frames pass for `round`, the clock noted as it stands.
  void advance(Round& round, uint32_t frames);
  // The round as a file, its claim taken from where `round` stands.
  ReplayFile file(const Round& round) const;
  // Goes on with the recording that `file` holds, as file() wrote it while
  // `round` stood where it stands now (the round played again from the
  // file): the steps taken after this follow the file's own.
  void resume(const ReplayFile& file, const Round& round);

  void setName(std::string name) { name_ = std::move(name); }
  const std::vector<ReplayStep>& steps() const { return steps_; }

 private:
  void noteClock(const Round& round);

  uint64_t seed_ = 0;
  int32_t difficulty_ = 0;
  std::string name_;
  std::vector<ReplayStep> steps_;
  bool clockNoted_ = false;  // the clock as the steps leave it
  uint64_t endFrame_ = 0;    // the frame the round ended at, once it has
  bool ended_ = false;
};
