// Fuzzes the board's saved record: arbitrary bytes are loaded over a fresh
// deal, then the loaded board is saved again and played with — movement of
// every level, connection searches, shuffle and a deal over whatever layout
// the record left. Nothing may touch memory outside the grid, and the rules'
// promises must hold on whatever the file held. The fresh deal of each
// difficulty is dealt once and put on every run's board through its own
// record, which holds all of a deal, so a run depends on its input alone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "rules/BoardModel.h"
#include "rules/Pcg32.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

int tileCount(const BoardModel& board) {
  int count = 0;
  for (int r = 0; r < board.rows; ++r)
    for (int c = 0; c < board.columns; ++c) count += board.grid[r * BoardModel::kGridColumns + c] >= 0;
  return count;
}

// The record of a fresh deal at each difficulty.
const std::array<uint8_t, BoardModel::kRecordSize>& freshDeal(int difficulty) {
  static const std::array<std::array<uint8_t, BoardModel::kRecordSize>, 3> deals = [] {
    std::array<std::array<uint8_t, BoardModel::kRecordSize>, 3> records{};
    for (int d = 0; d < 3; ++d) {
      BoardModel board;
      Pcg32 random(1);
      board.deal(d, random);
      if (!board.saveTo(records[d])) __builtin_trap();
    }
    return records;
  }();
  return deals[difficulty];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the fresh deal and the level; the rest is the record.
  const uint8_t control = data[0];
  const std::span<const uint8_t> record(data + 1, size - 1);

  const auto& fresh = freshDeal(control % 3);
  BoardModel board;
  Pcg32 random(1);
  board.loadFrom(fresh);
  board.loadFrom(record);
  check(board.columns >= 0 && board.columns <= BoardModel::kGridColumns);
  check(board.rows >= 0 && board.rows <= BoardModel::kGridRows);

  // What was loaded saves back to the same board.
  std::array<uint8_t, BoardModel::kRecordSize> saved{};
  check(board.saveTo(saved));
  BoardModel again;
  again.loadFrom(saved);
  check(again.grid == board.grid && again.columns == board.columns && again.rows == board.rows &&
        again.originX == board.originX && again.originY == board.originY);

  // Movement keeps every tile.
  const int tiles = tileCount(board);
  board.slideTiles((control / 3) % 12);
  check(tileCount(board) == tiles);

  // Connection searches between cells named by the record's bytes, some of
  // them outside the layout: a recorded line only crosses empty cells.
  for (size_t i = 0; i + 3 < record.size() && i < 64; i += 4) {
    const int c1 = record[i] % 12 - 1;
    const int r1 = record[i + 1] % 18 - 1;
    const int c2 = record[i + 2] % 12 - 1;
    const int r2 = record[i + 3] % 18 - 1;
    const bool joined = board.canConnect(c1, r1, c2, r2, true);
    check(joined || board.path.empty());
    for (const PathCell& cell : board.path) check(!board.isBlocked(cell.column, cell.row));
  }

  board.findMove();
  board.shuffle(random);
  check(tileCount(board) == tiles);

  // A deal with no known difficulty keeps the loaded layout.
  board.deal(3, random);
  check(board.columns >= 0 && board.columns <= BoardModel::kGridColumns);
  return 0;
}
