// The saved round: the 676 bytes after the flag, read back over a fresh
// round and shown paused, with or without the resume record beside them;
// short files; and the rule for impossible values (level kept within
// 0..10, counts at least 0, time within 0..142, a layout outside the grid
// or an origin far off the screen keeps the deal).
#include <gtest/gtest.h>

#include <sstream>

#include "app/AppGameContext.h"
#include "game/LevelDonePanel.h"
#include "game/SideBar.h"
#include "game_test_support.h"
#include "rules/tests/board_fixture.h"

using namespace gametest;

namespace {

void put(std::string& bytes, std::size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

int32_t get(const std::string& bytes, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return static_cast<int32_t>(v);
}

class SavedRoundTest : public GameGlobals {
 protected:
  std::unique_ptr<GameScreen> fresh(int difficulty) {
    gDifficulty = difficulty;
    auto s = std::make_unique<GameScreen>(appContext());
    s->start();
    return s;
  }
  // The example round: level 4, 90 units, score 850, 2 shuffles, 6 hints.
  std::string example(GameScreen& s) {
    s.round.level = 3;
    s.round.remaining = 90;
    s.round.score = 850;
    s.round.shuffles = 2;
    s.round.hints = 6;
    std::ostringstream out;
    s.writeRound(out);
    return out.str();
  }
  std::unique_ptr<GameScreen> resume(const std::string& bytes, int difficulty = 0,
                                     std::span<const uint8_t> record = {}) {
    auto s = fresh(difficulty);
    std::istringstream in(bytes);
    s->readRound(in, record);
    return s;
  }
};

TEST_F(SavedRoundTest, TheExampleRoundComesBackPausedWithItsTiles) {
  auto saved = fresh(0);
  const std::string bytes = example(*saved);
  ASSERT_EQ(bytes.size(), 676u);
  EXPECT_EQ(get(bytes, 0), 3);
  EXPECT_EQ(get(bytes, 4), 90);
  EXPECT_EQ(get(bytes, 8), 850);
  EXPECT_EQ(get(bytes, 12), 2);
  EXPECT_EQ(get(bytes, 16), 6);
  EXPECT_EQ(get(bytes, 20), saved->round.board.originX);
  EXPECT_EQ(get(bytes, 28), 8);
  EXPECT_EQ(get(bytes, 32), 12);

  gScore->setValue(0);
  auto s = resume(bytes);
  EXPECT_EQ(s->round.level, 3);
  EXPECT_EQ(s->sideBar->levelNumber().value(), 4);
  EXPECT_EQ(s->round.score, 850);
  EXPECT_EQ(gScore->value(), 850);
  EXPECT_EQ(s->round.shuffles, 2);
  EXPECT_EQ(s->round.hints, 6);
  EXPECT_EQ(s->round.remaining, 90);
  EXPECT_EQ(s->round.board.grid, saved->round.board.grid);
  EXPECT_EQ(s->board->state(), Element::Hidden);
  EXPECT_EQ(s->pauseCover->state(), Element::Entering);
  EXPECT_FALSE(s->playing);

  // The pause button brings the board back and the clock runs again.
  // Without the resume record beside the file the round goes on with a
  // whole unit: it lasts its 45 frames, then the next frame takes it.
  ASSERT_TRUE(runUntil(*s, [&] { return !s->isBusy(); }, 200));
  gameFrames(*s, 5);
  EXPECT_EQ(s->round.remaining, 90);
  EXPECT_EQ(s->round.unitFrames, 45);
  tap(*s, kSmallX, kPauseY);
  EXPECT_TRUE(s->playing);
  ASSERT_TRUE(runUntil(*s, [&] { return s->board->state() == Element::Shown; }, 200));
  ASSERT_TRUE(runUntil(*s, [&] { return s->round.unitFrames == 0; }, 60));
  EXPECT_EQ(s->round.remaining, 90);
  gameFrame(*s);
  EXPECT_EQ(s->round.remaining, 89);
}

// With the resume record written beside it, the round goes on exactly: the
// time unit where it stood and the shuffles ahead the ones it would have
// had. A record of another save is set aside.
TEST_F(SavedRoundTest, TheResumeRecordCarriesTheGeneratorAndTheUnit) {
  auto saved = fresh(1);
  saved->round.unitFrames = 17;
  const std::string bytes = example(*saved);
  const std::vector<uint8_t> record = saved->resumeRecord();
  ASSERT_EQ(record.size(), Round::kResumeSize);

  auto s = resume(bytes, 0, record);
  EXPECT_EQ(s->round.unitFrames, 17);
  EXPECT_EQ(s->round.random, saved->round.random);
  EXPECT_EQ(s->round.difficulty, 1);
  // The same shuffle ahead in both.
  ASSERT_TRUE(saved->round.askShuffle());
  saved->round.reshuffle();
  ASSERT_TRUE(s->round.askShuffle());
  s->round.reshuffle();
  EXPECT_EQ(s->round.board.grid, saved->round.board.grid);

  std::string other = bytes;
  put(other, 8, 851);  // another score: another save
  auto elsewhere = resume(other, 0, record);
  EXPECT_EQ(elsewhere->round.unitFrames, Round::unitFramesFor(1));
  EXPECT_NE(elsewhere->round.random, saved->round.random);
}

TEST_F(SavedRoundTest, AFileThatEndsEarlyLeavesTheFreshValues) {
  auto saved = fresh(0);
  const std::string bytes = example(*saved);
  auto s = resume(bytes.substr(0, 9));  // level and time only
  EXPECT_EQ(s->round.level, 3);
  EXPECT_EQ(s->round.remaining, 90);
  EXPECT_EQ(s->round.score, 0);
  EXPECT_EQ(s->round.shuffles, 5);
  EXPECT_EQ(s->round.hints, 5);
  EXPECT_EQ(s->round.board.columns, 8);

  auto empty = resume("");
  EXPECT_EQ(empty->round.level, 0);
  EXPECT_EQ(empty->round.remaining, 142);
}

// The file has no room for the difficulty; the layout tells it, and with it
// the points of a pair, the length of a time unit and the next layouts.
TEST_F(SavedRoundTest, TheDifficultyComesBackFromTheSavedLayout) {
  struct Case {
    int saved, startUp;
    int columns, rows;
    int pairAtLevelFour;  // points of a pair at level index 3
    uint32_t unitFrames;
  };
  const Case cases[] = {
      {0, 2, 8, 12, 3, 45},
      {1, 0, 9, 14, 8, 55},
      {2, 0, 10, 16, 21, 82},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    auto saved = fresh(c.saved);
    const std::string bytes = example(*saved);
    auto s = resume(bytes, c.startUp);
    EXPECT_EQ(s->round.board.columns, c.columns);
    EXPECT_EQ(s->round.board.rows, c.rows);
    EXPECT_EQ(s->round.board.grid, saved->round.board.grid);
    EXPECT_EQ(s->round.difficulty, c.saved);
    EXPECT_EQ(gDifficulty, c.startUp);  // the menu's choice is left as it was
    EXPECT_EQ(s->round.level, 3);
    EXPECT_EQ(s->round.pairPoints(), c.pairAtLevelFour);
    // A whole unit of the saved difficulty, then the next frame takes it.
    EXPECT_EQ(s->round.unitFrames, static_cast<int32_t>(c.unitFrames));
    s->round.setClockRunning(true);
    const int units = s->round.remaining;
    s->passFrames(c.unitFrames);
    EXPECT_EQ(s->round.remaining, units);
    s->passFrames(1);
    EXPECT_EQ(s->round.remaining, units - 1);
    // The next level is dealt in the same layout.
    s->round.board.cleared = true;
    ASSERT_TRUE(s->round.endLevel());
    ASSERT_TRUE(s->round.nextLevel());
    EXPECT_EQ(s->round.board.columns, c.columns);
  }
}

// Boards an older save could hold: an empty one (closed after a level's
// last pair) and one with tiles but no pair (closed before its shuffle).
// Either way the round goes on once the player unpauses: the level's end
// comes, or the board is shuffled so that a pair can be taken.
TEST_F(SavedRoundTest, AResumedBoardWithoutAPairStillGoesOn) {
  struct Case {
    const char* name;
    boardtest::Picture tiles;  // laid into the inner area from its top left
    bool levelEnds;
  };
  const Case cases[] = {
      {"empty board", {}, true},
      {"tiles but no pair", {"bbcd", "..dc"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto saved = fresh(0);
    saved->round.board.grid.fill(BoardModel::kEmpty);
    for (std::size_t r = 0; r < c.tiles.size(); ++r)
      for (std::size_t col = 0; col < c.tiles[r].size(); ++col)
        saved->round.board.grid[(r + 1) * BoardModel::kGridColumns + col + 1] = boardtest::kindOf(c.tiles[r][col]);
    if (!c.tiles.empty()) {
      // b b taken leaves the cross of c and d: no pair.
      saved->round.board.grid[1 * BoardModel::kGridColumns + 1] = BoardModel::kEmpty;
      saved->round.board.grid[1 * BoardModel::kGridColumns + 2] = BoardModel::kEmpty;
      ASSERT_FALSE(saved->round.board.findMove());
    }
    const std::string bytes = example(*saved);
    auto s = resume(bytes);
    // Nothing happens behind the pause cover.
    ASSERT_TRUE(runUntil(*s, [&] { return !s->isBusy() && s->state() == Element::Shown; }, 200));
    gameFrames(*s, 50);
    EXPECT_EQ(s->levelDonePanel->state(), Element::Hidden);
    EXPECT_EQ(s->round.shuffles, 2);
    tap(*s, kSmallX, kPauseY);
    ASSERT_TRUE(runUntil(*s, [&] { return s->board->state() == Element::Shown; }, 200));
    gameFrames(*s, 3);
    if (c.levelEnds) {
      EXPECT_NE(s->levelDonePanel->state(), Element::Hidden);
    } else {
      EXPECT_TRUE(s->round.board.findMove());
      EXPECT_EQ(s->round.shuffles, 2) << "the owed shuffle was charged again";
      EXPECT_TRUE(tapHintPair(*s));
      gameFrames(*s, 3);
      EXPECT_GT(s->round.score, 850);
    }
  }
}

TEST_F(SavedRoundTest, ImpossibleValuesAreHeldToTheRules) {
  struct Case {
    const char* name;
    std::size_t at;
    int32_t value;
    int level, remaining, shuffles, hints, columns;
  };
  const Case cases[] = {
      {"level beyond the last", 0, 99, 10, 90, 2, 6, 8},
      {"negative level", 0, -5, 0, 90, 2, 6, 8},
      {"time above full", 4, 500, 3, 142, 2, 6, 8},
      {"negative time", 4, -7, 3, 0, 2, 6, 8},
      {"negative shuffles", 12, -3, 3, 90, 0, 6, 8},
      {"negative hints", 16, -2147483647 - 1, 3, 90, 2, 0, 8},
      {"columns beyond the grid", 28, 11, 3, 90, 2, 6, 8},
      {"negative rows", 32, -1, 3, 90, 2, 6, 8},
  };
  auto saved = fresh(0);
  const std::string good = example(*saved);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    put(bytes, c.at, c.value);
    auto s = resume(bytes, 1);  // a fresh deal of 9 columns, so a refused layout shows
    EXPECT_EQ(s->round.level, c.level);
    EXPECT_EQ(s->round.remaining, c.remaining);
    EXPECT_EQ(s->round.shuffles, c.shuffles);
    EXPECT_EQ(s->round.hints, c.hints);
    EXPECT_EQ(s->round.board.columns, c.at >= 28 ? 9 : c.columns);
  }
  // An origin far off the screen keeps the fresh deal's board.
  std::string bytes = good;
  put(bytes, 20, 0x7fff0000);
  auto s = resume(bytes, 1);
  EXPECT_EQ(s->round.board.originX, toFixed(30));
  EXPECT_EQ(s->round.board.columns, 9);
}

}  // namespace
