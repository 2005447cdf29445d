// PenArea: the fixed canvas rectangles the game's panels test the pen
// against, and offer the keys. The panels' hot spots are whole-pixel
// rectangles at their rest points, given with both edges included.
#pragma once

#include "app/Globals.h"
#include "media/Fixed.h"
#include "ui/FocusTarget.h"

// The pen's whole-pixel position.
inline int penPixelX() { return fixedToInt(gPenX); }
inline int penPixelY() { return fixedToInt(gPenY); }

// True when the pen lies in left..right, top..bottom, edges included.
inline bool penInArea(int left, int right, int top, int bottom) {
  const int x = penPixelX();
  const int y = penPixelY();
  return left <= x && x <= right && top <= y && y <= bottom;
}

// The same rectangle as a place a panel over the board offers the keys
// (layer 1: while the panel stands, the keys reach nothing else), tapped in
// its middle.
inline FocusTarget panelPlace(const void* owner, int index, int left, int right, int top, int bottom) {
  FocusTarget target;
  target.owner = owner;
  target.index = index;
  target.layer = 1;
  target.x = left;
  target.y = top;
  target.width = right - left + 1;
  target.height = bottom - top + 1;
  target.tapX = (left + right) / 2;
  target.tapY = (top + bottom) / 2;
  return target;
}
