// Small boards drawn as text for the board tests: one string per row, '.'
// an empty cell, 'a'..'z' tile kinds 0..25 and '#' kind 27 (a tile that
// matches nothing the tests pair). The pictures' size is the layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/BoardModel.h"
#include "rules/Pcg32.h"

namespace boardtest {

using Picture = std::vector<std::string>;

inline int32_t kindOf(char ch) {
  if (ch == '#') return 27;
  if (ch >= 'a' && ch <= 'z') return ch - 'a';
  return BoardModel::kEmpty;
}

inline char charOf(int32_t kind) {
  if (kind < 0) return '.';
  if (kind == 27) return '#';
  if (kind < 26) return static_cast<char>('a' + kind);
  return '?';
}

// Lays the picture into the board's top-left corner; the layout becomes the
// picture's size and every cell outside it is emptied.
inline void load(BoardModel& board, const Picture& picture) {
  board.grid.fill(BoardModel::kEmpty);
  board.rows = static_cast<int32_t>(picture.size());
  board.columns = picture.empty() ? 0 : static_cast<int32_t>(picture[0].size());
  for (int r = 0; r < board.rows; ++r)
    for (int c = 0; c < board.columns; ++c)
      board.grid[r * BoardModel::kGridColumns + c] = kindOf(picture[r][c]);
}

inline Picture picture(const BoardModel& board) {
  Picture out;
  for (int r = 0; r < board.rows; ++r) {
    std::string line;
    for (int c = 0; c < board.columns; ++c) line += charOf(board.grid[r * BoardModel::kGridColumns + c]);
    out.push_back(line);
  }
  return out;
}

inline int32_t at(const BoardModel& board, int column, int row) {
  return board.grid[row * BoardModel::kGridColumns + column];
}

// The saved part of a board, to compare boards and to set one board to
// another's state.
struct Snapshot {
  std::array<int32_t, BoardModel::kCellCount> grid{};
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t originX = 0;
  int32_t originY = 0;

  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

inline Snapshot snapshot(const BoardModel& board) {
  return {board.grid, board.columns, board.rows, board.originX, board.originY};
}

inline void restore(BoardModel& board, const Snapshot& state) {
  board.grid = state.grid;
  board.columns = state.columns;
  board.rows = state.rows;
  board.originX = state.originX;
  board.originY = state.originY;
}

// Whole pixels as the board's 16.16 origin.
constexpr int32_t pixels(int whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); }

// Deals the board at a difficulty from a generator of its own.
inline void dealAt(BoardModel& board, int difficulty, uint64_t seed = 1000) {
  Pcg32 random(seed);
  board.deal(difficulty, random);
}

}  // namespace boardtest
