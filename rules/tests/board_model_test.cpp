// The board model: layouts and deal, shuffle, move search, the empty and
// blocked tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "board_fixture.h"

namespace {

using boardtest::Picture;

// A full 8 x 14 inner area (difficulty 2) in which no equal pair connects:
// kind = (column + 2 * row) mod 28 over the inner cells puts four of each
// kind on the board, never two equal tiles side by side, and never two
// equal tiles on one side of the outer inner ring (which would meet through
// the border ring).
void fillWithoutMove(BoardModel& board) {
  boardtest::dealAt(board, 2);
  for (int r = 1; r <= 14; ++r)
    for (int c = 1; c <= 8; ++c) board.grid[r * 10 + c] = ((c - 1) + 2 * (r - 1)) % 28;
}

std::vector<bool> occupancy(const BoardModel& board) {
  std::vector<bool> out;
  for (int32_t kind : board.grid) out.push_back(kind >= 0);
  return out;
}

std::map<int32_t, int> kindCounts(const BoardModel& board) {
  std::map<int32_t, int> counts;
  for (int32_t kind : board.grid)
    if (kind >= 0) ++counts[kind];
  return counts;
}

// --- deal -------------------------------------------------------------------

struct DealCase {
  int difficulty;
  int columns;
  int rows;
  int originX;
  int originY;
  int kinds;
};

const DealCase kDealCases[] = {
    {0, 8, 12, 40, 40, 15},
    {1, 9, 14, 30, 20, 21},
    {2, 10, 16, 20, 0, 28},
};

TEST(BoardDeal, FillsExactlyTheInnerAreaOfEachLayout) {
  for (const DealCase& d : kDealCases) {
    SCOPED_TRACE("difficulty " + std::to_string(d.difficulty));
    BoardModel board;
    board.cleared = true;
    board.stuck = true;
    boardtest::dealAt(board, d.difficulty);

    EXPECT_EQ(board.columns, d.columns);
    EXPECT_EQ(board.rows, d.rows);
    EXPECT_EQ(board.originX, boardtest::pixels(d.originX));
    EXPECT_EQ(board.originY, boardtest::pixels(d.originY));
    EXPECT_FALSE(board.cleared);
    EXPECT_FALSE(board.stuck);

    for (int r = 0; r < BoardModel::kGridRows; ++r) {
      for (int c = 0; c < BoardModel::kGridColumns; ++c) {
        const bool inner = c >= 1 && c <= d.columns - 2 && r >= 1 && r <= d.rows - 2;
        const int32_t kind = boardtest::at(board, c, r);
        if (inner) {
          EXPECT_GE(kind, 0) << "cell " << c << "," << r;
        } else {
          EXPECT_EQ(kind, -1) << "cell " << c << "," << r;
        }
      }
    }
    const auto counts = kindCounts(board);
    ASSERT_EQ(static_cast<int>(counts.size()), d.kinds);
    for (const auto& [kind, count] : counts) {
      EXPECT_GE(kind, 0);
      EXPECT_LT(kind, d.kinds);
      EXPECT_EQ(count, 4) << "kind " << kind;
    }
    EXPECT_TRUE(board.findMove());
    EXPECT_FALSE(board.isEmpty());
  }
}

// A difficulty outside 0..2 keeps the layout of the previous deal and
// still deals into it.
TEST(BoardDeal, UnknownDifficultyKeepsThePreviousLayout) {
  BoardModel board;
  Pcg32 random(1000);
  board.deal(1, random);
  for (int difficulty : {3, -1}) {
    board.deal(difficulty, random);
    EXPECT_EQ(board.columns, 9);
    EXPECT_EQ(board.rows, 14);
    EXPECT_EQ(board.originX, boardtest::pixels(30));
    EXPECT_EQ(board.originY, boardtest::pixels(20));
    EXPECT_EQ(kindCounts(board).size(), 21u);
  }
}

// Without any layout yet, such a deal leaves the board empty (and its
// shuffle does not wait for a move that cannot come).
TEST(BoardDeal, UnknownDifficultyOnANewBoardDealsNothing) {
  BoardModel board;
  boardtest::dealAt(board, 7);
  EXPECT_EQ(board.columns, 0);
  EXPECT_EQ(board.rows, 0);
  EXPECT_TRUE(board.isEmpty());
  for (int32_t kind : board.grid) EXPECT_EQ(kind, -1);
}

// A deal at difficulty 0 after one at difficulty 2 leaves nothing of the
// bigger board behind.
TEST(BoardDeal, SmallerLayoutClearsTheWholeGrid) {
  BoardModel board;
  Pcg32 random(1000);
  board.deal(2, random);
  board.deal(0, random);
  for (int r = 0; r < BoardModel::kGridRows; ++r) {
    for (int c = 0; c < BoardModel::kGridColumns; ++c) {
      if (c >= 7 || r >= 11) {
        EXPECT_EQ(boardtest::at(board, c, r), -1) << c << "," << r;
      }
    }
  }
  EXPECT_EQ(kindCounts(board).size(), 15u);
}

// --- shuffle ----------------------------------------------------------------

// The permutation one pass applies: entry j of the row-major list of tiles
// exchanges with entry (next number) mod count, drawn from `random`.
std::vector<int> passPermutation(Pcg32& random, int count) {
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = i;
  for (int j = 0; j < count; ++j) std::swap(order[j], order[random.next() % static_cast<uint32_t>(count)]);
  return order;
}

// Applies one pass's permutation to the kinds of the board's tiles.
void applyPass(BoardModel& board, const std::vector<int>& order) {
  std::vector<int> cells;
  for (int r = 0; r < board.rows; ++r)
    for (int c = 0; c < board.columns; ++c)
      if (boardtest::at(board, c, r) >= 0) cells.push_back(r * 10 + c);
  std::vector<int32_t> kinds;
  for (int index : cells) kinds.push_back(board.grid[index]);
  for (size_t i = 0; i < cells.size(); ++i) board.grid[cells[i]] = kinds[order[i]];
}

TEST(BoardShuffle, KeepsTheOccupiedCellsAndEndsWithAMove) {
  for (uint64_t seed : {0u, 77u, 5000u}) {
    BoardModel board;
    Pcg32 random(seed);
    board.deal(1, random);
    // Take out a few pairs of one kind, as play would, leaving holes.
    for (int kind : {0, 3, 7, 12, 20}) {
      int taken = 0;
      for (int32_t& cell : board.grid) {
        if (cell == kind && taken < 2) {
          cell = -1;
          ++taken;
        }
      }
    }
    const auto cellsBefore = occupancy(board);
    const auto countsBefore = kindCounts(board);
    board.path = {{1, 1, PathPiece::Vertical}};
    board.stuck = true;

    board.shuffle(random);

    EXPECT_EQ(occupancy(board), cellsBefore);
    EXPECT_EQ(kindCounts(board), countsBefore);
    EXPECT_TRUE(board.findMove());
    EXPECT_TRUE(board.path.empty());
    EXPECT_FALSE(board.stuck);
  }
}

// Pass after pass the kinds move exactly by the scheme, every list entry in
// turn exchanging with a random one, each pass drawing on from where the
// last one stopped; the shuffle leaves the generator just past its last
// draw.
TEST(BoardShuffle, PassesFollowTheSchemeOnTheGeneratorTheyAreHanded) {
  // A dealt board, and one whose only pair sits in opposite corners among
  // distinct kinds, so that many seeds take more than one pass.
  BoardModel dealt;
  boardtest::dealAt(dealt, 0);
  BoardModel trapped = dealt;
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 6; ++c) trapped.grid[r * 10 + c] = 30 + (r - 1) * 6 + (c - 1);
  trapped.grid[1 * 10 + 1] = 0;
  trapped.grid[10 * 10 + 6] = 0;
  int severalPasses = 0;
  for (const BoardModel* start : {&dealt, &trapped}) {
    for (uint64_t seed = 1; seed < 40; ++seed) {
      BoardModel expected;
      boardtest::restore(expected, boardtest::snapshot(*start));
      Pcg32 expectedRandom(seed);
      int passes = 0;
      do {
        applyPass(expected, passPermutation(expectedRandom, 60));
        ++passes;
      } while (!expected.findMove());
      severalPasses += passes > 1;

      BoardModel shuffled;
      boardtest::restore(shuffled, boardtest::snapshot(*start));
      Pcg32 random(seed);
      shuffled.shuffle(random);
      EXPECT_EQ(shuffled.grid, expected.grid) << "seed " << seed;
      EXPECT_EQ(random, expectedRandom) << "seed " << seed;
    }
  }
  EXPECT_GT(severalPasses, 5);
}

