// NameEntryScreen: see NameEntryScreen.h.
#include "screens/NameEntryScreen.h"

#include <algorithm>

#include "screens/KeyPad.h"
#include "screens/NameDisplay.h"
#include "ui/Button.h"
#include "ui/SlideImage.h"

namespace {

void closeAction(Screen* screen) {
  screen->host().requestScreen(ScreenHost::kHighScores);
  static_cast<NameEntryScreen*>(screen)->context().playSound(1);
}

}  // namespace

NameEntryScreen::NameEntryScreen(GameContext& context) : context_(context) {
  const Media media = context.media();
  addChild(new SlideImage(media, toFixed(-27), toFixed(151), toFixed(-27), toFixed(151), toFixed(0), toFixed(151), toFixed(27),
                          toFixed(170), 0, 20, 611, 612),
           true);
  addChild(new SlideImage(media, toFixed(240), toFixed(105), toFixed(240), toFixed(105), toFixed(214), toFixed(105),
                          toFixed(26), toFixed(215), 0, 20, 605, 606),
           true);
  closeButton_ = addButton(new Button(media, toFixed(240), toFixed(12), toFixed(240), toFixed(12), toFixed(208), toFixed(12),
                                      toFixed(29), toFixed(31), 0, 20, 607, 608, closeAction, nullptr),
                           true);
  nameDisplay_ = addChild(new NameDisplay(media, 0, 50), true);
  keyPad_ = addButton(new KeyPad(context, *this, 0, 50), true);
}

NameEntryScreen::~NameEntryScreen() = default;

void NameEntryScreen::start() {
  if (state() == Hidden) {
    roundStored_ = false;
    nameDisplay_->setName(host().lastPlayerName());
  }
  Screen::start();
}

void NameEntryScreen::collectFocusTargets(std::vector<FocusTarget>& out) {
  addButtonTargets(keyPad_, out);
  addButtonTargets(closeButton_, out);
}

void NameEntryScreen::onKey(platform::Key key, bool down) {
  using platform::Key;
  int32_t column = -1;
  int32_t row = -1;
  if (const char letter = platform::keyLetter(key)) {
    // "A" + 10 column + (9 - row), as the keypad is laid out.
    column = (letter - 'A') / 10;
    row = 9 - (letter - 'A') % 10;
  } else if (key == Key::Underscore) {
    column = 2, row = 3;
  } else if (key == Key::Period) {
    column = 2, row = 2;
  } else if (key == Key::Backspace) {
    column = 2, row = 1;
  } else {
    Screen::onKey(key, down);
    return;
  }
  // Typed only while the keypad stands, as it can be tapped.
  if (down && keyPad_->state() == Shown) tapAt(KeyPad::keyCentreX(column), KeyPad::keyCentreY(row));
}

void NameEntryScreen::appendKey(int32_t column, int32_t row) { nameDisplay_->appendKey(column, row); }

void NameEntryScreen::deleteLastKey() { nameDisplay_->deleteLastKey(); }

void NameEntryScreen::commitName() {
  // A second OK (tapped quickly, while the screen leaves, or again after
  // one whose change of screen was refused while the screen entered) only
  // asks for the high scores again: a duplicate would push a real entry
  // off the table.
  if (host().roundScoreEntered()) {
    // The score went into the table as the round ended; it only takes the
    // name now. An emptied field keeps the name it was entered under.
    if (nameDisplay_->keyCount() > 0) host().nameRoundScore(nameDisplay_->buildNameText());
  } else if (nameDisplay_->keyCount() > 0 && !roundStored_) {
    // The table takes the pair only while the score still beats its last
    // entry; the name is offered next time.
    host().addHighScore(nameDisplay_->buildNameText(), static_cast<uint32_t>(std::max(0, host().currentScore())));
    roundStored_ = true;
  }
  host().requestScreen(ScreenHost::kHighScores);
}
