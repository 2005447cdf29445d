// RecordingWatcher: records the round it watches. It keeps a twin of the
// round, started from the same seed at the same difficulty, and hands each
// action the watched round takes, and the frames that pass with the clock
// as the watched round has it, through a ReplayRecorder to the twin; the
// replay is then the one a recorder in front of the watched round would
// have written. A watched round that was not started with the seed given
// (or was changed behind the watcher's back) parts from its twin: the
// watcher says so rather than record another round.
#pragma once

#include <cstdint>
#include <vector>

#include "rules/ReplayFile.h"
#include "rules/ReplayRecorder.h"
#include "rules/Round.h"
#include "rules/RoundWatcher.h"

class RecordingWatcher : public RoundWatcher {
 public:
  // From now on the watched round is the one started with `seed` at
  // `difficulty`; what was recorded goes.
  void start(uint64_t seed, int32_t difficulty);

  void acted(const Round& round, const RoundAction& action, bool changed) override;
  void passing(const Round& round, uint32_t frames) override;

  // The round so far as a replay.
  ReplayFile file() const { return recorder_.file(twin_); }
  const std::vector<ReplayStep>& steps() const { return recorder_.steps(); }
  const Round& twin() const { return twin_; }
  // False once the watched round took an action otherwise than the twin.
  bool faithful() const { return faithful_; }
  // The game frame at which the two first parted (with faithful() false).
  uint64_t partedAt() const { return partedAt_; }

 private:
  ReplayRecorder recorder_;
  Round twin_;
  bool started_ = false;
  bool faithful_ = true;
  uint64_t partedAt_ = 0;
};
