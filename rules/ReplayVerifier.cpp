// ReplayVerifier: see ReplayVerifier.h.
#include "rules/ReplayVerifier.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

using Kind = RoundAction::Kind;

// The most tapped cells that may wait for the board to take them.
constexpr std::size_t kMostTapsWaiting = 32;
// A level's board shows, and takes taps, a little before its clock first
// runs: as the game screen comes in (12 frames after the first deal) and
// while the level-done panel slides away (21 frames after the next deal).
// Taps with the clock standing are taken only then, and at most this many
// frames after the level was dealt; a level played with its clock standing
// is not a round the game can record.
constexpr uint64_t kComingIntoPlayFrames = 64;
// Whenever else the board comes back (the pause cover, a panel or a shuffle
// gone) it may show a frame before its clock runs: a tap with the clock
// standing is taken when the clock starts within this many frames of it.
constexpr uint64_t kBoardAheadFrames = 2;

std::string kindName(Kind kind) {
  switch (kind) {
    case Kind::Tap: return "a tap";
    case Kind::StepBoard: return "a board update";
    case Kind::LetGo: return "a let-go";
    case Kind::Hint: return "a hint";
    case Kind::Shuffle: return "a shuffle";
    case Kind::Reshuffle: return "a reshuffle";
    case Kind::ClockOn: return "the clock's start";
    case Kind::ClockOff: return "the clock's stop";
    case Kind::PairTime: return "a pair's time";
    case Kind::EndLevel: return "a level's end";
    case Kind::BonusUnit: return "a bonus unit";
    case Kind::NextLevel: return "the next level";
    case Kind::Finish: return "the finish";
    case Kind::Lose: return "a loss";
    case Kind::Away: return "the window left";
    case Kind::Press: return "a press of the view";
  }
  return "an action";
}

std::string cell(int column, int row) { return "(" + std::to_string(column) + ", " + std::to_string(row) + ")"; }

// Plays the steps of one file.
class Replay {
 public:
  // The header of the file (its steps are handed in one by one).
  explicit Replay(const ReplayFile& file) : file_(file) { round_.start(file.seed, file.difficulty); }

  // The next action of the file.
  bool take(const ReplayStep& step, std::string& reason) {
    if (clockPending_) {
      clockPending_ = false;
      if (step.frame == clockStep_.frame) return fail(reason, clockStep_, "is not the last thing of its frame");
    }
    if (step.frame != round_.frame) {
      if (!endFrame(reason)) return false;
      if (ended_) return fail(reason, step, "comes after the round ended at frame " + std::to_string(endedAt_));
      if (!pass(step.frame - round_.frame, reason)) return false;
    }
    const bool clock = step.action.kind == Kind::ClockOn || step.action.kind == Kind::ClockOff;
    if (clock) {
      clockPending_ = true;
      clockStep_ = step;
    }
    if (ended_ && !clock && step.action.kind != Kind::PairTime) {
      return fail(reason, step, "comes after the round ended");
    }
    if (!apply(step, reason)) return false;
    if (!ended_ && ReplayVerifier::hasEnded(round_)) {
      ended_ = true;
      endedAt_ = round_.frame;
    }
    return true;
  }

  // After the last action.
  bool finish(std::string& reason) {
    if (!endFrame(reason)) return false;
    // A file written right after such a tap holds no more frames to judge.
    if (!clockCameInTime(std::max(file_.frames, round_.frame), reason)) return false;
    // A round still in play stood until the file was written: its time must
    // not have run out meanwhile.
    if (!ended_ && file_.frames > round_.frame && !pass(file_.frames - round_.frame, reason)) return false;
    return true;
  }

  const Round& round() const { return round_; }
  bool ended() const { return ended_; }
  uint64_t endedAt() const { return endedAt_; }

 private:
  bool fail(std::string& reason, const ReplayStep& step, const std::string& why) {
    std::string what = kindName(step.action.kind);
    if (step.action.kind == Kind::Tap) what += " on " + cell(step.action.column, step.action.row);
    reason = what + " at frame " + std::to_string(step.frame) + " " + why;
    return false;
  }

