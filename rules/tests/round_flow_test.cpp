// The round's flow: a fresh round, the clock in game frames, the time a
// pair gives back, the aids, the end of a level with its bonuses, the next
// level, the finish and the loss.
#include <gtest/gtest.h>

#include <algorithm>

#include "board_fixture.h"
#include "rules/Round.h"

namespace {

Round fresh(int32_t difficulty = 0, uint64_t seed = 1) {
  Round round;
  round.start(seed, difficulty);
  return round;
}

TEST(RoundStart, FreshRoundAtEachDifficulty) {
  const struct {
    int32_t difficulty;
    int32_t columns;
    int32_t rows;
  } cases[] = {{0, 8, 12}, {1, 9, 14}, {2, 10, 16}};
  for (const auto& c : cases) {
    Round round = fresh(c.difficulty);
    EXPECT_EQ(round.difficulty, c.difficulty);
    EXPECT_EQ(round.level, 0);
    EXPECT_EQ(round.score, 0);
    EXPECT_EQ(round.remaining, Round::kFullTime);
    EXPECT_EQ(round.unitFrames, 0);
    EXPECT_EQ(round.hints, 5);
    EXPECT_EQ(round.shuffles, 5);
    EXPECT_EQ(round.state, Round::State::Playing);
    EXPECT_FALSE(round.clockRunning);
    EXPECT_EQ(round.frame, 0u);
    EXPECT_EQ(round.board.columns, c.columns);
    EXPECT_EQ(round.board.rows, c.rows);
    EXPECT_TRUE(round.board.findMove());
  }
}

// Whatever the round before left, a new start is the same round.
TEST(RoundStart, OwesNothingToTheRoundBefore) {
  Round used = fresh(2, 5);
  used.setClockRunning(true);
  used.advance(700);
  used.score = 999;
  used.level = 6;
  used.hints = 0;
  used.shuffles = 0;
  used.hintShown = true;
  used.pathTimer = 5;
  used.pairRemoved = true;
  used.reshufflePending = true;
  used.selection = {{1, 1}};
  used.state = Round::State::Lost;
  used.flashOn = true;
  used.start(77, 1);
  Round clean = fresh(1, 77);
  EXPECT_EQ(used.board.grid, clean.board.grid);
  EXPECT_EQ(used.random, clean.random);
  EXPECT_EQ(used.unitFrames, clean.unitFrames);
  EXPECT_EQ(used.flashOn, clean.flashOn);
  EXPECT_EQ(used.pathTimer, 0);
  EXPECT_FALSE(used.pairRemoved);
  EXPECT_FALSE(used.reshufflePending);
  EXPECT_FALSE(used.hintShown);
  EXPECT_FALSE(used.clockRunning);
  EXPECT_TRUE(used.selection.empty());
  EXPECT_EQ(used.state, Round::State::Playing);
}

TEST(RoundStart, TheSeedAloneDecidesTheDeal) {
  EXPECT_EQ(fresh(1, 42).board.grid, fresh(1, 42).board.grid);
  EXPECT_NE(fresh(1, 42).board.grid, fresh(1, 43).board.grid);
}

// The unit: 500, 600 and 900 ms as whole 11 ms frames.
TEST(RoundClock, UnitFramesByDifficulty) {
  EXPECT_EQ(Round::unitFramesFor(0), 45);
  EXPECT_EQ(Round::unitFramesFor(1), 55);
  EXPECT_EQ(Round::unitFramesFor(2), 82);
  EXPECT_EQ(Round::unitFramesFor(7), 55);
}

// The first frame of play takes a unit at once; then each unit lasts its
// frames and one more, the flash set for the first half.
TEST(RoundClock, TakesAUnitEveryUnitAndOneFrames) {
  for (int32_t difficulty : {0, 1, 2}) {
    SCOPED_TRACE("difficulty " + std::to_string(difficulty));
    const int32_t unit = Round::unitFramesFor(difficulty);
    Round round = fresh(difficulty);
    round.setClockRunning(true);
    round.advance(1);
    EXPECT_EQ(round.remaining, 141);
    EXPECT_EQ(round.unitFrames, unit);
    std::vector<bool> flash;
    for (int32_t i = 0; i < unit; ++i) {
      round.advance(1);
      flash.push_back(round.flashOn);
      EXPECT_EQ(round.remaining, 141);
    }
    EXPECT_EQ(round.unitFrames, 0);
    round.advance(1);
    EXPECT_EQ(round.remaining, 140);
    // On while at least half a unit is left, then off.
    const auto on = static_cast<int32_t>(std::count(flash.begin(), flash.end(), true));
    EXPECT_EQ(on, unit - unit / 2);  // unitFrames from unit - 1 down to unit / 2
    EXPECT_TRUE(flash.front());
    EXPECT_FALSE(flash.back());
  }
}

// Frames pass whether or not the clock runs; only a running clock takes
// time, and an empty bar takes nothing more.
TEST(RoundClock, RunsOnlyWhileRunningAndStopsAtAnEmptyBar) {
  Round round = fresh(0);
  round.advance(500);
  EXPECT_EQ(round.frame, 500u);
  EXPECT_EQ(round.remaining, 142);
  round.setClockRunning(true);
  round.remaining = 2;
  round.advance(1000);
  EXPECT_EQ(round.frame, 1500u);
  EXPECT_EQ(round.remaining, 0);
  EXPECT_EQ(round.state, Round::State::Playing);  // losing is the view's step, at its moment
}

// Many frames at once are the frames one by one.
TEST(RoundClock, FramesTogetherOrOneByOneAgree) {
  Round together = fresh(1);
  Round single = fresh(1);
  together.setClockRunning(true);
  single.setClockRunning(true);
  for (uint32_t batch : {1u, 3u, 54u, 55u, 56u, 200u}) {
    together.advance(batch);
    for (uint32_t i = 0; i < batch; ++i) single.advance(1);
    EXPECT_EQ(together.remaining, single.remaining);
    EXPECT_EQ(together.unitFrames, single.unitFrames);
    EXPECT_EQ(together.flashOn, single.flashOn);
    EXPECT_EQ(together.frame, single.frame);
  }
}

TEST(RoundTime, ARemovedPairGivesBackFiveUnitsUpToAFullBar) {
  const struct {
    int32_t before;
    int32_t after;
  } cases[] = {{100, 105}, {140, 142}, {142, 142}, {0, 5}};
  for (const auto& c : cases) {
    Round round = fresh();
    round.remaining = c.before;
    EXPECT_FALSE(round.creditPairTime());  // nothing owed yet
    round.pairRemoved = true;
    EXPECT_TRUE(round.creditPairTime());
    EXPECT_EQ(round.remaining, c.after);
    EXPECT_FALSE(round.pairRemoved);
  }
}

TEST(RoundAids, HintOnlyWhenOneIsLeftAndNoneShows) {
  Round round = fresh();
  EXPECT_TRUE(round.useHint());
  EXPECT_EQ(round.hints, 4);
  EXPECT_TRUE(round.hintShown);
  EXPECT_FALSE(round.useHint());  // already showing
  EXPECT_EQ(round.hints, 4);
  round.hintShown = false;
  round.hints = 0;
  EXPECT_FALSE(round.useHint());
  EXPECT_FALSE(round.hintShown);
}

// A shuffle is used when asked for and made when the board has left; a
// board without tiles is not shuffled.
TEST(RoundAids, ShuffleUsedNowMadeLater) {
  Round round = fresh(0, 3);
  const auto dealt = round.board.grid;
  EXPECT_FALSE(round.reshuffle());  // none asked for
  EXPECT_TRUE(round.askShuffle());
  EXPECT_EQ(round.shuffles, 4);
  EXPECT_TRUE(round.reshufflePending);
  EXPECT_EQ(round.board.grid, dealt);
  EXPECT_TRUE(round.reshuffle());
  EXPECT_FALSE(round.reshufflePending);
  EXPECT_NE(round.board.grid, dealt);
  EXPECT_TRUE(round.board.findMove());

  round.shuffles = 0;
  EXPECT_FALSE(round.askShuffle());
  EXPECT_FALSE(round.reshufflePending);

  round.shuffles = 1;
  round.askShuffle();
  round.board.grid.fill(BoardModel::kEmpty);
  const Pcg32 before = round.random;
  EXPECT_TRUE(round.reshuffle());
  EXPECT_EQ(round.random, before);  // nothing drawn for an empty board
}

// Clearing level 1 at difficulty 1 with 3 hints and 5 shuffles left adds
// 80 at once; the aids grow by one; each unit left is then worth 10.
TEST(RoundLevels, EndOfALevelAndTheNextOne) {
  Round round = fresh(1);
  round.score = 100;
  round.hints = 3;
  EXPECT_FALSE(round.endLevel());  // the board still has tiles
  round.board.grid.fill(BoardModel::kEmpty);
  round.board.cleared = true;
  round.remaining = 4;
  EXPECT_TRUE(round.endLevel());
  EXPECT_EQ(round.state, Round::State::LevelCleared);
  EXPECT_EQ(round.score, 180);
  EXPECT_EQ(round.total, 180);
  EXPECT_EQ(round.hints, 4);
  EXPECT_EQ(round.shuffles, 6);
  EXPECT_FALSE(round.endLevel());  // once

  EXPECT_TRUE(round.moveUnitToTotal());
  EXPECT_EQ(round.remaining, 3);
  EXPECT_EQ(round.total, 190);
  EXPECT_TRUE(round.flashOn);
  EXPECT_EQ(round.score, 180);

  const uint32_t deals = round.board.deals;
  EXPECT_TRUE(round.nextLevel());
  EXPECT_EQ(round.score, 220);  // the three units left at 10 each
  EXPECT_EQ(round.level, 1);
  EXPECT_EQ(round.remaining, 142);
  EXPECT_EQ(round.state, Round::State::Playing);
  EXPECT_EQ(round.board.deals, deals + 1);
  EXPECT_FALSE(round.board.isEmpty());
  EXPECT_FALSE(round.board.cleared);
  EXPECT_FALSE(round.moveUnitToTotal());
  EXPECT_FALSE(round.nextLevel());
}

// After the eleventh level the round is finished: the aids' bonus, no new
// aids, and the time goes straight into the score when the player goes on.
TEST(RoundLevels, TheLastLevelFinishesTheRound) {
  Round round = fresh(2);
  round.level = 10;
  round.score = 1000;
  round.board.grid.fill(BoardModel::kEmpty);
  round.board.cleared = true;
  round.remaining = 10;
  EXPECT_TRUE(round.endLevel());
  EXPECT_EQ(round.state, Round::State::Finished);
  EXPECT_EQ(round.score, 1100);
  EXPECT_EQ(round.hints, 5);
  EXPECT_FALSE(round.nextLevel());
  EXPECT_TRUE(round.finish());
  EXPECT_EQ(round.score, 1100 + 10 * 60);
  EXPECT_EQ(round.remaining, 0);
  EXPECT_FALSE(round.finish());
}

TEST(RoundLevels, LosingOnlyWhilePlaying) {
  Round round = fresh();
  EXPECT_TRUE(round.lose());
  EXPECT_EQ(round.state, Round::State::Lost);
  EXPECT_FALSE(round.lose());
  EXPECT_FALSE(round.useHint());
  EXPECT_FALSE(round.askShuffle());
  round.board.cleared = true;
  EXPECT_FALSE(round.endLevel());
}

// Every action reaches the rules through apply as through its own call.
TEST(RoundActions, ApplyHandsEachActionToItsRule) {
  using Kind = RoundAction::Kind;
  Round round = fresh(0, 8);
  ASSERT_TRUE(round.board.findMove());
  const CellPos a = round.board.hintA;
  const CellPos b = round.board.hintB;
  EXPECT_TRUE(round.apply({Kind::Tap, a.column, a.row}));
  EXPECT_TRUE(round.apply({Kind::Tap, b.column, b.row}));
  EXPECT_TRUE(round.apply({Kind::StepBoard}));
  EXPECT_TRUE(round.pairRemoved);
  EXPECT_TRUE(round.apply({Kind::PairTime}));
  EXPECT_TRUE(round.apply({Kind::Hint}));
  EXPECT_EQ(round.hints, 4);
  EXPECT_TRUE(round.apply({Kind::Shuffle}));
  EXPECT_TRUE(round.apply({Kind::Reshuffle}));
  EXPECT_EQ(round.shuffles, 4);
  EXPECT_TRUE(round.apply({Kind::ClockOn}));
  EXPECT_FALSE(round.apply({Kind::ClockOn}));
  EXPECT_TRUE(round.clockRunning);
  EXPECT_TRUE(round.apply({Kind::ClockOff}));
  EXPECT_FALSE(round.apply({Kind::EndLevel}));
  EXPECT_FALSE(round.apply({Kind::BonusUnit}));
  EXPECT_FALSE(round.apply({Kind::NextLevel}));
  EXPECT_FALSE(round.apply({Kind::Finish}));
  EXPECT_TRUE(round.apply({Kind::Lose}));
  EXPECT_EQ(round.state, Round::State::Lost);
}

}  // namespace
