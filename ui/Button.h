// Button: a SlideImage the player presses with the pen. Its picture holds
// two faces side by side (normal at source x 0, pressed at source x =
// width), its mask likewise. The owning Screen routes the pen to it; the
// click fires on release, only over the button, and only if the press
// began on it.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/FocusTarget.h"
#include "ui/SlideImage.h"

class Screen;

// Run when a click completes, with the owning screen.
using ClickAction = void (*)(Screen* screen);
// Asked at pen down whether the button may be pressed now.
using PressPredicate = bool (*)(Screen* screen);

class Button : public SlideImage {
 public:
  // The SlideImage arguments (the media first), then the click action (null: onClick runs
  // instead) and the press predicate (null: a press is always allowed).
  Button(const Media& media, Fixed startX, Fixed startY, Fixed endX, Fixed endY, Fixed restX, Fixed restY, Fixed width, Fixed height,
         int32_t firstFrame, int32_t lastFrame, int32_t pictureId, int32_t maskId, ClickAction clickAction,
         PressPredicate pressAllowed);
  ~Button() override;

  void draw(Canvas& canvas) override;  // the pressed face while pressed
  // The hooks, with the owning screen and the pen at (penX, penY).
  virtual void onDrag(Screen* screen, Fixed penX, Fixed penY);
  virtual void onPress(Screen* screen, Fixed penX, Fixed penY);
  virtual void onClick(Screen* screen, Fixed penX, Fixed penY);

  // Whether the pen at (penX, penY) lies on the button where it stands now.
  // A button with a mask leaves a dead band of 9 pixels at its right and top
  // edges.
  bool containsPen(Fixed penX, Fixed penY) const;
  void tryPress(Screen* screen, Fixed penX, Fixed penY);  // pen down
  void tryClick(Screen* screen, Fixed penX, Fixed penY);  // pen up
  void tryDrag(Screen* screen, Fixed penX, Fixed penY);   // pen move
  // The places of the button the keys can reach, added to `out`: here the
  // whole button, tapped in the middle of the area the pen can use.
  virtual void focusTargets(std::vector<FocusTarget>& out) const;

  // The owning screen lets go of the button after every pen up.
  void clearPressed() { pressed_ = false; }

  bool pressed() const { return pressed_; }
  ClickAction clickAction() const { return clickAction_; }
  PressPredicate pressAllowed() const { return pressAllowed_; }

 protected:
  bool pressed_ = false;                   // a press began here and the pen is still down
  ClickAction clickAction_ = nullptr;      // may be null
  PressPredicate pressAllowed_ = nullptr;  // may be null
};