  // The frame the round stands at is over: a frame that began with the
  // time run out must have lost the round, as the game loses it at once.
  bool endFrame(std::string& reason) {
    if (timeOutAt_ == round_.frame && round_.state == Round::State::Playing) {
      reason = "the time ran out at frame " + std::to_string(round_.frame) + " and the round went on";
      return false;
    }
    return true;
  }

  // `frames` frames pass with nothing done in them but the last.
  bool pass(uint64_t frames, std::string& reason) {
    if (!clockCameInTime(round_.frame + frames, reason)) return false;
    noteClock();
    while (frames > 1) {
      const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(frames - 1, std::numeric_limits<uint32_t>::max()));
      round_.advance(chunk);
      frames -= chunk;
    }
    if (round_.state == Round::State::Playing && round_.remaining <= 0) {
      reason = "the time ran out before frame " + std::to_string(round_.frame + frames) + " and the round went on";
      return false;
    }
    round_.advance(static_cast<uint32_t>(frames));
    updates_ = 0;
    if (round_.state == Round::State::Playing && round_.remaining <= 0) timeOutAt_ = round_.frame;
    return true;
  }

  bool apply(const ReplayStep& step, std::string& reason) {
    const RoundAction& action = step.action;
    switch (action.kind) {
      case Kind::Tap: {
        if (round_.state != Round::State::Playing) return fail(reason, step, "comes with no level in play");
        if (!round_.clockRunning && (clockRanThisLevel_ || round_.frame - levelDealtAt_ > kComingIntoPlayFrames) &&
            !aheadTap_) {
          // Taken if the clock starts in time (checked as frames pass).
          aheadTap_ = step;
        }
        const CellPos tapped{action.column, action.row};
        if (!round_.board.inside(tapped)) return fail(reason, step, "is outside the board");
        if (!round_.tap(action.column, action.row)) return fail(reason, step, "is on an empty cell");
        // Pairs wait while a line shows, four frames each: a hand queues a
        // few, never dozens (and a long queue would make every update dear).
        if (round_.selection.size() > kMostTapsWaiting) {
          return fail(reason, step, "leaves more taps waiting than any player could");
        }
        return true;
      }
      case Kind::StepBoard: {
        if (++updates_ > 2) return fail(reason, step, "is the board's third update in one frame");
        if (round_.pathTimer == 0 && round_.selection.size() < 2) return fail(reason, step, "changes nothing");
        const bool wanted = round_.selection.size() >= 2 && round_.pathTimer <= 1;
        const CellPos a = wanted ? round_.selection[0] : CellPos{};
        const CellPos b = wanted ? round_.selection[1] : CellPos{};
        const bool left = round_.stepBoard();
        if (left == step.pairLeft) return true;
        if (step.pairLeft) {
          if (!wanted) return fail(reason, step, "takes a pair where none waits");
          return fail(reason, step, "takes the pair " + cell(a.column, a.row) + "-" + cell(b.column, b.row) +
                                        ", which does not connect");
        }
        return fail(reason, step, "takes a pair the replay does not say left");
      }
      case Kind::Lose:
        if (round_.state == Round::State::Playing && round_.remaining > 0 &&
            !(round_.board.stuck && round_.shuffles == 0)) {
          return fail(reason, step, "comes with time left and a board that can go on");
        }
        break;
      default:
        break;
    }
    if (!round_.apply(action)) return fail(reason, step, "cannot happen where the round stands");
    if (action.kind == Kind::NextLevel) {
      levelDealtAt_ = round_.frame;
      clockRanThisLevel_ = false;
    }
    return true;
  }

  // The frames about to pass run the clock when it runs.
  void noteClock() { clockRanThisLevel_ = clockRanThisLevel_ || round_.clockRunning; }

  // A tap made with the clock standing, outside a level's first frames,
  // needs the clock running by the frame `until`.
  bool clockCameInTime(uint64_t until, std::string& reason) {
    if (!aheadTap_) return true;
    if (round_.clockRunning) {
      aheadTap_.reset();
      return true;
    }
    if (until <= aheadTap_->frame + kBoardAheadFrames) return true;
    return fail(reason, *aheadTap_, "comes while the board is out of play");
  }

  const ReplayFile& file_;
  Round round_;
  int updates_ = 0;             // board updates in the frame the round stands at
  uint64_t timeOutAt_ = UINT64_MAX;  // the frame that began with the time run out
  bool ended_ = false;
  uint64_t endedAt_ = 0;
  bool clockPending_ = false;  // the last action set the clock: nothing may follow in its frame
  std::optional<ReplayStep> aheadTap_;  // a tap waiting for the clock to start
  uint64_t levelDealtAt_ = 0;      // the frame the level in play was dealt at
  bool clockRanThisLevel_ = false; // its clock has run since
  ReplayStep clockStep_;
};

