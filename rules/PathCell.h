// PathCell and PathPiece: one cell of a drawn connection line and the piece
// of line shown in it. The values are the positions of the pieces in the
// path picture, so they must not be renumbered.
#pragma once

#include <cstdint>

// Which two sides of its cell a piece of line joins. North is toward row 0,
// west toward column 0.
enum class PathPiece : int32_t {
  Horizontal = 0,  // west and east
  Vertical = 1,    // north and south
  WestSouth = 2,
  WestNorth = 3,
  EastSouth = 4,
  EastNorth = 5,
};

struct PathCell {
  int32_t column = 0;
  int32_t row = 0;
  PathPiece piece = PathPiece::Horizontal;

  friend bool operator==(const PathCell&, const PathCell&) = default;
};