TEST(BoardShuffle, ReturnsAtOnceWhenNoOrderCouldGiveAMove) {
  const Picture boards[] = {
      {"......", "......", "......"},                  // empty
      {"......", "..a...", "......"},                  // one tile
      {"......", ".abcd.", ".efgh.", "......"},      // no kind twice
  };
  for (const Picture& picture : boards) {
    BoardModel board;
    boardtest::load(board, picture);
    Pcg32 random(3);
    board.stuck = true;
    board.shuffle(random);
    EXPECT_EQ(boardtest::picture(board), picture);
    EXPECT_EQ(random, Pcg32(3));  // nothing drawn
    EXPECT_TRUE(board.stuck);  // nothing was shuffled, so the board is as stuck as before
  }
}

// Passes never repeat one permutation: each draws on from the generator.
// Were a pass to repeat the one before (as re-seeding with an unchanged
// value would), some seeds would cycle between boards without a move for
// ever. The board: one pair among distinct kinds on a full 6 x 10 area; a
// seed is found whose first permutation, repeated, never brings the pair
// together, and the shuffle from that seed still ends with a move.
TEST(BoardShuffle, FinishesWhereRepeatingTheFirstPassWouldCycle) {
  BoardModel start;
  boardtest::dealAt(start, 0);
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 6; ++c) start.grid[r * 10 + c] = 30 + (r - 1) * 6 + (c - 1);
  start.grid[1 * 10 + 1] = 0;
  start.grid[10 * 10 + 6] = 0;  // the pair, far apart in opposite corners
  ASSERT_FALSE(start.findMove());

  // Only the pair's two cells decide whether a move exists, so follow them
  // under one seed's permutation, pass after pass, until they come back.
  std::vector<int> cells;
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 6; ++c) cells.push_back(r * 10 + c);
  auto joined = [&](int i, int j) {
    return start.canConnect(cells[i] % 10, cells[i] / 10, cells[j] % 10, cells[j] / 10, false);
  };
  std::vector<std::vector<bool>> connects(60, std::vector<bool>(60));
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 60; ++j) connects[i][j] = i != j && joined(i, j);

  int trappingSeed = -1;
  for (uint32_t seed = 0; seed < 2000 && trappingSeed < 0; ++seed) {
    Pcg32 random(seed);
    const auto order = passPermutation(random, 60);
    std::vector<int> moveTo(60);  // list entry order[i] moves to entry i
    for (int i = 0; i < 60; ++i) moveTo[order[i]] = i;
    int x = 0;   // list entry of (1, 1)
    int y = 59;  // list entry of (6, 10)
    bool meets = false;
    do {
      x = moveTo[x];
      y = moveTo[y];
      meets = connects[x][y];
    } while (!meets && !(x == 0 && y == 59));
    if (!meets) trappingSeed = static_cast<int>(seed);
  }
  ASSERT_GE(trappingSeed, 0) << "no seed repeats into a cycle without a move";

  BoardModel board;
  boardtest::restore(board, boardtest::snapshot(start));
  Pcg32 random(static_cast<uint64_t>(trappingSeed));
  board.shuffle(random);
  EXPECT_TRUE(board.findMove());
  EXPECT_EQ(occupancy(board), occupancy(start));
}

