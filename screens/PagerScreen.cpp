// PagerScreen: the children, the ring of pages and the button actions.
#include "screens/PagerScreen.h"

#include "ui/Button.h"
#include "ui/FadeImage.h"
#include "ui/SlideImage.h"

namespace {

constexpr int kButtonSound = 1;
constexpr int kButtonMask = 702;  // shared by the three buttons

// The three pages share one geometry and one mask: they come down over the
// top edge to rest at (39, 3) and lift back out.
SlideImage* makePage(Media media, int picture) {
  return new SlideImage(media, toFixed(39), toFixed(-139), toFixed(39), toFixed(-139), toFixed(39), toFixed(3), toFixed(173),
                        toFixed(139), 0, 50, picture, 709);
}

// A picture sliding in from `fromX` to rest at x, y and back, in pixels.
SlideImage* slide(Media media, int fromX, int x, int y, int width, int height, int picture, int mask) {
  return new SlideImage(media, toFixed(fromX), toFixed(y), toFixed(fromX), toFixed(y), toFixed(x), toFixed(y),
                        toFixed(width), toFixed(height), 0, 20, picture, mask);
}

// The three buttons come in from the right edge to x 207.
Button* button(Media media, int y, int lastFrame, int picture, ClickAction action, PressPredicate allowed) {
  return new Button(media, toFixed(240), toFixed(y), toFixed(240), toFixed(y), toFixed(207), toFixed(y), toFixed(31),
                    toFixed(31), 0, lastFrame, picture, kButtonMask, action, allowed);
}

// Nothing can be pressed while a page moves: the screen would refuse to
// leave while one enters, and a step would be lost half-way.
bool noPageMoving(Screen* screen) { return static_cast<PagerScreen*>(screen)->pagesAtRest(); }

void back(Screen* screen) {
  screen->host().requestScreen(ScreenHost::kMainMenu);
  static_cast<PagerScreen*>(screen)->context().playSound(kButtonSound);
}

void previous(Screen* screen) {
  static_cast<PagerScreen*>(screen)->stepBack();
  static_cast<PagerScreen*>(screen)->context().playSound(kButtonSound);
}

void next(Screen* screen) {
  static_cast<PagerScreen*>(screen)->stepForward();
  static_cast<PagerScreen*>(screen)->context().playSound(kButtonSound);
}

}  // namespace

PagerScreen::PagerScreen(GameContext& context)
    : PagedScreen({makePage(context.media(), 706), makePage(context.media(), 707), makePage(context.media(), 708)}),
      context_(context) {
  const Media media = context.media();
  addChild(page(0), true);
  addChild(page(1), false);
  addChild(page(2), false);
  addChild(new FadeImage(media, 0, 50, toFixed(0), toFixed(148), toFixed(210), toFixed(173), 701), true);
  addButton(button(media, 9, 20, 710, back, noPageMoving), true);
  addChild(slide(media, 240, 214, 105, 26, 215, 704, 705), true);  // right strip
  addChild(slide(media, -27, 0, 151, 27, 170, 712, 713), true);    // corner
  addButton(button(media, 103, 30, 703, previous, noPageMoving), true);
  addButton(button(media, 53, 30, 711, next, noPageMoving), true);
}

PagerScreen::~PagerScreen() = default;

void PagerScreen::stepForward() { requestPage((currentPage() + 1) % kPageCount); }

void PagerScreen::stepBack() { requestPage((currentPage() + 2) % kPageCount); }
