// The connection search: which two cells join by a line of at most three
// straight segments, which line is recorded when several exist, and the
// piece drawn in every cell of it. A brute-force search over random boards
// checks the answer, and a walk along the recorded pieces checks the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <random>
#include <sstream>

#include "board_fixture.h"

namespace {

using boardtest::Picture;
using enum PathPiece;

// Orders cells by row, then column, so two lines holding the same cells compare equal whatever
// order the search recorded them in.
std::vector<PathCell> sorted(std::vector<PathCell> cells) {
  std::sort(cells.begin(), cells.end(), [](const PathCell& a, const PathCell& b) {
    return std::tie(a.row, a.column) < std::tie(b.row, b.column);
  });
  return cells;
}

// Writes each cell as " (column,row)" followed by the piece's integer value, for failure messages.
std::string describe(const std::vector<PathCell>& cells) {
  std::ostringstream out;
  for (const PathCell& cell : cells)
    out << " (" << cell.column << "," << cell.row << ")" << static_cast<int>(cell.piece);
  return out.str();
}

// One hand-drawn board. The picture's strings are its rows from the top, and from, to and each
// expected cell name a cell column first, then row.
struct ConnectCase {
  const char* name;
  Picture picture;
  CellPos from;
  CellPos to;
  bool connects;
  std::vector<PathCell> path;  // any order
};

// Neighbours expect an empty path. The line lists only the cells between the two tiles, never the
// tiles themselves; from (1,1) to (4,1) it holds just (2,1) and (3,1).
const ConnectCase kConnectCases[] = {
    {"neighbours in a row", {".....", ".aa..", "....."}, {1, 1}, {2, 1}, true, {}},
    {"neighbours in a column", {"....", ".a..", ".a..", "...."}, {1, 2}, {1, 1}, true, {}},
    {"straight along a row", {"......", ".a..a.", "......"}, {1, 1}, {4, 1}, true,
     {{2, 1, Horizontal}, {3, 1, Horizontal}}},
    {"straight up a column", {"...", ".a.", "...", "...", ".a.", "..."}, {1, 4}, {1, 1}, true,
     {{1, 3, Vertical}, {1, 2, Vertical}}},
    {"same cell never connects", {"...", ".a.", "..."}, {1, 1}, {1, 1}, false, {}},

    // Both corners are free: the one on the first tile's row wins.
    {"row-first corner wins", {".......", ".......", "..a....", ".......", ".......", "....a..", "......."},
     {2, 2}, {4, 5}, true,
     {{3, 2, Horizontal}, {4, 2, WestSouth}, {4, 3, Vertical}, {4, 4, Vertical}}},
    {"row-first corner toward the north-west", {"......", ".a....", "......", "......", "....a.", "......"},
     {4, 4}, {1, 1}, true,
     {{3, 4, Horizontal}, {2, 4, Horizontal}, {1, 4, EastNorth}, {1, 3, Vertical}, {1, 2, Vertical}}},
    {"column-first corner when the row-first one is taken", {"......", ".a..#.", "......", "....a.", "......"},
     {1, 1}, {4, 3}, true,
     {{1, 2, Vertical}, {1, 3, EastNorth}, {2, 3, Horizontal}, {3, 3, Horizontal}}},
    {"column-first corner toward the north-west", {"......", ".a....", "......", ".#..a.", "......"},
     {4, 3}, {1, 1}, true,
     {{4, 2, Vertical}, {4, 1, WestSouth}, {3, 1, Horizontal}, {2, 1, Horizontal}}},

    // Two turns, by ray direction: west, east, north, south.
    {"west ray, though east would do", {".....", "..a..", "..#..", ".....", "..a..", "....."},
     {2, 1}, {2, 4}, true,
     {{1, 1, EastSouth}, {1, 2, Vertical}, {1, 3, Vertical}, {1, 4, EastNorth}}},
    {"east ray", {".....", ".#a..", "..#..", ".....", "..a..", "....."}, {2, 1}, {2, 4}, true,
     {{3, 1, WestSouth}, {3, 2, Vertical}, {3, 3, Vertical}, {3, 4, WestNorth}}},
    {"north ray over a tile between", {".....", ".....", ".a#a.", "....."}, {1, 2}, {3, 2}, true,
     {{1, 1, EastSouth}, {2, 1, Horizontal}, {3, 1, WestSouth}}},
    {"south ray", {".....", ".#...", ".a#a.", ".....", "....."}, {1, 2}, {3, 2}, true,
     {{1, 3, EastNorth}, {2, 3, Horizontal}, {3, 3, WestNorth}}},
    {"shortest ray of a direction", {".....", ".....", "..#..", ".a#a.", "....."}, {1, 3}, {3, 3}, true,
     {{1, 2, Vertical}, {1, 1, EastSouth}, {2, 1, Horizontal}, {3, 1, WestSouth}, {3, 2, Vertical}}},
    {"east ray before south ray", {".......", ".......", "..a.#..", ".......", "..#.a..", ".......", "......."},
     {2, 2}, {4, 4}, true,
     {{3, 2, WestSouth}, {3, 3, Vertical}, {3, 4, EastNorth}}},

    // The empty border ring carries lines around the tiles.
    {"through the top border row", {"......", ".a##a.", ".####.", "......"}, {1, 1}, {4, 1}, true,
     {{1, 0, EastSouth}, {2, 0, Horizontal}, {3, 0, Horizontal}, {4, 0, WestSouth}}},
    {"through the west border column", {".....", ".a#..", ".##..", ".##..", ".a#..", "....."}, {1, 1}, {1, 4}, true,
     {{0, 1, EastSouth}, {0, 2, Vertical}, {0, 3, Vertical}, {0, 4, EastNorth}}},

    // Refusals.
    {"three turns are too many", {"......", ".a###.", ".####.", ".####.", ".###a.", "......"}, {1, 1}, {4, 4},
     false, {}},
    {"no line above the top edge", {"a#a", "###"}, {0, 0}, {2, 0}, false, {}},
    {"no line beyond the last column in use", {"..a", "###", "..a"}, {2, 0}, {2, 2}, false, {}},
    {"no line beyond the last row in use", {"###", "a#a"}, {0, 1}, {2, 1}, false, {}},
};

TEST(BoardConnect, CasesWithTheirRecordedLines) {
  for (const ConnectCase& k : kConnectCases) {
    SCOPED_TRACE(k.name);
    BoardModel board;
    boardtest::load(board, k.picture);
    // This cell lies in no expected line. The recorded search must replace it, and every refusing
    // case expects an empty path, so a refusal must clear it too.
    board.path = {{9, 9, Vertical}};  // left over from an earlier removal
    EXPECT_EQ(board.canConnect(k.from.column, k.from.row, k.to.column, k.to.row, true), k.connects);
    // Both sides are sorted because the expected cells are in any order; describe shows the line
    // as the search recorded it.
    EXPECT_EQ(sorted(board.path), sorted(k.path)) << "got" << describe(board.path);
    // The answer does not depend on recording, and the unrecorded search
    // leaves the line alone.
    const std::vector<PathCell> recorded = board.path;
    EXPECT_EQ(board.canConnect(k.from.column, k.from.row, k.to.column, k.to.row, false), k.connects);
    // For a refusal `recorded` is empty, so the unrecorded call must add nothing; for a join the
    // recorded line must survive it unchanged.
    EXPECT_EQ(board.path, recorded);
  }
}

// The unrecorded form never touches the line, success or not.
TEST(BoardConnect, UnrecordedSearchLeavesThePathAlone) {
  BoardModel board;
  boardtest::load(board, {"......", ".a#a..", ".####.", "#.a..a", "......"});
  // Both cells lie outside the 6-by-5 picture, so no search on it could have recorded them.
  const std::vector<PathCell> before = {{7, 7, EastNorth}, {8, 7, Horizontal}};
  board.path = before;
  EXPECT_TRUE(board.canConnect(1, 1, 3, 1, false));
  // Row 2 and the cells at (0,3) and (5,3) shut (2,3) off from every cell reachable from (1,1), so
  // this refusal holds at any number of turns.
  EXPECT_FALSE(board.canConnect(1, 1, 2, 3, false));
  EXPECT_EQ(board.path, before);
}

// --- brute force ----------------------------------------------------------

// Breadth-first over (cell, heading, turns): can a line with at most two
// turns run from `from` to `to` through empty cells of the layout?
bool bruteForceConnects(const BoardModel& board, CellPos from, CellPos to) {
  // A cell never joins itself, as in the "same cell never connects" case.
  if (from == to) return false;
  // Direction h steps by (dc[h], dr[h]): 0 west, 1 east, 2 north, 3 south, matching the order of
  // sides below.
  constexpr int dc[4] = {-1, 1, 0, 0};
  constexpr int dr[4] = {0, 0, -1, 1};
  // A line may cross only cells inside the board's columns and rows for which boardtest::at gives
  // a negative value.
  auto open = [&](int c, int r) {
    return c >= 0 && c < board.columns && r >= 0 && r < board.rows && boardtest::at(board, c, r) < 0;
  };
  struct State {
    int column, row, heading, turns;
  };
  // One flag per (cell, heading, turns) with a row stride of 10, so boards may have at most 10
  // columns and 16 rows. The largest index, column 9, row 15, heading 3, two turns, is
  // ((15*10+9)*4+3)*3+2 = 1919, the last of 1920.
  std::array<bool, 10 * 16 * 4 * 3> seen{};
  std::deque<State> queue;
  auto visit = [&](int c, int r, int heading, int turns) {
    const int index = ((r * 10 + c) * 4 + heading) * 3 + turns;
    if (!seen[index]) {
      seen[index] = true;
      queue.push_back({c, r, heading, turns});
    }
  };
  // The first segment may start toward any neighbour of `from`. A neighbour that is `to` joins at
  // once with no line; open neighbours start with no turns.
  for (int h = 0; h < 4; ++h) {
    const int c = from.column + dc[h];
    const int r = from.row + dr[h];
    if (c == to.column && r == to.row) return true;
    if (open(c, r)) visit(c, r, h, 0);
  }
  while (!queue.empty()) {
    const State s = queue.front();
    queue.pop_front();
    for (int h = 0; h < 4; ++h) {
      // Heading back would retrace the segment just drawn, which no line of straight segments may
      // do.
      if (dc[h] == -dc[s.heading] && dr[h] == -dr[s.heading]) continue;  // no turning back
      // Any change of heading costs one turn, so two turns allow the three segments of a line.
      const int turns = s.turns + (h != s.heading);
      if (turns > 2) continue;
      const int c = s.column + dc[h];
      const int r = s.row + dr[h];
      // `to` holds a tile and is never open, so it is caught here from any heading rather than
      // queued.
      if (c == to.column && r == to.row) return true;
      if (open(c, r)) visit(c, r, h, turns);
    }
  }
  return false;
}

// Sides a piece opens to, as steps: west (-1, 0), east, north (0, -1), south.
std::array<std::pair<int, int>, 2> sides(PathPiece piece) {
  switch (piece) {
    case Horizontal: return {{{-1, 0}, {1, 0}}};
    case Vertical: return {{{0, -1}, {0, 1}}};
    case WestSouth: return {{{-1, 0}, {0, 1}}};
    case WestNorth: return {{{-1, 0}, {0, -1}}};
    case EastSouth: return {{{1, 0}, {0, 1}}};
    case EastNorth: return {{{1, 0}, {0, -1}}};
  }
  // Reached only for a value outside the six pieces; both steps are then (0, 0).
  return {};
}

// Follows the recorded pieces from `from`: the line must enter each cell
// through one of its piece's sides, leave through the other, use every
// cell once, cross only empty cells, turn at most twice and end at `to`.
::testing::AssertionResult linksUp(const BoardModel& board, CellPos from, CellPos to) {
  const std::vector<PathCell>& path = board.path;
  // An empty line is right only when the cells are side by side, at a Manhattan distance of 1.
  if (path.empty()) {
    if (std::abs(from.column - to.column) + std::abs(from.row - to.row) == 1)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "empty line between cells that are not neighbours";
  }
  auto find = [&](int c, int r) {
    return std::find_if(path.begin(), path.end(),
                        [&](const PathCell& p) { return p.column == c && p.row == r; });
  };
  // Every recorded cell must be crossable, including any the walk below never reaches.
  for (const PathCell& p : path)
    if (board.isBlocked(p.column, p.row))
      return ::testing::AssertionFailure() << "line crosses a blocked cell" << describe(path);
  // The first cell is the one beside `from` that opens toward it.
  CellPos here = from;
  CellPos previous = from;
  bool started = false;
  int turns = 0;
  size_t walked = 0;
  while (true) {
    CellPos next{};
    // `from` has no piece to follow, so the first cell is the one whose opening points at `from`.
    // Exactly one may; two would leave the start ambiguous.
    if (!started) {
      int found = 0;
      for (const PathCell& p : path)
        for (auto [dx, dy] : sides(p.piece)) {
          if (p.column + dx == from.column && p.row + dy == from.row) {
            next = {p.column, p.row};
            ++found;
          }
        }
      if (found != 1) return ::testing::AssertionFailure() << found << " cells open toward the start" << describe(path);
      started = true;
    } else {
      // `here` is always a path cell: the walk moves only onto cells it has found in the path.
      const auto cell = find(here.column, here.row);
      const auto open = sides(cell->piece);
      // Each corner piece is one turn and a straight piece none, so the turn count needs no
      // headings.
      if (cell->piece != Horizontal && cell->piece != Vertical) ++turns;
      bool entered = false;
      for (int i = 0; i < 2; ++i) {
        // The side pointing back at `previous` is the way in, and the line leaves by the other
        // side, open[1 - i]; a piece with neither side facing `previous` breaks the line.
        if (here.column + open[i].first == previous.column && here.row + open[i].second == previous.row) {
          next = {here.column + open[1 - i].first, here.row + open[1 - i].second};
          entered = true;
        }
      }
      if (!entered) return ::testing::AssertionFailure() << "piece does not face the cell before it" << describe(path);
    }
    // The tile at `to` ends the walk without being counted, so `walked` counts path cells only.
    if (next == to) break;
    if (find(next.column, next.row) == path.end())
      return ::testing::AssertionFailure() << "line leaves its cells at " << next.column << "," << next.row
                                           << describe(path);
    // More steps than path cells means some cell was entered twice.
    if (++walked > path.size()) return ::testing::AssertionFailure() << "line runs in a circle";
    previous = here;
    here = next;
  }
  // A line with a stray extra cell reaches `to` having walked fewer cells than path.size(), and
  // fails here.
  if (walked != path.size())
    return ::testing::AssertionFailure() << "line uses " << walked << " of " << path.size() << " cells"
                                         << describe(path);
  if (turns > 2) return ::testing::AssertionFailure() << turns << " turns" << describe(path);
  return ::testing::AssertionSuccess();
}

TEST(BoardConnect, AgreesWithBruteForceOnRandomBoards) {
  // A fixed seed makes every run draw the same boards and pairs.
  std::mt19937 random(20240611);
  // Each entry is {columns, rows}. None exceeds the 10-by-16 grid the brute force indexes, and the
  // last three are narrow or short shapes.
  const int layouts[][2] = {{8, 12}, {9, 14}, {10, 16}, {5, 7}, {10, 3}, {2, 16}};
  int joined = 0;
  int refused = 0;
  for (int round = 0; round < 600; ++round) {
    BoardModel board;
    const auto& layout = layouts[round % 6];
    board.columns = layout[0];
    board.rows = layout[1];
    // Mostly a proper board with an empty ring; now and then tiles anywhere.
    const bool ring = round % 5 != 0;
    const double density = std::uniform_real_distribution<double>(0.15, 0.9)(random);
    std::vector<CellPos> tiles;
    for (int r = 0; r < board.rows; ++r) {
      for (int c = 0; c < board.columns; ++c) {
        const bool inRing = r == 0 || c == 0 || r == board.rows - 1 || c == board.columns - 1;
        // A cell gets a tile when its draw is at most `density`, so about that share of the cells
        // not skipped fill.
        if ((ring && inRing) || std::uniform_real_distribution<double>(0, 1)(random) > density) continue;
        // Every tile is kind 0; the brute force treats any cell that is not empty as blocked,
        // whatever its kind.
        board.grid[r * 10 + c] = 0;
        tiles.push_back({c, r});
      }
    }
    // With fewer than two tiles there is no pair to draw, so the round is skipped.
    if (tiles.size() < 2) continue;
    std::uniform_int_distribution<size_t> pick(0, tiles.size() - 1);
    for (int pair = 0; pair < 40; ++pair) {
      // `a` and `b` may be the same tile, and then both searches must refuse.
      const CellPos a = tiles[pick(random)];
      const CellPos b = tiles[pick(random)];
      const bool expected = bruteForceConnects(board, a, b);
      ASSERT_EQ(board.canConnect(a.column, a.row, b.column, b.row, false), expected)
          << "round " << round << ": (" << a.column << "," << a.row << ") to (" << b.column << "," << b.row
          << ")";
      // The recorded form must give the same answer. Its line is then walked, or must be left
      // empty on a refusal.
      ASSERT_EQ(board.canConnect(a.column, a.row, b.column, b.row, true), expected);
      if (expected) {
        ASSERT_TRUE(linksUp(board, a, b)) << "round " << round;
        ++joined;
      } else {
        ASSERT_TRUE(board.path.empty());
        ++refused;
      }
    }
  }
  // Both answers are well represented.
  EXPECT_GT(joined, 2000);
  // 600 rounds of 40 pairs give at most 24000 draws. Over 2000 on each side keeps neither answer
  // from being tested almost never.
  EXPECT_GT(refused, 2000);
}

}  // namespace
