// The round's board in play: the tap rule, the pair taken from the
// selection at the pace of its line, the points, the tile movement of the
// level, and the cleared and stuck ends a removal can leave.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "rules/Round.h"

using boardtest::load;
using boardtest::picture;

namespace {

// A round in play on the picture, at a difficulty and level.
Round playing(const boardtest::Picture& rows, int32_t difficulty = 0, int32_t level = 0) {
  Round round;
  round.start(1, difficulty);
  round.level = level;
  load(round.board, rows);
  return round;
}

// Board updates until the line of the last pair is gone (none if none shows).
void stepUntilLineGone(Round& round) {
  while (round.pathTimer > 0) round.stepBoard();
}

TEST(RoundTap, SelectsPairsAndLetsGo) {
  struct Case {
    const char* name;
    std::vector<CellPos> taps;
    std::vector<CellPos> selection;
  };
  // Row 1: a a b, with the border ring empty.
  const std::vector<Case> cases = {
      {"one tile waits", {{1, 1}}, {{1, 1}}},
      {"tapped again lets go", {{1, 1}, {1, 1}}, {}},
      {"an empty cell changes nothing", {{1, 1}, {0, 0}}, {{1, 1}}},
      {"the same kind completes the pair", {{1, 1}, {2, 1}}, {{1, 1}, {2, 1}}},
      {"another kind lets go of both", {{1, 1}, {3, 1}}, {}},
      {"after a pair a tile starts the next", {{1, 1}, {2, 1}, {3, 1}}, {{1, 1}, {2, 1}, {3, 1}}},
      {"after a pair an empty cell is ignored", {{1, 1}, {2, 1}, {0, 1}}, {{1, 1}, {2, 1}}},
      {"outside the layout is ignored", {{1, 1}, {5, 1}, {1, -1}}, {{1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Round round = playing({".....", ".aab.", "....."});
    for (const CellPos& p : c.taps) round.tap(p.column, p.row);
    EXPECT_EQ(round.selection, c.selection);
  }
}

TEST(RoundTap, TakesNoTapOnceTheLevelIsOver) {
  for (Round::State state : {Round::State::LevelCleared, Round::State::Finished, Round::State::Lost}) {
    Round round = playing({".....", ".aab.", "....."});
    round.state = state;
    EXPECT_FALSE(round.tap(1, 1));
    EXPECT_TRUE(round.selection.empty());
  }
}

TEST(RoundPair, ConnectedPairLeavesWithItsLineAndPoints) {
  Round round = playing({".....", ".a.a.", ".bcbc", "....."});
  round.hintShown = true;
  round.score = 10;
  round.tap(1, 1);
  round.tap(3, 1);
  EXPECT_TRUE(round.stepBoard());
  EXPECT_EQ(boardtest::at(round.board, 1, 1), BoardModel::kEmpty);
  EXPECT_EQ(boardtest::at(round.board, 3, 1), BoardModel::kEmpty);
  EXPECT_EQ(round.pathTimer, 8);
  ASSERT_EQ(round.board.path.size(), 1u);
  EXPECT_EQ(round.board.path[0].column, 2);
  EXPECT_EQ(round.lastPairA, (CellPos{1, 1}));
  EXPECT_EQ(round.lastPairB, (CellPos{3, 1}));
  EXPECT_EQ(round.score, 13);  // difficulty 0: 3 a pair
  EXPECT_TRUE(round.pairRemoved);
  EXPECT_FALSE(round.hintShown);
  EXPECT_TRUE(round.selection.empty());
  EXPECT_FALSE(round.board.cleared);
  EXPECT_FALSE(round.board.stuck);
}

TEST(RoundPair, EqualTilesThatCannotConnectAreLetGoWithoutPoints) {
  Round round = playing({"#####", "#a#a#", "#####"});
  round.tap(1, 1);
  round.tap(3, 1);
  EXPECT_FALSE(round.stepBoard());
  EXPECT_TRUE(round.selection.empty());
  EXPECT_EQ(boardtest::at(round.board, 1, 1), 0);
  EXPECT_EQ(round.score, 0);
  EXPECT_FALSE(round.pairRemoved);
}

TEST(RoundPair, PairsTappedWhileTheLineShowsWaitForIt) {
  Round round = playing({"......", ".aabb.", "......"});
  round.tap(1, 1);
  round.tap(2, 1);
  ASSERT_TRUE(round.stepBoard());
  round.tap(3, 1);
  round.tap(4, 1);
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(round.stepBoard());
  EXPECT_EQ(round.selection.size(), 2u);  // timer 8 -> 1, still showing
  EXPECT_TRUE(round.stepBoard());         // the timer reaches 0 and the pair is taken in the same update
  EXPECT_TRUE(round.board.cleared);
  EXPECT_FALSE(round.board.stuck);
}

TEST(RoundPair, QueuedPairWhoseCellsChangedIsDropped) {
  // a a a a in a row: the first pair (1, 2) goes; the second pair was
  // queued as (2, 3) — cell 2 is empty by the time it is taken.
  Round round = playing({"......", ".aaaa.", "......"});
  round.tap(1, 1);
  round.tap(2, 1);
  round.tap(2, 1);  // even count: a tile, so it is queued again
  round.tap(3, 1);
  ASSERT_TRUE(round.stepBoard());
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(round.stepBoard());
  EXPECT_TRUE(round.selection.empty());
  EXPECT_EQ(boardtest::at(round.board, 3, 1), 0);
  EXPECT_EQ(boardtest::at(round.board, 4, 1), 0);
}

TEST(RoundPair, LastPairClearsTheBoardAndATrappedRestIsStuck) {
  Round round = playing({"....", ".aa.", "...."});
  round.tap(1, 1);
  round.tap(2, 1);
  round.stepBoard();
  EXPECT_TRUE(round.board.cleared);
  EXPECT_FALSE(round.board.stuck);

  // b b go; the c's and d's block each other in a square.
  round = playing({"......", ".bbcd.", "...dc.", "......"});
  round.tap(1, 1);
  round.tap(2, 1);
  EXPECT_TRUE(round.stepBoard());
  EXPECT_TRUE(round.board.stuck);
  EXPECT_FALSE(round.board.cleared);
}

TEST(RoundPair, TilesOfTheLevelMoveBeforeTheNextHintIsFound) {
  // Level index 2: tiles above a removed tile fall into its place.
  Round round = playing({"....", ".b..", ".a..", ".a..", "...."}, 0, 2);
  round.tap(1, 2);
  round.tap(1, 3);
  round.stepBoard();
  EXPECT_EQ(picture(round.board), (boardtest::Picture{"....", "....", "....", ".b..", "...."}));
}

// Points for a pair and for a unit of time left, by difficulty and level.
TEST(RoundPoints, FollowDifficultyAndLevel) {
  struct Case {
    int32_t difficulty;
    int32_t level;
    int32_t pair;
    int32_t unit;
  };
  const Case cases[] = {
      {0, 0, 3, 3},   {0, 10, 3, 3},   {1, 0, 5, 10},   {1, 4, 9, 18},
      {2, 0, 15, 20}, {2, 10, 35, 60}, {3, 2, 0, 0},    {-1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Round round;
    round.difficulty = c.difficulty;
    round.level = c.level;
    EXPECT_EQ(round.pairPoints(), c.pair) << c.difficulty << "/" << c.level;
    EXPECT_EQ(round.timeBonusPerUnit(), c.unit) << c.difficulty << "/" << c.level;
  }
}

// With difficulty 1 on level 2 (index 1) a pair gives 6.
TEST(RoundPoints, APairScoresAtTheRoundsOwnDifficultyAndLevel) {
  Round round = playing({"......", ".a..a.", "......"}, 1, 1);
  round.tap(1, 1);
  round.tap(4, 1);
  round.stepBoard();
  EXPECT_EQ(round.score, 6);
  stepUntilLineGone(round);
  EXPECT_EQ(round.pathTimer, 0);
}

}  // namespace