// --- move search ----------------------------------------------------------

struct MoveCase {
  const char* name;
  Picture picture;
  CellPos hintA;
  CellPos hintB;
};

const MoveCase kMoveCases[] = {
    // The pair is found with the full connection test, here two turns.
    {"partner reached with two turns",
     {"........", ".a......", "...bcd..", ".e.a....", "........"},
     {1, 1},
     {3, 3}},
    // A tile without a partner is passed over; the next tile takes its
    // earliest partner in row-major order, not its nearest.
    {"earliest partner, not nearest",
     {"........", ".b.a....", "......a.", "...a....", "........"},
     {3, 1},
     {6, 2}},
    // Within the partner's row, the western partner comes first.
    {"earliest partner within a row",
     {"........", "...a....", "........", "..a..a..", "........"},
     {3, 1},
     {2, 3}},
    // Rows come before columns: the pair in row 1 wins over the one in
    // column 1.
    {"row before column",
     {"......", "....a.", ".cdea.", ".c....", "......"},
     {4, 1},
     {4, 2}},
};

TEST(BoardFindMove, TakesTheFirstPairInRowMajorOrder) {
  for (const MoveCase& m : kMoveCases) {
    SCOPED_TRACE(m.name);
    BoardModel board;
    boardtest::load(board, m.picture);
    ASSERT_TRUE(board.findMove());
    EXPECT_EQ(board.hintA, m.hintA);
    EXPECT_EQ(board.hintB, m.hintB);
  }
}

