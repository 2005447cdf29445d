// RecordingWatcher: see RecordingWatcher.h.
#include "rules/RecordingWatcher.h"

// Restarts recording: the recorder starts the twin from this seed and difficulty, and both the
// parting flag and the parting frame are cleared so the new round is judged afresh.
void RecordingWatcher::start(uint64_t seed, int32_t difficulty) {
  recorder_.start(twin_, seed, difficulty);
  started_ = true;
  faithful_ = true;
  partedAt_ = 0;
}

void RecordingWatcher::acted(const Round& round, const RoundAction& action, bool changed) {
  if (!started_) return;
  using Kind = RoundAction::Kind;
  // The clock is taken as it stands when frames pass.
  if (action.kind == Kind::ClockOn || action.kind == Kind::ClockOff) return;
  const bool twinChanged = recorder_.apply(twin_, action);
  // Only the first parting is kept, because later differences are gated by faithful_ and leave
  // partedAt_ where the two first differed.
  if (faithful_ && (twinChanged != changed || twin_.frame != round.frame)) {
    faithful_ = false;
    partedAt_ = round.frame;
  }
}

void RecordingWatcher::passing(const Round& round, uint32_t frames) {
  if (!started_) return;
  if (faithful_ && (twin_.frame != round.frame || twin_.score != round.score || twin_.remaining != round.remaining ||
                    twin_.unitFrames != round.unitFrames || twin_.board.grid != round.board.grid)) {
    faithful_ = false;
    partedAt_ = round.frame;
  }
  // The twin's clock is set from the watched round just before frames pass, which is why acted()
  // skips clock actions.
  recorder_.apply(twin_, {round.clockRunning ? RoundAction::Kind::ClockOn : RoundAction::Kind::ClockOff});
  recorder_.advance(twin_, frames);
}
