// CellPos: one cell of the board's grid, named by column and row. Used for
// the hint pair and the player's selection.
#pragma once

#include <cstdint>

struct CellPos {
  int32_t column = 0;
  int32_t row = 0;

  friend bool operator==(const CellPos&, const CellPos&) = default;
};
