// BoardModel: the rules of the tile field — layouts, deal, shuffle, move
// search, tile movement, the connection search and the saved record.
#include "rules/BoardModel.h"

#include <algorithm>

#include "rules/LittleEndian.h"
#include "rules/Pcg32.h"

namespace {

struct Layout {
  int32_t columns;
  int32_t rows;
  int originX;  // pixels
  int originY;
};

// One layout per difficulty; each centres the whole grid, border ring
// included, on the 240 x 320 screen.
constexpr Layout kLayouts[3] = {
    {8, 12, 40, 40},
    {9, 14, 30, 20},
    {10, 16, 20, 0},
};

using littleendian::get32;

void putInt(std::span<uint8_t> out, std::size_t at, int32_t value) {
  littleendian::put32(out, at, static_cast<uint32_t>(value));
}

int sign(int value) { return (value > 0) - (value < 0); }

// Whole pixels in the 16.16 fixed point of the origin.
int32_t pixels(int whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); }

}  // namespace

BoardModel::BoardModel() { grid.fill(kEmpty); }

// ---------------------------------------------------------------------------
// Deal, shuffle, move search

void BoardModel::deal(int difficulty, Pcg32& random) {
  if (difficulty >= 0 && difficulty <= 2) {
    const Layout& layout = kLayouts[difficulty];
    columns = layout.columns;
    rows = layout.rows;
    originX = pixels(layout.originX);
    originY = pixels(layout.originY);
  }
  grid.fill(kEmpty);
  // Four consecutive cells per kind, row by row from the top left; every
  // inner area is a multiple of four, so the whole inner area is filled.
  const int width = columns - 2;
  if (width > 0 && rows > 2) {
    const int count = ((rows - 2) * width / 4) * 4;
    for (int i = 0; i < count; ++i) at(1 + i % width, 1 + i / width) = i / 4;
  }
  shuffle(random);
  cleared = false;
  stuck = false;
  ++deals;
}

int BoardModel::difficultyOfLayout(int32_t columns, int32_t rows) {
  for (int difficulty = 0; difficulty < 3; ++difficulty) {
    if (kLayouts[difficulty].columns == columns && kLayouts[difficulty].rows == rows) return difficulty;
  }
  return -1;
}

// A removable pair can be made by some order of the tiles exactly when there
// are two tiles of one kind: any two tiles of a board can be joined by some
// line (the nearest two of one row or column directly, else two tiles alone
// in their rows and columns around a corner), so moving that kind onto them
// gives a pair. Without that no pass could ever succeed.
bool BoardModel::canEverMove() const {
  std::vector<int32_t> kinds;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (at(c, r) >= 0) kinds.push_back(at(c, r));
  std::sort(kinds.begin(), kinds.end());
  return std::adjacent_find(kinds.begin(), kinds.end()) != kinds.end();
}

void BoardModel::shuffle(Pcg32& random) {
  if (!canEverMove()) return;
  // Each pass permutes what the pass before left, drawing on from the one
  // generator: no pass repeats another's draws, so the passes cannot cycle
  // between boards without a move.
  do {
    occupied.clear();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        if (at(c, r) >= 0) occupied.push_back(r * kGridColumns + c);
    const auto count = static_cast<uint32_t>(occupied.size());
    // Every position exchanges with one drawn from the whole list.
    for (uint32_t j = 0; j < count; ++j) {
      const uint32_t k = random.next() % count;
      std::swap(grid[occupied[j]], grid[occupied[k]]);
    }
  } while (!findMove());
  path.clear();
  stuck = false;
}

bool BoardModel::findMove() {
  for (int r1 = 0; r1 < rows; ++r1) {
    for (int c1 = 0; c1 < columns; ++c1) {
      const int32_t kind = at(c1, r1);
      if (kind < 0) continue;
      for (int r2 = 0; r2 < rows; ++r2) {
        for (int c2 = 0; c2 < columns; ++c2) {
          if (at(c2, r2) != kind) continue;
          if (canConnect(c1, r1, c2, r2, false)) {
            hintA = {c1, r1};
            hintB = {c2, r2};
            return true;
          }
        }
      }
    }
  }
  return false;
}

bool BoardModel::isEmpty() const {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (at(c, r) >= 0) return false;
  return true;
}

bool BoardModel::inside(const CellPos& cell) const {
  return cell.column >= 0 && cell.column < columns && cell.row >= 0 && cell.row < rows &&
         cell.column < kGridColumns && cell.row < kGridRows;
}

bool BoardModel::isBlocked(int column, int row) const {
  if (column < 0 || column >= columns || row < 0 || row >= rows) return true;
  return at(column, row) >= 0;
}

// ---------------------------------------------------------------------------
// Tile movement

