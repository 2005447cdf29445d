// PenArea: the fixed canvas rectangles the game's panels test the pen
// against, and offer the keys. The panels' hot spots are whole-pixel
// rectangles at their rest points, given with both edges included.
#pragma once

#include "media/Fixed.h"
#include "ui/FocusTarget.h"

// True when the pen at (penX, penY) lies in left..right, top..bottom, in
// whole pixels, edges included.
inline bool penInArea(Fixed penX, Fixed penY, int left, int right, int top, int bottom) {
  const int x = fixedToInt(penX);
  const int y = fixedToInt(penY);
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
