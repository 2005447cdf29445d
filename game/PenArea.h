// PenArea: the fixed canvas rectangles the game's panels test the pen
// against. The panels' hot spots are whole-pixel rectangles at their rest
// points, given with both edges included.
#pragma once

#include "app/Globals.h"
#include "media/Fixed.h"

// The pen's whole-pixel position.
inline int penPixelX() { return fixedToInt(gPenX); }
inline int penPixelY() { return fixedToInt(gPenY); }

// True when the pen lies in left..right, top..bottom, edges included.
inline bool penInArea(int left, int right, int top, int bottom) {
  const int x = penPixelX();
  const int y = penPixelY();
  return left <= x && x <= right && top <= y && y <= bottom;
}
