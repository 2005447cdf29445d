// FocusTarget: one place on a screen the keys can reach — a button, a key
// of the keypad, a choice of a panel, a cell of the board. The focus ring is
// drawn around it and Enter puts the pen down on its tap point, so a key
// does exactly what the pen does there.
#pragma once

struct FocusTarget {
  const void* owner = nullptr;  // the element the place belongs to
  int index = 0;                // which of the owner's places
  int layer = 0;                // only the places of the highest layer present can be reached
  int x = 0;                    // the ring's rectangle, canvas pixels
  int y = 0;
  int width = 0;
  int height = 0;
  int tapX = 0;                 // where the pen goes for this place
  int tapY = 0;

  int centreX() const { return x + width / 2; }
  int centreY() const { return y + height / 2; }
};