// Bubble passes from the target end outward: an empty cell whose far
// neighbour holds a tile exchanges with it, until a pass moves nothing.
// Tiles keep their order and never leave the run.
void BoardModel::packRow(int row, int first, int last, bool towardEast) {
  const int step = towardEast ? -1 : 1;
  const int from = towardEast ? last : first;
  const int to = towardEast ? first : last;
  for (bool moved = true; moved;) {
    moved = false;
    for (int c = from; c != to; c += step) {
      int32_t& here = at(c, row);
      int32_t& beyond = at(c + step, row);
      if (here < 0 && beyond >= 0) {
        std::swap(here, beyond);
        moved = true;
      }
    }
  }
}

void BoardModel::packColumn(int column, int first, int last, bool towardSouth) {
  const int step = towardSouth ? -1 : 1;
  const int from = towardSouth ? last : first;
  const int to = towardSouth ? first : last;
  for (bool moved = true; moved;) {
    moved = false;
    for (int r = from; r != to; r += step) {
      int32_t& here = at(column, r);
      int32_t& beyond = at(column, r + step);
      if (here < 0 && beyond >= 0) {
        std::swap(here, beyond);
        moved = true;
      }
    }
  }
}

void BoardModel::slideTiles(int level) {
  const int lastColumn = columns - 2;  // last inner column
  const int lastRow = rows - 2;        // last inner row
  const int h = columns / 2;
  const int v = rows / 2;
  // Runs with first > last are empty and pack nothing.
  auto rowRun = [&](int row, int first, int last, bool east) {
    if (first < last) packRow(row, first, last, east);
  };
  auto columnRun = [&](int column, int first, int last, bool south) {
    if (first < last) packColumn(column, first, last, south);
  };
  switch (level) {
    case 1:
      for (int r = 1; r <= lastRow; ++r) rowRun(r, 1, lastColumn, true);
      break;
    case 2:
      for (int c = 1; c <= lastColumn; ++c) columnRun(c, 1, lastRow, true);
      break;
    case 3:
      for (int r = 1; r <= lastRow; ++r) {
        rowRun(r, 1, h - 1, false);
        rowRun(r, h, lastColumn, true);
      }
      break;
    case 4:
      for (int c = 1; c <= lastColumn; ++c) {
        columnRun(c, 1, v - 1, false);
        columnRun(c, v, lastRow, true);
      }
      break;
    case 5:
      for (int r = 1; r <= lastRow; ++r) {
        rowRun(r, 1, h - 1, true);
        rowRun(r, h, lastColumn, false);
      }
      break;
    case 6:
      for (int c = 1; c <= lastColumn; ++c) {
        columnRun(c, 1, v - 1, true);
        columnRun(c, v, lastRow, false);
      }
      break;
    case 7:
      for (int c = 1; c <= h - 1; ++c) columnRun(c, 1, lastRow, true);
      for (int c = h; c <= lastColumn; ++c) columnRun(c, 1, lastRow, false);
      break;
    case 8:
      for (int r = 1; r <= v - 1; ++r) rowRun(r, 1, lastColumn, true);
      for (int r = v; r <= lastRow; ++r) rowRun(r, 1, lastColumn, false);
      break;
    case 9:
      slideTiles(4);
      slideTiles(3);
      break;
    case 10:
      slideTiles(6);
      slideTiles(5);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Connection search

bool BoardModel::canConnect(int column1, int row1, int column2, int row2, bool record) {
  if (record) path.clear();
  if (column1 == column2 && row1 == row2) return false;
  // No one-turn line joins two cells of one row or one column.
  if (column1 == column2 || row1 == row2) {
    if (straightPath(column1, row1, column2, row2, record)) return true;
    if (record) path.clear();
  } else {
    if (cornerPathRowFirst(column1, row1, column2, row2, record)) return true;
    if (record) path.clear();
    if (cornerPathColumnFirst(column1, row1, column2, row2, record)) return true;
    if (record) path.clear();
  }
  if (twoTurnPath(column1, row1, column2, row2, record)) return true;
  if (record) path.clear();
  return false;
}

bool BoardModel::straightPath(int column1, int row1, int column2, int row2, bool record) {
  const int dc = sign(column2 - column1);
  const int dr = sign(row2 - row1);
  const PathPiece piece = dr == 0 ? PathPiece::Horizontal : PathPiece::Vertical;
  // Neighbours have nothing between them; the walk then checks nothing.
  for (int c = column1 + dc, r = row1 + dr; c != column2 || r != row2; c += dc, r += dr) {
    if (isBlocked(c, r)) return false;
    if (record) path.push_back({c, r, piece});
  }
  return true;
}

bool BoardModel::cornerPathRowFirst(int column1, int row1, int column2, int row2, bool record) {
  const int kc = column2;
  const int kr = row1;
  // A corner on one of the ends is no turn at all (the two-turn search asks
  // this for cells of one line); such a line is another test's business.
  if ((kc == column1 && kr == row1) || (kc == column2 && kr == row2)) return false;
  if (isBlocked(kc, kr)) return false;
  if (!straightPath(column1, row1, kc, kr, record)) return false;
  if (record) {
    // Seen from the corner: the first cell west or east, the second south or north.
    const bool firstWest = column1 < column2;
    const bool secondSouth = row2 > row1;
    const PathPiece piece = firstWest ? (secondSouth ? PathPiece::WestSouth : PathPiece::WestNorth)
                                      : (secondSouth ? PathPiece::EastSouth : PathPiece::EastNorth);
    path.push_back({kc, kr, piece});
  }
  return straightPath(kc, kr, column2, row2, record);
}

bool BoardModel::cornerPathColumnFirst(int column1, int row1, int column2, int row2, bool record) {
  const int kc = column1;
  const int kr = row2;
  if ((kc == column1 && kr == row1) || (kc == column2 && kr == row2)) return false;
  if (isBlocked(kc, kr)) return false;
  if (!straightPath(column1, row1, kc, kr, record)) return false;
  if (record) {
    // Seen from the corner: the first cell north or south, the second east or west.
    const bool firstNorth = row1 < row2;
    const bool secondEast = column2 > column1;
    const PathPiece piece = firstNorth ? (secondEast ? PathPiece::EastNorth : PathPiece::WestNorth)
                                       : (secondEast ? PathPiece::EastSouth : PathPiece::WestSouth);
    path.push_back({kc, kr, piece});
  }
  return straightPath(kc, kr, column2, row2, record);
}

bool BoardModel::twoTurnPath(int column1, int row1, int column2, int row2, bool record) {
  struct Direction {
    int dc;
    int dr;
  };
  // West, east, north, south: the order decides which line is recorded.
  static constexpr Direction kDirections[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const Direction& d : kDirections) {
    const bool horizontal = d.dr == 0;
    const PathPiece straight = horizontal ? PathPiece::Horizontal : PathPiece::Vertical;
    // The turn cell joins the side facing the first tile with the side
    // facing the second tile's row (horizontal rays) or column (vertical).
    PathPiece turn;
    if (d.dc < 0) {
      turn = row2 > row1 ? PathPiece::EastSouth : PathPiece::EastNorth;
    } else if (d.dc > 0) {
      turn = row2 > row1 ? PathPiece::WestSouth : PathPiece::WestNorth;
    } else if (d.dr < 0) {
      turn = column2 > column1 ? PathPiece::EastSouth : PathPiece::WestSouth;
    } else {
      turn = column2 > column1 ? PathPiece::EastNorth : PathPiece::WestNorth;
    }
    ray.clear();
    for (int c = column1 + d.dc, r = row1 + d.dr; !isBlocked(c, r); c += d.dc, r += d.dr) {
      ray.push_back({c, r, turn});
      const bool joined = horizontal ? cornerPathColumnFirst(c, r, column2, row2, record)
                                     : cornerPathRowFirst(c, r, column2, row2, record);
      if (joined) {
        if (record) path.insert(path.begin(), ray.begin(), ray.end());
        return true;
      }
      if (record) path.clear();
      ray.back().piece = straight;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Saved round

bool BoardModel::saveTo(std::span<uint8_t> record) const {
  if (record.size() < kRecordSize) return false;
  putInt(record, 0, originX);
  putInt(record, 4, originY);
  putInt(record, 8, columns);
  putInt(record, 12, rows);
  for (int i = 0; i < kCellCount; ++i) putInt(record, 16 + 4 * i, grid[i]);
  return true;
}

bool BoardModel::loadFrom(std::span<const uint8_t> record) {
  // Fields are gathered first and taken only if the record as a whole can
  // be played: the layout must lie inside the grid, or every loop over the
  // layout would leave the 160 cells.
  int32_t newOriginX = originX;
  int32_t newOriginY = originY;
  int32_t newColumns = columns;
  int32_t newRows = rows;
  std::array<int32_t, kCellCount> newGrid = grid;
  get32(record, 0, newOriginX);
  get32(record, 4, newOriginY);
  get32(record, 8, newColumns);
  get32(record, 12, newRows);
  for (int i = 0; i < kCellCount; ++i) get32(record, 16 + 4 * i, newGrid[i]);

  const bool layoutFits =
      newColumns >= 0 && newColumns <= kGridColumns && newRows >= 0 && newRows <= kGridRows;
  // A kind beyond the tile sheet has no picture to draw.
  const bool kindsKnown =
      std::all_of(newGrid.begin(), newGrid.end(), [](int32_t kind) { return kind < kKindCount; });
  if (layoutFits && kindsKnown) {
    originX = newOriginX;
    originY = newOriginY;
    columns = newColumns;
    rows = newRows;
    grid = newGrid;
  }
  return findMove();
}

