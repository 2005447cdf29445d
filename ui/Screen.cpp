// Screen: a container element that drives its children and routes the pen.
#include "ui/Screen.h"

#include <cstddef>

#include "ui/Button.h"

namespace {

using Children = std::vector<std::unique_ptr<Element>>;

bool anyIn(const Children& children, int32_t state) {
  for (const auto& child : children) {
    if (child->state() == state) return true;
  }
  return false;
}

bool allIn(const Children& children, int32_t state) {
  for (const auto& child : children) {
    if (child->state() != state) return false;
  }
  return true;
}

// By index: a child's update may not add children, but this stays safe if
// it ever does.
void updateAll(const Children& children) {
  for (std::size_t i = 0; i < children.size(); ++i) children[i]->update();
}

}  // namespace

Screen::~Screen() {
  for (auto& child : mainChildren_) child.reset();
  for (auto& child : laterChildren_) child.reset();
}

void Screen::appendChild(Element* element, bool withScreen) {
  if (!element) return;
  (withScreen ? mainChildren_ : laterChildren_).emplace_back(element);
}

void Screen::appendButton(Button* button, bool withScreen) {
  if (!button) return;
  buttons_.push_back(button);
  appendChild(button, withScreen);
}

void Screen::start() {
  Element::start();
  // The children are told whatever the screen's own state was.
  for (auto& child : mainChildren_) child->start();
}

void Screen::leave() {
  // A child still entering cannot leave, so neither does the screen: the
  // request is simply lost.
  if (anyIn(laterChildren_, Entering) || anyIn(mainChildren_, Entering)) return;
  // Nor can a screen that is itself still entering. In the frame in which
  // its last child has arrived but the screen has not yet seen it, sending
  // the children away would leave the screen entering for ever, waiting
  // for children that never come back.
  if (state_ == Entering) return;
  Element::leave();
  for (auto& child : mainChildren_) child->leave();
  for (auto& child : laterChildren_) child->leave();
}

void Screen::update() {
  Element::update();
  updateAll(mainChildren_);
  updateAll(laterChildren_);
}

void Screen::stepEntering() {
  updateAll(mainChildren_);
  if (allIn(mainChildren_, Shown)) finishEntering();
}

void Screen::stepShown() {
  updateAll(mainChildren_);
  updateAll(laterChildren_);
}

void Screen::stepLeaving() {
  updateAll(mainChildren_);
  updateAll(laterChildren_);
  if (allIn(mainChildren_, Hidden) && allIn(laterChildren_, Hidden)) finishLeaving();
}

void Screen::draw(Canvas& canvas) {
  for (auto& child : mainChildren_) {
    if (child->state() != Hidden) child->draw(canvas);
  }
  for (auto& child : laterChildren_) {
    if (child->state() != Hidden) child->draw(canvas);
  }
}

bool Screen::atRest() const {
  if (!Element::atRest()) return false;
  for (const Children* list : {&mainChildren_, &laterChildren_}) {
    for (const auto& child : *list) {
      if (!child->atRest()) return false;
    }
  }
  return true;
}

bool Screen::isBusy() const {
  for (const Children* list : {&mainChildren_, &laterChildren_}) {
    if (anyIn(*list, Entering) || anyIn(*list, Leaving)) return true;
  }
  return false;
}

// The pen reaches every button, whatever the screen's state, and every
// button under it, not just the first.
void Screen::onPenDown() {
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->tryPress(this);
}

void Screen::onPenUp() {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->tryClick(this);
    buttons_[i]->clearPressed();
  }
}

void Screen::onPenMove() {
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->tryDrag(this);
}
