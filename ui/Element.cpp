// Element: the four-state life cycle shared by everything that animates.
#include "ui/Element.h"

void Element::finishLeaving() {
  if (state_ == Leaving) becomeHidden();
}

void Element::becomeHidden() {
  frame_ = 0;
  state_ = Hidden;
  hiddenPending_ = true;
}

void Element::finishEntering() {
  if (state_ == Entering) becomeShown();
}

void Element::becomeShown() {
  state_ = Shown;
  frame_ = 0;
  shownPending_ = true;
}

void Element::start() {
  if (state_ == Hidden) becomeEntering();
}

void Element::becomeEntering() {
  frame_ = 0;
  state_ = Entering;
}

void Element::leave() {
  if (state_ == Shown) becomeLeaving();
}

void Element::becomeLeaving() {
  state_ = Leaving;
  frame_ = 0;
}

void Element::update() {
  // The step is chosen by the state at the start of the call, even if a
  // notification changes it; a step that makes a transition resets frame
  // to 0, so the first step of the new state sees frame 1.
  switch (state_) {
    case Entering:
      stepEntering();
      break;
    case Shown:
      if (shownPending_) {
        onShown();
        shownPending_ = false;
      }
      stepShown();
      break;
    case Leaving:
      stepLeaving();
      break;
    case Hidden:
      if (hiddenPending_) {
        onHidden();
        hiddenPending_ = false;
      }
      stepHidden();
      break;
    default:
      break;
  }
  ++frame_;
}

bool Element::atRest() const {
  return (state_ == Shown || state_ == Hidden) && !shownPending_ && !hiddenPending_;
}

void Element::draw(Canvas&) {}
void Element::onPenDown(Fixed, Fixed) {}
void Element::onPenUp(Fixed, Fixed) {}
void Element::onPenMove(Fixed, Fixed) {}
void Element::stepEntering() { finishEntering(); }
void Element::stepLeaving() { finishLeaving(); }
void Element::stepShown() {}
void Element::stepHidden() {}
void Element::onShown() {}
void Element::onHidden() {}
Element::~Element() = default;
