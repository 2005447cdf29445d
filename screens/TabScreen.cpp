// TabScreen: the children, the tab and back actions, and the page switch.
#include "screens/TabScreen.h"

#include "ui/Button.h"
#include "ui/SlideImage.h"

namespace {

constexpr int kButtonSound = 1;

// A picture sliding in a straight line from `from` to its rest point and
// back, in pixels.
SlideImage* slide(Media media, int fromX, int fromY, int restX, int restY, int width, int height, int lastFrame, int picture,
                  int mask) {
  return new SlideImage(media, toFixed(fromX), toFixed(fromY), toFixed(fromX), toFixed(fromY), toFixed(restX),
                        toFixed(restY), toFixed(width), toFixed(height), 0, lastFrame, picture, mask);
}

// The three pages share one geometry and one mask: they rise from below
// the canvas to rest under the title and sink back out.
SlideImage* makePage(Media media, int picture) { return slide(media, 60, 320, 60, 22, 100, 299, 50, picture, 211); }

// The back button stays dead while a page moves: the screen would refuse to
// leave while one enters, and the request would be lost.
bool noPageMoving(Screen* screen) { return static_cast<TabScreen*>(screen)->pagesAtRest(); }

void back(Screen* screen) {
  screen->host().requestScreen(ScreenHost::kMainMenu);
  static_cast<TabScreen*>(screen)->context().playSound(kButtonSound);
}

template <int page>
void tab(Screen* screen) {
  static_cast<TabScreen*>(screen)->showPage(page);
  static_cast<TabScreen*>(screen)->context().playSound(kButtonSound);
}

// A button sliding in from the right edge of the canvas to rest at x, y.
Button* fromRight(Media media, int x, int y, int width, int height, int lastFrame, int picture, int mask, ClickAction action,
                  PressPredicate allowed) {
  return new Button(media, toFixed(240), toFixed(y), toFixed(240), toFixed(y), toFixed(x), toFixed(y), toFixed(width),
                    toFixed(height), 0, lastFrame, picture, mask, action, allowed);
}

}  // namespace

TabScreen::TabScreen(GameContext& context)
    : PagedScreen({makePage(context.media(), 210), makePage(context.media(), 208), makePage(context.media(), 209)}),
      context_(context) {
  const Media media = context.media();
  addChild(slide(media, -60, 1, 0, 1, 60, 320, 30, 218, -1), true);      // left strip
  addChild(slide(media, 240, 0, 160, 0, 80, 320, 30, 207, -1), true);    // right strip
  addChild(slide(media, 60, -55, 60, 0, 100, 55, 30, 214, 215), true);   // title
  addButton(fromRight(media, 207, 13, 31, 31, 20, 212, 213, back, noPageMoving), true);
  // The tabs stack on the right edge, tab 2 at the top.
  addButton(fromRight(media, 175, 226, 30, 85, 30, 201, 202, tab<0>, nullptr), true);
  addButton(fromRight(media, 175, 121, 30, 104, 30, 203, 204, tab<1>, nullptr), true);
  addButton(fromRight(media, 175, 27, 30, 93, 30, 205, 206, tab<2>, nullptr), true);
  addChild(slide(media, -27, 150, 0, 150, 27, 170, 20, 216, 217), true);  // corner
  addChild(page(0), true);
  addChild(page(1), false);
  addChild(page(2), false);
}

TabScreen::~TabScreen() = default;

void TabScreen::showPage(int32_t page) {
  if (state_ != Shown || page == currentPage() || page < 0 || page >= kPageCount) return;
  // A page still rising ignores this; the pressed tab is remembered but
  // only a later press of another tab moves on.
  requestPage(page);
}
