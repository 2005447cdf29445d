// A round is its seed, its difficulty and its actions at their game frames.
// A whole round is played once as the game screen would drive it, 11 ms a
// frame, and its actions noted; then it is played again from the notes by
// two replays side by side in one process, one fed 11 ms at a time and one
// fed uneven steps of 5 to 40 ms. At every frame a replay stands at, its
// round must be the round first played at that frame: grid, score, time,
// aids and state.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "rules/FrameClock.h"
#include "rules/Round.h"
#include "rules/RoundReplay.h"

namespace {

using Kind = RoundAction::Kind;

// Everything of a round that play can see or that decides what comes.
struct Seen {
  std::array<int32_t, BoardModel::kCellCount> grid{};
  int32_t columns = 0, rows = 0, level = 0, score = 0, total = 0, remaining = 0, unitFrames = 0, hints = 0,
          shuffles = 0, pathTimer = 0;
  bool flashOn = false, clockRunning = false, hintShown = false, pairRemoved = false, reshufflePending = false,
       cleared = false, stuck = false;
  Round::State state = Round::State::Playing;
  std::vector<CellPos> selection;
  uint64_t frame = 0, randomState = 0;

  explicit Seen(const Round& r)
      : grid(r.board.grid), columns(r.board.columns), rows(r.board.rows), level(r.level), score(r.score),
        total(r.total), remaining(r.remaining), unitFrames(r.unitFrames), hints(r.hints), shuffles(r.shuffles),
        pathTimer(r.pathTimer), flashOn(r.flashOn), clockRunning(r.clockRunning), hintShown(r.hintShown),
        pairRemoved(r.pairRemoved), reshufflePending(r.reshufflePending), cleared(r.board.cleared),
        stuck(r.board.stuck), state(r.state), selection(r.selection), frame(r.frame),
        randomState(r.random.state()) {}
  friend bool operator==(const Seen&, const Seen&) = default;
};

struct Played {
  std::vector<RoundReplay::Step> steps;
  std::vector<Seen> atFrame;  // index = frame, after that frame's actions
};

// How the player plays: a pair every `pairEvery` frames (the hint's pair),
// a hint and a shuffle now and then. Everything else is what the game
// screen does on its own: two board updates a frame while the board is in
// play, the clock while nothing else goes on, the level's end, the bonus
// counted a unit a frame, the next level after a while, the loss.
Played play(uint64_t seed, int32_t difficulty, int pairEvery, uint64_t frames) {
  Played played;
  Round round;
  round.start(seed, difficulty);
  int away = 0;          // frames the board is out of play (fading for a shuffle)
  int clearedFor = 0;    // frames the level-done total has been counting
  auto act = [&](RoundAction action) {
    played.steps.push_back({round.frame, action});
    round.apply(action);
  };
  for (uint64_t f = 0; f < frames; ++f) {
    bool inPlay = false;
    switch (round.state) {
      case Round::State::Playing:
        if (away > 0) {
          if (--away == 0) act({Kind::Reshuffle});
          break;
        }
        act({Kind::StepBoard});
        act({Kind::StepBoard});
        if (round.remaining <= 0) {
          act({Kind::Lose});
        } else if (round.board.cleared && round.pathTimer == 0) {
          act({Kind::EndLevel});
          clearedFor = 0;
        } else if (round.board.stuck && round.pathTimer == 0) {
          if (round.shuffles == 0) {
            act({Kind::Lose});
          } else {
            act({Kind::Shuffle});
            away = 20;
          }
        } else {
          inPlay = true;
          if (f % static_cast<uint64_t>(pairEvery) == 0 && round.selection.empty() && round.board.findMove()) {
            act({Kind::Tap, round.board.hintA.column, round.board.hintA.row});
            act({Kind::Tap, round.board.hintB.column, round.board.hintB.row});
          }
          if (f % 401 == 200) act({Kind::Hint});
          if (f % 977 == 500 && round.shuffles > 3) {
            act({Kind::Shuffle});
            away = 20;
            inPlay = false;
          }
        }
        break;
      case Round::State::LevelCleared:
        if (round.remaining > 0) act({Kind::BonusUnit});
        if (++clearedFor == 60) act({Kind::NextLevel});
        break;
      case Round::State::Finished:
        if (round.remaining > 0) act({Kind::Finish});
        break;
      case Round::State::Lost:
        break;
    }
    if (round.pairRemoved) act({Kind::PairTime});
    if (inPlay != round.clockRunning) act({inPlay ? Kind::ClockOn : Kind::ClockOff});
    played.atFrame.emplace_back(round);
    round.advance(1);
  }
  return played;
}

struct Scenario {
  const char* name;
  uint64_t seed;
  int32_t difficulty;
  int pairEvery;
  uint64_t frames;
  Round::State endsIn;
  int32_t lastLevel;  // the level index the round ends on
};

const Scenario kScenarios[] = {
    // Quick pairs: all eleven levels, every tile movement, the finish.
    {"eleven levels at difficulty 0", 7, 0, 5, 6000, Round::State::Finished, 10},
    // Quick pairs on the big board: the eleventh level ends stuck with no
    // shuffle left.
    {"stuck at the last level at difficulty 2", 13, 2, 5, 12000, Round::State::Lost, 10},
    // Slow pairs: the time runs out.
    {"time runs out at difficulty 1", 99, 1, 600, 20000, Round::State::Lost, 0},
};

TEST(RoundReplay, SameRoundAtEveryFrameWhateverTheFeed) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    const Played played = play(s.seed, s.difficulty, s.pairEvery, s.frames);
    ASSERT_EQ(played.atFrame.back().state, s.endsIn)
        << "level " << played.atFrame.back().level << " time " << played.atFrame.back().remaining << " shuffles "
        << played.atFrame.back().shuffles << " stuck " << played.atFrame.back().stuck << " frame "
        << played.atFrame.back().frame;
    ASSERT_EQ(played.atFrame.back().level, s.lastLevel);

