// ReplayRecorder: see ReplayRecorder.h.
#include "rules/ReplayRecorder.h"

#include "rules/ReplayVerifier.h"

void ReplayRecorder::start(Round& round, uint64_t seed, int32_t difficulty) {
  round.start(seed, difficulty);
  seed_ = seed;
  difficulty_ = difficulty;
  name_.clear();
  steps_.clear();
  clockNoted_ = round.clockRunning;
  endFrame_ = 0;
  ended_ = false;
}

bool ReplayRecorder::apply(Round& round, const RoundAction& action) {
  using Kind = RoundAction::Kind;
  if (action.kind == Kind::ClockOn || action.kind == Kind::ClockOff) return round.apply(action);
  // A board update changes the round when a line is counting down or a
  // pair waits, even when no pair leaves.
  const bool boardBusy = round.pathTimer > 0 || round.selection.size() >= 2;
  const bool changed = round.apply(action);
  if (action.kind == Kind::StepBoard) {
    if (boardBusy) steps_.push_back({round.frame, action, changed});
  } else if (changed) {
    steps_.push_back({round.frame, action, false});
  }
  if (!ended_ && ReplayVerifier::hasEnded(round)) {
    ended_ = true;
    endFrame_ = round.frame;
  }
  return changed;
}

void ReplayRecorder::noteClock(const Round& round) {
  // After its end a round takes nothing more; the clock stopping as it
  // ended is noted with the frame it ended in.
  if (round.clockRunning == clockNoted_ || (ended_ && round.frame != endFrame_)) return;
  clockNoted_ = round.clockRunning;
  steps_.push_back({round.frame, {clockNoted_ ? RoundAction::Kind::ClockOn : RoundAction::Kind::ClockOff}, false});
}

void ReplayRecorder::advance(Round& round, uint32_t frames) {
  if (frames == 0) return;
  noteClock(round);
  round.advance(frames);
}

ReplayFile ReplayRecorder::file(const Round& round) const {
  ReplayFile file;
  file.seed = seed_;
  file.difficulty = difficulty_;
  file.name = name_;
  file.steps = steps_;
  if (!ended_ && round.clockRunning != clockNoted_) {
    file.steps.push_back({round.frame, {round.clockRunning ? RoundAction::Kind::ClockOn : RoundAction::Kind::ClockOff}});
  }
  const ReplayVerifier::Outcome outcome = ReplayVerifier::outcomeOf(round);
  file.result = outcome.result;
  file.score = static_cast<uint32_t>(outcome.score);
  file.levels = outcome.levels;
  file.frames = ended_ ? endFrame_ : round.frame;
  return file;
}

void ReplayRecorder::resume(const ReplayFile& file, const Round& round) {
  seed_ = file.seed;
  difficulty_ = file.difficulty;
  name_ = file.name;
  steps_ = file.steps;
  ended_ = ReplayVerifier::hasEnded(round);
  endFrame_ = ended_ ? file.frames : 0;
  // A clock step at the file's last frame of a round still in play is the
  // one file() adds for a clock not noted yet: the recording notes it
  // itself when frames pass, so it is taken back here.
  const auto isClock = [](const ReplayStep& step) {
    return step.action.kind == RoundAction::Kind::ClockOn || step.action.kind == RoundAction::Kind::ClockOff;
  };
  if (!ended_ && !steps_.empty() && isClock(steps_.back()) && steps_.back().frame == file.frames) steps_.pop_back();
  clockNoted_ = false;
  for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
    if (!isClock(*step)) continue;
    clockNoted_ = step->action.kind == RoundAction::Kind::ClockOn;
    break;
  }
}
