// Small boards drawn as text for the board tests: one string per row, '.'
// an empty cell, 'a'..'z' tile kinds 0..25 and '#' kind 27 (a tile that
// matches nothing the tests pair). The pictures' size is the layout.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "game/Board.h"

namespace boardtest {

using Picture = std::vector<std::string>;

inline int32_t kindOf(char ch) {
  if (ch == '#') return 27;
  if (ch >= 'a' && ch <= 'z') return ch - 'a';
  return Board::kEmpty;
}

inline char charOf(int32_t kind) {
  if (kind < 0) return '.';
  if (kind == 27) return '#';
  if (kind < 26) return static_cast<char>('a' + kind);
  return '?';
}

// Lays the picture into the board's top-left corner; the layout becomes the
// picture's size and every cell outside it is emptied.
inline void load(Board& board, const Picture& picture) {
  board.grid.fill(Board::kEmpty);
  board.rows = static_cast<int32_t>(picture.size());
  board.columns = picture.empty() ? 0 : static_cast<int32_t>(picture[0].size());
  for (int r = 0; r < board.rows; ++r)
    for (int c = 0; c < board.columns; ++c)
      board.grid[r * Board::kGridColumns + c] = kindOf(picture[r][c]);
}

inline Picture picture(const Board& board) {
  Picture out;
  for (int r = 0; r < board.rows; ++r) {
    std::string line;
    for (int c = 0; c < board.columns; ++c) line += charOf(board.grid[r * Board::kGridColumns + c]);
    out.push_back(line);
  }
  return out;
}

inline int32_t at(const Board& board, int column, int row) {
  return board.grid[row * Board::kGridColumns + column];
}

// The saved part of a board, to compare boards and to set one board to
// another's state (a Board, being an element, is not copied).
struct Snapshot {
  std::array<int32_t, Board::kCellCount> grid{};
  int32_t columns = 0;
  int32_t rows = 0;
  Fixed originX = 0;
  Fixed originY = 0;

  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

inline Snapshot snapshot(const Board& board) {
  return {board.grid, board.columns, board.rows, board.originX, board.originY};
}

inline void restore(Board& board, const Snapshot& state) {
  board.grid = state.grid;
  board.columns = state.columns;
  board.rows = state.rows;
  board.originX = state.originX;
  board.originY = state.originY;
}

// Sets gDifficulty and gLevel for one test and puts back the old values.
class GlobalsGuard {
 public:
  GlobalsGuard(int difficulty, int level) : oldDifficulty(gDifficulty), oldLevel(gLevel) {
    gDifficulty = difficulty;
    gLevel = level;
  }
  ~GlobalsGuard() {
    gDifficulty = oldDifficulty;
    gLevel = oldLevel;
  }
  GlobalsGuard(const GlobalsGuard&) = delete;
  GlobalsGuard& operator=(const GlobalsGuard&) = delete;

 private:
  int oldDifficulty;
  int oldLevel;
};

// A clock that moves one millisecond every time it is read, so every
// shuffle pass gets its own seed, the same in every run.
inline void useCountingClock(Board& board, uint32_t start = 1000) {
  board.setTickSource([t = start]() mutable { return t++; });
}

// Deals the board at a difficulty with a counting clock.
inline void dealAt(Board& board, int difficulty, uint32_t clockStart = 1000) {
  GlobalsGuard globals(difficulty, 0);
  useCountingClock(board, clockStart);
  board.deal();
}

}  // namespace boardtest
