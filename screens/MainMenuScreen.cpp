// MainMenuScreen: the menu's children, their click actions and the
// difficulty choice.
#include "screens/MainMenuScreen.h"

#include "ui/Button.h"
#include "ui/LinearSlideImage.h"

namespace {

constexpr int kButtonSound = 1;

GameContext& contextOf(Screen* screen) { return static_cast<MainMenuScreen*>(screen)->context(); }

// Every menu button plays the button sound after its work; a screen change
// is asked for first.
void goTo(Screen* screen, int index) {
  screen->host().requestScreen(index);
  contextOf(screen).playSound(kButtonSound);
}

// A difficulty sets the round's board size and starts the round. If its
// neighbours are still rising the menu refuses to leave and the request is
// lost: the player clicks again.
template <int difficulty>
void chooseDifficulty(Screen* screen) {
  contextOf(screen).settings().difficulty = difficulty;
  goTo(screen, ScreenHost::kGame);
}

void openChoice(Screen* screen) {
  MainMenuScreen::toggleDifficultyChoice(screen);
  contextOf(screen).playSound(kButtonSound);
}

void openCover(Screen* screen) { goTo(screen, ScreenHost::kCover); }
void openTabs(Screen* screen) { goTo(screen, ScreenHost::kTabs); }
void openHighScores(Screen* screen) { goTo(screen, ScreenHost::kHighScores); }
void quit(Screen* screen) { goTo(screen, ScreenHost::kQuit); }

// A button whose three points share one x or one y, given in pixels: it
// comes from `from`, rests at `rest` and goes back to `from`.
Button* menuButton(Media media, int fromX, int fromY, int restX, int restY, int width, int height, int firstFrame,
                   int lastFrame, int picture, int mask, ClickAction action) {
  return new Button(media, toFixed(fromX), toFixed(fromY), toFixed(fromX), toFixed(fromY), toFixed(restX),
                    toFixed(restY), toFixed(width), toFixed(height), firstFrame, lastFrame, picture, mask, action,
                    nullptr);
}

LinearSlideImage* strip(Media media, int fromX, int fromY, int restX, int restY, int width, int height, int picture, int mask) {
  return new LinearSlideImage(media, toFixed(fromX), toFixed(fromY), toFixed(fromX), toFixed(fromY), toFixed(restX),
                              toFixed(restY), toFixed(width), toFixed(height), 0, 20, picture, mask);
}

}  // namespace

MainMenuScreen::MainMenuScreen(GameContext& context) : context_(context) {
  const Media media = context.media();
  // The difficulties rise from below the canvas, staggered, and wait there
  // (out of the pen's reach) until the choice opens.
  difficultyButtons_[0] = addButton(menuButton(media, 60, 320, 60, 120, 30, 87, 0, 50, 511, 502, chooseDifficulty<0>), false);
  difficultyButtons_[1] = addButton(menuButton(media, 92, 320, 92, 129, 30, 87, 10, 60, 513, 502, chooseDifficulty<1>), false);
  difficultyButtons_[2] =
      addButton(menuButton(media, 122, 320, 122, 145, 30, 87, 20, 70, 515, 502, chooseDifficulty<2>), false);
  // The four menu buttons come down from the top edge one after the other.
  choiceButton_ = addButton(menuButton(media, 60, -87, 60, 14, 30, 87, 0, 40, 501, 502, openChoice), true);
  addButton(menuButton(media, 100, -99, 100, 14, 30, 99, 10, 50, 505, 506, openCover), true);
  addButton(menuButton(media, 140, -118, 140, 14, 30, 118, 20, 60, 507, 508, openTabs), true);
  addButton(menuButton(media, 180, -141, 180, 14, 30, 141, 30, 70, 503, 504, openHighScores), true);
  addButton(menuButton(media, 240, 12, 208, 12, 29, 31, 0, 20, 509, 510, quit), true);
  addChild(strip(media, -27, 151, 0, 151, 27, 170, 517, 518), true);
  addChild(strip(media, 240, 105, 214, 105, 26, 215, 519, 520), true);
}

MainMenuScreen::~MainMenuScreen() = default;

void MainMenuScreen::onKey(platform::Key key, bool down) {
  if (key != platform::Key::Escape) {
    Screen::onKey(key, down);
    return;
  }
  if (!down) return;
  setFocusShown(true);
  for (const Button* button : difficultyButtons_) {
    if (button->state() != Shown) return;
  }
  tapButton(choiceButton_);
}

void MainMenuScreen::toggleDifficultyChoice(Screen* screen) {
  auto* menu = static_cast<MainMenuScreen*>(screen);
  if (!menu) return;
  auto all = [menu](int32_t state) {
    for (const Button* button : menu->difficultyButtons_) {
      if (button->state() != state) return false;
    }
    return true;
  };
  // Two tests one after the other: a shown choice is Leaving by the second,
  // so one click never closes and reopens it.
  if (all(Shown)) {
    for (Button* button : menu->difficultyButtons_) button->leave();
  }
  if (all(Hidden)) {
    for (Button* button : menu->difficultyButtons_) button->start();
  }
}
