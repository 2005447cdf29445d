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

// The host of a screen that has none.
class NoHost : public ScreenHost {
 public:
  void requestScreen(int) override {}
  void saveRound() override {}
  int currentScore() const override { return 0; }
  int lowestHighScore() const override { return 0; }
  void addHighScore(const char16_t*, uint32_t) override {}
  bool enterRoundScore(uint32_t) override { return false; }
  bool nameRoundScore(const char16_t*) override { return false; }
  bool roundScoreEntered() const override { return false; }
  std::u16string lastPlayerName() const override { return {}; }
};

}  // namespace

ScreenHost& Screen::host() const {
  static NoHost nobody;
  return host_ ? *host_ : nobody;
}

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
  focus_.letGo();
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
  FocusTarget target;
  if (focus_.shown() && focusedTarget(target)) KeyFocus::drawRing(canvas, target);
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
void Screen::onPenDown(Fixed x, Fixed y) {
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->tryPress(this, x, y);
}

void Screen::onPenUp(Fixed x, Fixed y) {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->tryClick(this, x, y);
    buttons_[i]->clearPressed();
  }
}

void Screen::onPenMove(Fixed x, Fixed y) {
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->tryDrag(this, x, y);
}

// ---------------------------------------------------------------------------
// Keys

void Screen::collectFocusTargets(std::vector<FocusTarget>& out) {
  for (Button* button : buttons_) addButtonTargets(button, out);
}

void Screen::addButtonTargets(Button* button, std::vector<FocusTarget>& out) {
  if (!button || button->state() != Shown) return;
  if (button->pressAllowed() && !button->pressAllowed()(this)) return;
  button->focusTargets(out);
}

bool Screen::focusedTarget(FocusTarget& target) {
  std::vector<FocusTarget> targets;
  collectFocusTargets(targets);
  const FocusTarget* at = focus_.resolve(targets);
  if (!at) return false;
  target = *at;
  return true;
}

// The player's pen stays where it was: only this call sees the pen here.
void Screen::pressAt(int x, int y) { onPenDown(toFixed(x), toFixed(y)); }

void Screen::liftAt(int x, int y) { onPenUp(toFixed(x), toFixed(y)); }

void Screen::tapAt(int x, int y) {
  pressAt(x, y);
  liftAt(x, y);
}

void Screen::tapButton(Button* button) {
  if (!button) return;
  std::vector<FocusTarget> places;
  button->Button::focusTargets(places);
  if (!places.empty()) tapAt(places.front().tapX, places.front().tapY);
}

void Screen::pressFocus(bool down) {
  if (!down) {
    // Lifted where it was pressed, even if the focus has moved since: a
    // pen dragged off a button and lifted there would not click it either.
    if (!focus_.holding()) return;
    focus_.letGo();
    liftAt(focus_.heldX(), focus_.heldY());
    return;
  }
  FocusTarget target;
  if (focus_.holding() || !focusedTarget(target)) return;
  focus_.moveTo(target);
  focus_.hold(target.tapX, target.tapY);
  pressAt(target.tapX, target.tapY);
}

void Screen::onKey(platform::Key key, bool down) {
  using platform::Key;
  const bool wasShown = focus_.shown();
  if (down) focus_.setShown(true);
  switch (key) {
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right: {
      // The first key only shows where the focus stands.
      if (!down || !wasShown) return;
      std::vector<FocusTarget> targets;
      collectFocusTargets(targets);
      const KeyFocus::Direction direction = key == Key::Up     ? KeyFocus::Direction::Up
                                            : key == Key::Down ? KeyFocus::Direction::Down
                                            : key == Key::Left ? KeyFocus::Direction::Left
                                                               : KeyFocus::Direction::Right;
      focus_.move(targets, direction);
      return;
    }
    case Key::Enter:
    case Key::Pause:
      pressFocus(down);
      return;
    case Key::Escape:
      if (down) tapButton(backButton());
      return;
    default:
      return;
  }
}