    RoundReplay even(s.seed, s.difficulty, played.steps);
    RoundReplay uneven(s.seed, s.difficulty, played.steps);
    uint32_t randomState = 12345;  // the uneven steps: 5..40 ms
    std::map<uint64_t, int> checked;
    bool same = true;
    auto compare = [&](const char* which) {
      return [&, which](const Round& round) {
        ASSERT_LT(round.frame, played.atFrame.size());
        if (!(Seen(round) == played.atFrame[round.frame]) && same) {
          same = false;
          ADD_FAILURE() << which << " replay differs at frame " << round.frame;
        }
        ++checked[round.frame];
      };
    };
    const auto evenWatch = compare("11 ms");
    const auto unevenWatch = compare("uneven");
    // Side by side: both advance in the same loop until both have every action.
    while ((!even.done() || !uneven.done()) && same) {
      if (!even.done()) even.feed(FrameClock::kFrameMilliseconds, evenWatch);
      randomState = randomState * 1103515245u + 12345u;
      if (!uneven.done()) uneven.feed(5 + (randomState >> 16) % 36, unevenWatch);
    }
    EXPECT_TRUE(same);
    // The 11 ms feed stood at every frame; the uneven one at every frame
    // with actions and wherever a feed ended.
    EXPECT_GE(checked.size(), played.steps.back().frame + 1);
  }
}

// The frames the replay counts are the time fed in, on the 11 ms grid,
// whatever the steps.
TEST(RoundReplay, FramesFollowTheTimeFedIn) {
  RoundReplay replay(3, 0, {});
  uint32_t fed = 0;
  for (uint32_t step : {5u, 40u, 11u, 1u, 10u, 33u, 7u, 0u, 22u}) {
    replay.feed(step);
    fed += step;
    EXPECT_EQ(replay.round().frame, fed / 11);
  }
}

}  // namespace
