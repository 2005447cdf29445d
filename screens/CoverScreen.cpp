// CoverScreen: the cover page's children and its button's action.
#include "screens/CoverScreen.h"

#include "ui/Button.h"
#include "ui/FadeImage.h"
#include "ui/SlideImage.h"

namespace {

constexpr int kButtonSound = 1;

void openPager(Screen* screen) {
  screen->host().requestScreen(ScreenHost::kPager);
  static_cast<CoverScreen*>(screen)->context().playSound(kButtonSound);
}

// A picture that comes from `from`, rests at `rest` and goes back the way
// it came, in pixels.
SlideImage* slide(Media media, int fromX, int fromY, int restX, int restY, int width, int height, int firstFrame, int lastFrame,
                  int picture, int mask) {
  return new SlideImage(media, toFixed(fromX), toFixed(fromY), toFixed(fromX), toFixed(fromY), toFixed(restX),
                        toFixed(restY), toFixed(width), toFixed(height), firstFrame, lastFrame, picture, mask);
}

// One of the eight small pictures, without a mask (keyed).
SlideImage* small(Media media, int fromY, int x, int restY, int firstFrame, int picture) {
  return slide(media, x, fromY, x, restY, 22, 22, firstFrame, firstFrame + 50, picture, -1);
}

}  // namespace

CoverScreen::CoverScreen(GameContext& context) : context_(context) {
  const Media media = context.media();
  addChild(new FadeImage(media, 0, 50, toFixed(0), toFixed(0), toFixed(240), toFixed(320), 416), true);
  addChild(slide(media, -27, 151, 0, 151, 27, 170, 0, 20, 414, 415), true);
  addChild(slide(media, 240, 105, 214, 105, 26, 215, 0, 20, 402, 403), true);
  // The narrow strip arrives last of all, so the page is Shown when it is.
  addChild(slide(media, -13, 89, 55, 89, 13, 142, 40, 90, 417, -1), true);
  // Four pairs, one from the bottom and one from the top edge, the pair at
  // x 164 first and the one at x 75 last.
  addChild(small(media, 320, 75, 196, 30, 413), true);
  addChild(small(media, -22, 75, 103, 30, 409), true);
  addChild(small(media, 320, 104, 208, 20, 411), true);
  addChild(small(media, -22, 104, 91, 20, 405), true);
  addChild(small(media, 320, 134, 196, 10, 401), true);
  addChild(small(media, -22, 135, 103, 10, 406), true);
  addChild(small(media, 320, 164, 172, 0, 412), true);
  addChild(small(media, -22, 164, 128, 0, 410), true);
  addButton(new Button(media, toFixed(240), toFixed(12), toFixed(240), toFixed(12), toFixed(208), toFixed(12), toFixed(31),
                       toFixed(31), 0, 50, 407, 408, openPager, nullptr),
            true);
}

CoverScreen::~CoverScreen() = default;

void CoverScreen::onKey(platform::Key key, bool down) {
  if (key != platform::Key::Escape) {
    Screen::onKey(key, down);
    return;
  }
  if (!down) return;
  setFocusShown(true);
  // Like the page's own button: only once the page stands.
  if (state() != Shown) return;
  host().requestScreen(ScreenHost::kMainMenu);
  context_.playSound(kButtonSound);
}
