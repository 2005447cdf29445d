// KeyFocus: where the keys stand on a screen. It remembers the place last
// moved to (by owner and index, so it survives the screen rebuilding its
// list of places every frame), walks to the nearest place in an arrow's
// direction, holds the pen point of a press until its key comes up, and
// draws the focus ring. Only places of the highest layer present count: a
// panel over the board takes the keys until it goes.
#pragma once

#include <vector>

#include "ui/FocusTarget.h"

class Canvas;

class KeyFocus {
 public:
  enum class Direction { Up, Down, Left, Right };  // on the canvas

  // The place the focus stands on: the one last moved to while it can be
  // reached, else the first reachable place in the list; null when there
  // is none.
  const FocusTarget* resolve(const std::vector<FocusTarget>& targets) const;
  // Steps to the reachable place nearest in `direction`: the smallest
  // distance along the direction plus twice the distance across it, between
  // centres, among the places whose centre lies past the focused place's
  // edge that way (past its centre when none does). Stays when nothing lies
  // that way. True when it stepped.
  bool move(const std::vector<FocusTarget>& targets, Direction direction);
  // Stands on `target` from now on.
  void moveTo(const FocusTarget& target);

  // The ring is drawn only once the player has used a key, so a game
  // played with the pen alone looks as it always has.
  bool shown() const { return shown_; }
  void setShown(bool shown) { shown_ = shown; }

  // A press made with a key waits here for its release.
  void hold(int x, int y);
  bool holding() const { return holding_; }
  int heldX() const { return heldX_; }
  int heldY() const { return heldY_; }
  void letGo() { holding_ = false; }

  // A yellow frame two pixels wide with a dark line inside, clear on light
  // and dark pictures alike.
  static void drawRing(Canvas& canvas, const FocusTarget& target);

 private:
  const void* owner_ = nullptr;  // the place last moved to
  int index_ = 0;
  bool shown_ = false;           // the ring is visible
  bool holding_ = false;         // a key press waits for its release
  int heldX_ = 0;                // where that press put the pen
  int heldY_ = 0;
};