// With equal tiles at (1, 1) and (5, 3) both connectable and nothing
// earlier, the hint is (1, 1) then (5, 3).
TEST(BoardFindMove, HintRunsInRowMajorOrder) {
  BoardModel board;
  boardtest::load(board, {"........", ".a......", "........", ".....a..", "........"});
  ASSERT_TRUE(board.findMove());
  EXPECT_EQ(board.hintA, (CellPos{1, 1}));
  EXPECT_EQ(board.hintB, (CellPos{5, 3}));
}

TEST(BoardFindMove, FailureKeepsTheHintAndTheGrid) {
  BoardModel board;
  // The two a's are walled apart; every other kind is there once.
  boardtest::load(board, {
                             "cdefghi",
                             "jakblam",
                             "nopqrst",
                         });
  board.hintA = {4, 9};
  board.hintB = {6, 2};
  const auto grid = board.grid;
  EXPECT_FALSE(board.findMove());
  EXPECT_EQ(board.hintA, (CellPos{4, 9}));
  EXPECT_EQ(board.hintB, (CellPos{6, 2}));
  EXPECT_EQ(board.grid, grid);
}

TEST(BoardFindMove, FullBoardWithoutAMove) {
  BoardModel board;
  fillWithoutMove(board);
  ASSERT_EQ(kindCounts(board).size(), 28u);
  board.hintA = {0, 0};
  EXPECT_FALSE(board.findMove());
  EXPECT_EQ(board.hintA, (CellPos{0, 0}));
  // Changing one tile to match its neighbour makes exactly that pair.
  board.grid[5 * 10 + 4] = board.grid[5 * 10 + 3];
  ASSERT_TRUE(board.findMove());
}

// Equal tiles outside the layout are not on the board.
TEST(BoardFindMove, IgnoresCellsBeyondTheLayout) {
  BoardModel board;
  boardtest::load(board, {"....", "...a", "....", "...."});
  board.grid[1 * 10 + 4] = 0;  // an 'a' beside it in column 4, beyond the 4 in use
  EXPECT_FALSE(board.findMove());
}

// --- empty and blocked -------------------------------------------------------

TEST(BoardCells, IsEmptyLooksOnlyAtTheLayout) {
  BoardModel board;
  boardtest::dealAt(board, 0);
  EXPECT_FALSE(board.isEmpty());
  for (int r = 0; r < board.rows; ++r)
    for (int c = 0; c < board.columns; ++c) board.grid[r * 10 + c] = -1;
  board.grid[3 * 10 + 4] = -7;     // any negative value is empty
  board.grid[13 * 10 + 9] = 5;     // beyond the layout
  EXPECT_TRUE(board.isEmpty());
  board.grid[10 * 10 + 6] = 0;     // the last inner cell
  EXPECT_FALSE(board.isEmpty());
}

TEST(BoardCells, IsBlockedOutsideTheLayoutOrOnATile) {
  BoardModel board;
  boardtest::load(board, {"....", ".a..", "...."});
  board.grid[1 * 10 + 5] = -1;  // inside the grid array, outside the layout
  const struct {
    int column;
    int row;
    bool blocked;
  } cases[] = {
      {0, 0, false}, {3, 2, false}, {2, 1, false}, {1, 1, true}, {-1, 1, true},
      {4, 1, true},  {5, 1, true},  {1, -1, true}, {1, 3, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(board.isBlocked(c.column, c.row), c.blocked) << c.column << "," << c.row;
}

TEST(BoardCells, NewBoardIsEmptyEverywhere) {
  BoardModel board;
  for (int32_t kind : board.grid) EXPECT_EQ(kind, -1);
  EXPECT_TRUE(board.isEmpty());
  EXPECT_FALSE(board.findMove());
  EXPECT_FALSE(board.cleared);
  EXPECT_FALSE(board.stuck);
}

}  // namespace
