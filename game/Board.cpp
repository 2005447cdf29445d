// Board: the rules of the tile field — layouts, deal, shuffle, move search,
// tile movement, the connection search and the saved record — and, built on
// them and kept apart from them, the element: taps, pair removal, drawing.
#include "game/Board.h"

#include <algorithm>

#include "app/Globals.h"
#include "app/Sound.h"
#include "media/Canvas.h"
#include "platform/Platform.h"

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

void putInt(std::span<uint8_t> out, std::size_t at, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Reads a little-endian signed value at `at`; false when the bytes end first.
bool getInt(std::span<const uint8_t> in, std::size_t at, int32_t& value) {
  if (in.size() < at + 4) return false;
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(in[at + i]) << (8 * i);
  value = static_cast<int32_t>(bits);
  return true;
}

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

Board::Board() : FadeImage(appMedia(), 0, 20, 0, 0, 0, 0, -1) { grid.fill(kEmpty); }

Board::Board(int32_t firstFrame, int32_t lastFrame)
    : FadeImage(appMedia(), firstFrame, lastFrame, 0, 0, 0, 0, -1),
      pathPicture(kPathPictureId, appMedia()),
      tilePicture(kTilePictureId, appMedia()),
      shadowPicture(kShadowPictureId, appMedia()) {
  grid.fill(kEmpty);
  applyTileSet();
}

Board::~Board() = default;

void Board::setTickSource(std::function<uint32_t()> source) { tickSource = std::move(source); }

uint32_t Board::nextSeedTick() {
  if (tickSource) return tickSource();
  if (gInstance != nullptr) return gInstance->tick();
  return ++passCount;
}

// ---------------------------------------------------------------------------
// Deal, shuffle, move search

void Board::deal() {
  if (gDifficulty >= 0 && gDifficulty <= 2) {
    const Layout& layout = kLayouts[gDifficulty];
    columns = layout.columns;
    rows = layout.rows;
    originX = toFixed(layout.originX);
    originY = toFixed(layout.originY);
  }
  grid.fill(kEmpty);
  // Four consecutive cells per kind, row by row from the top left; every
  // inner area is a multiple of four, so the whole inner area is filled.
  const int width = columns - 2;
  if (width > 0 && rows > 2) {
    const int count = ((rows - 2) * width / 4) * 4;
    for (int i = 0; i < count; ++i) cell(1 + i % width, 1 + i / width) = i / 4;
  }
  shuffle();
  cleared = false;
  stuck = false;
  // A hint belongs to the board it was bought for.
  hintShown = false;
  hintFlashOn = false;
  hintFlashCounter = kHintFlashUpdates;
}

int Board::difficultyOfLayout(int32_t columns, int32_t rows) {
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
bool Board::canEverMove() const {
  std::vector<int32_t> kinds;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (cell(c, r) >= 0) kinds.push_back(cell(c, r));
  std::sort(kinds.begin(), kinds.end());
  return std::adjacent_find(kinds.begin(), kinds.end()) != kinds.end();
}

void Board::shuffle() {
  if (!canEverMove()) return;
  bool seeded = false;
  uint32_t lastSeed = 0;
  do {
    // A fresh seed from the clock on each pass. While the clock stands still
    // (a fast machine within one millisecond, or a stopped test clock) the
    // same seed would only repeat the last permutation, which can cycle
    // between boards without a move; the generator then simply runs on.
    const uint32_t seed = nextSeedTick();
    if (!seeded || seed != lastSeed) platform::seedRandom(seed);
    seeded = true;
    lastSeed = seed;

    occupied.clear();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        if (cell(c, r) >= 0) occupied.push_back(r * kGridColumns + c);
    const int count = static_cast<int>(occupied.size());
    // Every position exchanges with one drawn from the whole list.
    for (int j = 0; j < count; ++j) {
      const int k = platform::nextRandom() % count;
      std::swap(grid[occupied[j]], grid[occupied[k]]);
    }
  } while (!findMove());
  path.clear();
  stuck = false;
}

bool Board::findMove() {
  for (int r1 = 0; r1 < rows; ++r1) {
    for (int c1 = 0; c1 < columns; ++c1) {
      const int32_t kind = cell(c1, r1);
      if (kind < 0) continue;
      for (int r2 = 0; r2 < rows; ++r2) {
        for (int c2 = 0; c2 < columns; ++c2) {
          if (cell(c2, r2) != kind) continue;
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

bool Board::isEmpty() const {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (cell(c, r) >= 0) return false;
  return true;
}

bool Board::isBlocked(int column, int row) const {
  if (column < 0 || column >= columns || row < 0 || row >= rows) return true;
  return cell(column, row) >= 0;
}

// ---------------------------------------------------------------------------
// Tile movement

// Bubble passes from the target end outward: an empty cell whose far
// neighbour holds a tile exchanges with it, until a pass moves nothing.
// Tiles keep their order and never leave the run.
void Board::packRow(int row, int first, int last, bool towardEast) {
  const int step = towardEast ? -1 : 1;
  const int from = towardEast ? last : first;
  const int to = towardEast ? first : last;
  for (bool moved = true; moved;) {
    moved = false;
    for (int c = from; c != to; c += step) {
      int32_t& here = cell(c, row);
      int32_t& beyond = cell(c + step, row);
      if (here < 0 && beyond >= 0) {
        std::swap(here, beyond);
        moved = true;
      }
    }
  }
}

void Board::packColumn(int column, int first, int last, bool towardSouth) {
  const int step = towardSouth ? -1 : 1;
  const int from = towardSouth ? last : first;
  const int to = towardSouth ? first : last;
  for (bool moved = true; moved;) {
    moved = false;
    for (int r = from; r != to; r += step) {
      int32_t& here = cell(column, r);
      int32_t& beyond = cell(column, r + step);
      if (here < 0 && beyond >= 0) {
        std::swap(here, beyond);
        moved = true;
      }
    }
  }
}

void Board::slideTiles() { slideFor(gLevel); }

void Board::slideFor(int level) {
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
      slideFor(4);
      slideFor(3);
      break;
    case 10:
      slideFor(6);
      slideFor(5);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Connection search

bool Board::canConnect(int column1, int row1, int column2, int row2, bool record) {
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

bool Board::straightPath(int column1, int row1, int column2, int row2, bool record) {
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

bool Board::cornerPathRowFirst(int column1, int row1, int column2, int row2, bool record) {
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

bool Board::cornerPathColumnFirst(int column1, int row1, int column2, int row2, bool record) {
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

bool Board::twoTurnPath(int column1, int row1, int column2, int row2, bool record) {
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

bool Board::saveTo(std::span<uint8_t> record) const {
  if (record.size() < kRecordSize) return false;
  putInt(record, 0, originX);
  putInt(record, 4, originY);
  putInt(record, 8, columns);
  putInt(record, 12, rows);
  for (int i = 0; i < kCellCount; ++i) putInt(record, 16 + 4 * i, grid[i]);
  return true;
}

bool Board::loadFrom(std::span<const uint8_t> record) {
  // Fields are gathered first and taken only if the record as a whole can
  // be played: the layout must lie inside the grid, or every loop over the
  // layout would leave the 160 cells.
  Fixed newOriginX = originX;
  Fixed newOriginY = originY;
  int32_t newColumns = columns;
  int32_t newRows = rows;
  std::array<int32_t, kCellCount> newGrid = grid;
  getInt(record, 0, newOriginX);
  getInt(record, 4, newOriginY);
  getInt(record, 8, newColumns);
  getInt(record, 12, newRows);
  for (int i = 0; i < kCellCount; ++i) getInt(record, 16 + 4 * i, newGrid[i]);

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

// ---------------------------------------------------------------------------
// The element

void Board::applyTileSet() {
  if (gTileSet < 0 || gTileSet >= kTileSetCount) return;
  tilePicture.reload(static_cast<uint32_t>(kTilePictureId + gTileSet), gArchive);
  shadowPicture.reload(static_cast<uint32_t>(kShadowPictureId + gTileSet), gArchive);
}

bool Board::containsPen(Fixed x, Fixed y) const {
  const int64_t right = static_cast<int64_t>(originX) + static_cast<int64_t>(columns) * toFixed(kCellPixels);
  const int64_t bottom = static_cast<int64_t>(originY) + static_cast<int64_t>(rows) * toFixed(kCellPixels);
  return x >= originX && x < right && y >= originY && y < bottom;
}

void Board::start() {
  FadeImage::start();
  selection.clear();
}

void Board::withdraw() {
  if (state_ != Entering) {
    leave();
    return;
  }
  // The leaving fade at frame first + last - f has the opacity the
  // entering fade had at frame f.
  const int32_t reached = frame_;
  becomeLeaving();
  frame_ = std::max(0, firstFrame_ + lastFrame_ - reached);
}

void Board::onPenDown(Fixed x, Fixed y) {
  if (state_ != Shown) return;
  // Truncating toward zero, as the hit test before it has made sure the
  // pen is not above or left of the grid.
  const int column = (x - originX) / toFixed(kCellPixels);
  const int row = (y - originY) / toFixed(kCellPixels);
  if (column < 0 || column >= columns || row < 0 || row >= rows) return;
  if (column >= kGridColumns || row >= kGridRows) return;
  const CellPos tapped{column, row};
  const int32_t kind = cell(column, row);
  if (selection.size() % 2 == 1) {
    const CellPos waiting = selection.back();
    if (tapped == waiting) {
      selection.pop_back();  // tapped again: let go
    } else if (kind < 0) {
      // an empty cell neither pairs nor lets go
    } else if (kind == cell(waiting.column, waiting.row)) {
      selection.push_back(tapped);
    } else {
      selection.pop_back();  // another picture: the waiting tile is let go too
    }
    return;
  }
  if (kind >= 0) selection.push_back(tapped);
}

void Board::stepShown() {
  if (hintShown) {
    --hintFlashCounter;
    if (hintFlashCounter < 0) {
      hintFlashCounter += kHintFlashUpdates;
      hintFlashOn = !hintFlashOn;
    }
  }
  if (pathTimer > 0) --pathTimer;
  firstBlast.update();
  secondBlast.update();
  if (selection.size() >= 2 && pathTimer == 0) takePair();
}

bool Board::atRest() const {
  return FadeImage::atRest() && !hintShown && pathTimer == 0 && firstBlast.life() == 0 && secondBlast.life() == 0 &&
         selection.size() < 2;
}

void Board::takePair() {
  const CellPos a = selection[0];
  const CellPos b = selection[1];
  selection.erase(selection.begin(), selection.begin() + 2);
  // A pair queued while an earlier line was showing may have been changed by
  // that removal or by the tiles moving since: it is only taken while its
  // cells still hold two equal tiles, else it is dropped like a pair that
  // does not connect.
  const auto inside = [this](const CellPos& p) {
    return p.column >= 0 && p.column < columns && p.row >= 0 && p.row < rows && p.column < kGridColumns &&
           p.row < kGridRows;
  };
  if (!inside(a) || !inside(b) || a == b) return;
  const int32_t kind = cell(a.column, a.row);
  if (kind < 0 || cell(b.column, b.row) != kind) return;
  if (!canConnect(a.column, a.row, b.column, b.row, true)) return;

  pathTimer = kPathUpdates;
  const Fixed step = toFixed(kCellPixels);
  firstBlast.start(originX + a.column * step, originY + a.row * step, 8);
  secondBlast.start(originX + b.column * step, originY + b.row * step, 8);
  playSound(3);
  addScore(pairPoints());
  cell(a.column, a.row) = kEmpty;
  cell(b.column, b.row) = kEmpty;
  hintShown = false;
  pairRemoved = true;
  slideTiles();
  if (findMove()) return;
  if (isEmpty()) {
    cleared = true;
  } else {
    stuck = true;
  }
}

void Board::draw(Canvas& canvas) {
  const Fixed step = toFixed(kCellPixels);
  const int lastColumn = std::min<int>(columns, kGridColumns);
  const int lastRow = std::min<int>(rows, kGridRows);
  // West to east, and south to north within a column: tiles drawn later
  // cover the shadows of their south and west neighbours, so a shadow shows
  // only along open north and east edges.
  for (int c = 0; c < lastColumn; ++c) {
    for (int r = lastRow - 1; r >= 0; --r) {
      const int32_t kind = cell(c, r);
      if (kind < 0) continue;
      const Fixed x = originX + c * step;
      const Fixed y = originY + r * step;
      canvas.blitAlpha(x, y - toFixed(3), toFixed(24), toFixed(23), &shadowPicture, 0, 0, alpha_, kBlueKey);
      canvas.blitAlpha(x, y, step, step, &tilePicture, (kind % 4) * step, (kind / 4) * step, alpha_, kBlueKey);
    }
  }
  if (state_ != Shown) return;  // while fading only the tiles appear
  if (pathTimer > 0) {
    for (const PathCell& p : path) {
      canvas.blit(originX + p.column * step, originY + p.row * step, step, step, &pathPicture,
                  static_cast<int32_t>(p.piece) * step, 0, kBlueKey);
    }
  }
  if (hintShown && hintFlashOn) {
    canvas.fillRect(originX + hintA.column * step, originY + hintA.row * step, step, step, 0xff0000, 15);
    canvas.fillRect(originX + hintB.column * step, originY + hintB.row * step, step, step, 0xff0000, 15);
  }
  for (const CellPos& p : selection) {
    canvas.fillRect(originX + p.column * step, originY + p.row * step, step, step, 0x0000ff, 16);
  }
  firstBlast.draw(canvas);
  secondBlast.draw(canvas);
}