ReplayVerifier::Verdict judge(const ReplayFile& file, Replay& replay, bool whole, std::string reason);

}  // namespace

ReplayVerifier::Outcome ReplayVerifier::outcomeOf(const Round& round) {
  Outcome outcome;
  outcome.levels = round.level + 1;
  outcome.score = round.score;
  switch (round.state) {
    case Round::State::Finished:
      outcome.result = ReplayFile::Result::Finished;
      // The finish counts the time left into the score.
      outcome.score = round.score + round.remaining * round.timeBonusPerUnit();
      break;
    case Round::State::Lost: outcome.result = ReplayFile::Result::Lost; break;
    default: outcome.result = ReplayFile::Result::InPlay; break;
  }
  return outcome;
}

bool ReplayVerifier::hasEnded(const Round& round) {
  return round.state == Round::State::Lost || (round.state == Round::State::Finished && round.remaining <= 0);
}

ReplayVerifier::Verdict ReplayVerifier::verify(std::span<const uint8_t> bytes) {
  std::string reason;
  const std::optional<ReplayFile> header = ReplayFile::decodeHeader(bytes, reason);
  if (!header) {
    Verdict verdict;
    verdict.reason = reason;
    return verdict;
  }
  // The actions are played as they are read: the file is never held whole.
  Replay replay(*header);
  const bool whole = ReplayFile::forEachStep(
                         bytes, *header, [&](const ReplayStep& step, std::string& why) { return replay.take(step, why); },
                         reason) &&
                     replay.finish(reason);
  return judge(*header, replay, whole, reason);
}

ReplayVerifier::Verdict ReplayVerifier::verify(const ReplayFile& file, Round* played) {
  if (file.frames > ReplayFile::kMaxFrames) {
    Verdict verdict;
    verdict.reason = "it claims " + std::to_string(file.frames) + " frames, more than the longest round";
    return verdict;
  }
  Replay replay(file);
  std::string reason;
  bool whole = true;
  for (const ReplayStep& step : file.steps) {
    if (!(whole = replay.take(step, reason))) break;
  }
  whole = whole && replay.finish(reason);
  if (played) *played = replay.round();
  return judge(file, replay, whole, reason);
}

namespace {

ReplayVerifier::Verdict judge(const ReplayFile& file, Replay& replay, bool whole, std::string reason) {
  using Verdict = ReplayVerifier::Verdict;
  Verdict verdict;
  verdict.reason = std::move(reason);
  verdict.difficulty = file.difficulty;
  verdict.seed = file.seed;
  verdict.name = file.name;
  verdict.outcome = ReplayVerifier::outcomeOf(replay.round());
  verdict.frames = replay.ended() ? replay.endedAt() : file.frames;
  if (!whole) return verdict;
  const ReplayVerifier::Outcome& got = verdict.outcome;
  if (file.result != got.result) {
    verdict.reason = "it claims the round " + std::string(ReplayFile::resultName(file.result)) + "; it is " +
                     std::string(ReplayFile::resultName(got.result));
  } else if (file.score != static_cast<uint32_t>(got.score)) {
    verdict.reason = "it claims a score of " + std::to_string(file.score) + "; the round comes to " +
                     std::to_string(got.score);
  } else if (file.levels != got.levels) {
    verdict.reason = "it claims " + std::to_string(file.levels) + " levels; the round reached " +
                     std::to_string(got.levels);
  } else if (file.frames != verdict.frames) {
    verdict.reason = "it claims the round ended at frame " + std::to_string(file.frames) + "; it ended at frame " +
                     std::to_string(verdict.frames);
  } else {
    verdict.valid = true;
  }
  return verdict;
}

}  // namespace
