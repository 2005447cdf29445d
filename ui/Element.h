// Element: anything drawn on the screen that animates — every screen, every
// sliding picture and button, the board and the in-game panels. It enters,
// is shown, leaves and is hidden, and counts the updates it has spent in its
// current state; animations are functions of that count, so all motion
// advances by frames, not by time. Derived classes fill in the states
// through the virtual operations; the base fixes the transitions and the
// order in which the hooks run.
#pragma once

#include <cstdint>

#include "media/Fixed.h"

class Canvas;

class Element {
 public:
  // The four states; other parts of the game compare with these values.
  enum State : int32_t { Entering = 0, Shown = 1, Leaving = 2, Hidden = 3 };

  // Hidden, frame 0, nothing pending: a new element never runs onHidden
  // before it has entered and left once.
  Element() = default;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  // The virtual operations, in their fixed order. The finish/become
  // operations are never replaced; the become ones set the state
  // unconditionally and may be called to force a state.
  virtual void finishLeaving();   // Leaving -> becomeHidden
  virtual void becomeHidden();
  virtual void finishEntering();  // Entering -> becomeShown
  virtual void becomeShown();
  virtual void start();           // Hidden -> becomeEntering
  virtual void becomeEntering();
  virtual void leave();           // Shown -> becomeLeaving
  virtual void becomeLeaving();
  virtual void update();          // one frame: the state's step, then frame + 1
  virtual void draw(Canvas& canvas);
  // The pen at canvas position (x, y), whole pixels as Fixed.
  virtual void onPenDown(Fixed x, Fixed y);
  virtual void onPenUp(Fixed x, Fixed y);
  virtual void onPenMove(Fixed x, Fixed y);
  virtual void stepEntering();    // base: finishEntering (Shown after one update)
  virtual void stepLeaving();     // base: finishLeaving (Hidden after one update)
  virtual void stepShown();
  virtual void stepHidden();
  virtual void onShown();         // once, in the first update after becoming Shown
  virtual void onHidden();        // once, in the first update after becoming Hidden
  // True when the next update would change nothing that is drawn or
  // heard, nor anything a later update reads, however many such updates
  // come: the frame loop may then sleep until the next event. Base: Shown
  // or Hidden with no notification pending; an element whose shown or
  // hidden step moves something says so itself.
  virtual bool atRest() const;
  virtual ~Element();

  int32_t frame() const { return frame_; }
  int32_t state() const { return state_; }
  bool shownPending() const { return shownPending_; }
  bool hiddenPending() const { return hiddenPending_; }

 protected:
  int32_t frame_ = 0;           // updates completed since the current state began
  int32_t state_ = Hidden;
  bool shownPending_ = false;   // onShown still to run
  bool hiddenPending_ = false;  // onHidden still to run
};
