// PagerScreen: the children, the ring of pages and the button actions.
#include "screens/PagerScreen.h"

#include "app/ScreenManager.h"
#include "app/Sound.h"
#include "ui/Button.h"
#include "ui/FadeImage.h"
#include "ui/SlideImage.h"

namespace {

constexpr int kButtonSound = 1;
constexpr int kButtonMask = 702;  // shared by the three buttons

// The three pages share one geometry and one mask: they come down over the
// top edge to rest at (39, 3) and lift back out.
SlideImage* makePage(int picture) {
  return new SlideImage(toFixed(39), toFixed(-139), toFixed(39), toFixed(-139), toFixed(39), toFixed(3), toFixed(173),
                        toFixed(139), 0, 50, picture, 709);
}

// A picture sliding in from `fromX` to rest at x, y and back, in pixels.
SlideImage* slide(int fromX, int x, int y, int width, int height, int picture, int mask) {
  return new SlideImage(toFixed(fromX), toFixed(y), toFixed(fromX), toFixed(y), toFixed(x), toFixed(y),
                        toFixed(width), toFixed(height), 0, 20, picture, mask);
}

// The three buttons come in from the right edge to x 207.
Button* button(int y, int lastFrame, int picture, ClickAction action, PressPredicate allowed) {
  return new Button(toFixed(240), toFixed(y), toFixed(240), toFixed(y), toFixed(207), toFixed(y), toFixed(31),
                    toFixed(31), 0, lastFrame, picture, kButtonMask, action, allowed);
}

// Nothing can be pressed while a page moves: the screen would refuse to
// leave while one enters, and a step would be lost half-way.
bool noPageMoving(Screen* screen) { return static_cast<PagerScreen*>(screen)->pagesAtRest(); }

void back(Screen*) {
  requestScreen(ScreenManager::kMainMenu);
  playSound(kButtonSound);
}

void previous(Screen* screen) {
  static_cast<PagerScreen*>(screen)->stepBack();
  playSound(kButtonSound);
}

void next(Screen* screen) {
  static_cast<PagerScreen*>(screen)->stepForward();
  playSound(kButtonSound);
}

}  // namespace

PagerScreen::PagerScreen() {
  pages_[0] = addChild(makePage(706), true);
  pages_[1] = addChild(makePage(707), false);
  pages_[2] = addChild(makePage(708), false);
  addChild(new FadeImage(0, 50, toFixed(0), toFixed(148), toFixed(210), toFixed(173), 701), true);
  addButton(button(9, 20, 710, back, noPageMoving), true);
  addChild(slide(240, 214, 105, 26, 215, 704, 705), true);  // right strip
  addChild(slide(-27, 0, 151, 27, 170, 712, 713), true);    // corner
  addButton(button(103, 30, 703, previous, noPageMoving), true);
  addButton(button(53, 30, 711, next, noPageMoving), true);
}

PagerScreen::~PagerScreen() = default;

void PagerScreen::start() {
  currentPage_ = 0;
  requestedPage_ = 0;
  Screen::start();
}

bool PagerScreen::atRest() const {
  if (!Screen::atRest()) return false;
  if (requestedPage_ == currentPage_) return true;
  for (const SlideImage* p : pages_) {
    if (p->state() != Hidden) return true;
  }
  return false;
}

void PagerScreen::stepShown() {
  Screen::stepShown();
  for (const SlideImage* p : pages_) {
    if (p->state() != Hidden) return;
  }
  if (requestedPage_ != currentPage_) {
    pages_[requestedPage_]->start();
    currentPage_ = requestedPage_;
  }
}

void PagerScreen::stepForward() {
  requestedPage_ = (currentPage_ + 1) % 3;
  pages_[currentPage_]->leave();
}

void PagerScreen::stepBack() {
  requestedPage_ = (currentPage_ + 2) % 3;
  pages_[currentPage_]->leave();
}

bool PagerScreen::pagesAtRest() const {
  for (const SlideImage* p : pages_) {
    const int32_t state = p->state();
    if (state != Shown && state != Hidden) return false;
  }
  return true;
}
