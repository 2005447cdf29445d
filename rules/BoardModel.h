// BoardModel: the tile field of a level as pure rules. The grid with its
// three layouts, the deal, the shuffle, the search for a removable pair
// (which is also the hint), the empty and blocked tests, the tile movement
// of each level, the connection search with the line it records, and the
// board's record in the saved round. Nothing here draws, reads a clock or
// touches anything outside the model: the deal and the shuffle draw from
// the generator they are handed, the movement takes the level it is told.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rules/CellPos.h"
#include "rules/PathCell.h"

class Pcg32;

class BoardModel {
 public:
  // The grid always has room for the largest layout; rows keep a stride of
  // kGridColumns whatever the number of columns in use.
  static constexpr int kGridColumns = 10;
  static constexpr int kGridRows = 16;
  static constexpr int kCellCount = kGridColumns * kGridRows;
  static constexpr int32_t kEmpty = -1;  // any negative cell is empty; we only write -1
  static constexpr int32_t kKindCount = 28;
  static constexpr int kCellPixels = 20;

  // The board's record in the saved round: originX, originY, columns, rows
  // (4 bytes each) and the 160 cells (4 bytes each), little-endian, starting
  // at byte kRecordOffset of the saved-round file.
  static constexpr std::size_t kRecordOffset = 21;
  static constexpr std::size_t kRecordSize = 16 + 4 * kCellCount;  // 656

  // Every cell empty, no layout yet (the first deal or a saved round gives
  // it one), flags clear.
  BoardModel();

  // Lays out a new level for `difficulty`: layout, the inner area filled
  // with four tiles of each kind, shuffled; cleared and stuck become false.
  // A difficulty other than 0, 1 or 2 keeps the layout there was.
  void deal(int difficulty, Pcg32& random);
  // Permutes the kinds of the occupied cells, pass after pass, until a
  // removable pair exists, then empties path and clears stuck. Returns at
  // once (changing nothing) on a board where no order of its tiles could
  // give a removable pair: fewer than two tiles, or no kind present twice.
  void shuffle(Pcg32& random);
  // True if some pair of equal tiles can be connected; the first such pair
  // in row-major order goes to hintA/hintB. On false the hint is kept.
  bool findMove();
  // The difficulty whose layout has this size (8 x 12, 9 x 14, 10 x 16:
  // 0, 1, 2), or -1.
  static int difficultyOfLayout(int32_t columns, int32_t rows);
  // True when no cell of the layout holds a tile.
  bool isEmpty() const;
  // True for a cell outside the layout or holding a tile.
  bool isBlocked(int column, int row) const;
  // True for a cell of the layout that the 10 x 16 grid holds.
  bool inside(const CellPos& cell) const;
  // The tile movement of the level with this index (0 for the first),
  // applied after a pair has left the grid.
  void slideTiles(int level);

  // True when a line of at most three straight segments joins the two cells
  // through empty cells of the grid. With record on, path is emptied first
  // and afterwards holds the line's inner cells (empty again on false);
  // with record off, path is left as it was.
  bool canConnect(int column1, int row1, int column2, int row2, bool record);

  // Writes the board's record (kRecordSize bytes) at the front of `record`;
  // false, with nothing written, when `record` is shorter. The round writer
  // passes its file image from kRecordOffset on.
  bool saveTo(std::span<uint8_t> record) const;
  // Reads the board's record from `record`, the saved file's bytes from
  // kRecordOffset on (fewer when the file ended early; bytes past
  // kRecordSize are ignored). A field that is not wholly there keeps its
  // present value (the fresh deal's). A record whose layout does not fit the
  // 10 x 16 grid (columns outside 0..10, rows outside 0..16) or whose cells
  // hold a kind above 27 is refused as a whole: the board stays as it was.
  // Ends with findMove and returns its result.
  bool loadFrom(std::span<const uint8_t> record);

  int32_t& at(int column, int row) { return grid[row * kGridColumns + column]; }
  int32_t at(int column, int row) const { return grid[row * kGridColumns + column]; }

  std::array<int32_t, kCellCount> grid;  // kind 0..27 or negative (empty); index row * 10 + column
  int32_t columns = 0;                   // columns in use, border ring included (8, 9 or 10)
  int32_t rows = 0;                      // rows in use, border ring included (12, 14 or 16)
  // Screen position of the top-left corner of cell (0, 0), in 16.16 fixed
  // point pixels: part of the layout and of the saved record.
  int32_t originX = 0;
  int32_t originY = 0;
  CellPos hintA;                         // the pair last found by findMove
  CellPos hintB;
  bool cleared = false;                  // the last removal emptied the board
  bool stuck = false;                    // the last removal left tiles but no removable pair
  uint32_t deals = 0;                    // deals so far: a view sees from it that a new level was laid out

  // The line of the last recorded connection: every cell strictly between
  // the two tiles, each once, with the piece that carries the line through it.
  std::vector<PathCell> path;

 private:
  // Partial connection tests, tried by canConnect in this order. Each may
  // leave a partial line in path when it fails; canConnect empties it.
  bool straightPath(int column1, int row1, int column2, int row2, bool record);
  bool cornerPathRowFirst(int column1, int row1, int column2, int row2, bool record);
  bool cornerPathColumnFirst(int column1, int row1, int column2, int row2, bool record);
  bool twoTurnPath(int column1, int row1, int column2, int row2, bool record);

  // Packs the tiles of one run of a row (columns first..last) or a column
  // (rows first..last) toward one end of it.
  void packRow(int row, int first, int last, bool towardEast);
  void packColumn(int column, int first, int last, bool towardSouth);

  bool canEverMove() const;

  std::vector<PathCell> ray;  // scratch of the two-turn search
  std::vector<int> occupied;  // scratch of shuffle: grid indices of the tiles
};
