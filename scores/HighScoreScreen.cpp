// HighScoreScreen: see HighScoreScreen.h.
#include "scores/HighScoreScreen.h"

#include <limits>

#include "scores/ExchangeButton.h"
#include "scores/ScoreTable.h"
#include "scores/ScoresCloseButton.h"
#include "scores/ScrollDownButton.h"
#include "scores/ScrollUpButton.h"
#include "ui/SlideImage.h"

namespace {

SlideImage* slide(int startX, int startY, int restX, int restY, int width, int height, int lastFrame, int picture,
                  int mask) {
  // Every picture of this screen leaves the way it came.
  return new SlideImage(toFixed(startX), toFixed(startY), toFixed(startX), toFixed(startY), toFixed(restX),
                        toFixed(restY), toFixed(width), toFixed(height), 0, lastFrame, picture, mask);
}

}  // namespace

HighScoreScreen::HighScoreScreen() {
  scrollUpButton_ = new ScrollUpButton(0, 30);
  scrollDownButton_ = new ScrollDownButton(0, 30);
  closeButton_ = new ScoresCloseButton(0, 30);
  exchangeButton_ = new ExchangeButton(0, 30);
  table_ = std::make_unique<ScoreTable>();
  addChild(slide(36, 320, 36, 21, 169, 279, 50, 906, 907), true);   // the table panel, from below
  addChild(slide(-27, 151, 0, 151, 27, 170, 20, 914, 915), true);   // left strip
  addChild(slide(240, 105, 214, 105, 26, 215, 20, 903, 904), true); // right strip
  addButton(scrollUpButton_, true);
  addButton(scrollDownButton_, true);
  addButton(exchangeButton_, true);
  addButton(closeButton_, true);
  // In from the left edge, out to the right one.
  exchangeBanner_ = std::make_unique<SlideImage>(toFixed(-39), toFixed(71), toFixed(240), toFixed(71), toFixed(136),
                                                 toFixed(71), toFixed(39), toFixed(170), 0, 20, 912, 913);
}

HighScoreScreen::~HighScoreScreen() {
  table_.reset();
  exchangeBanner_.reset();
}

void HighScoreScreen::update() {
  Screen::update();
  table_->scrollStep();
  exchangeBanner_->update();
  if (exchangeBanner_->state() == Shown) {
    // Blocks until the server has answered or failed; the last frame drawn,
    // with the banner at rest, stays on the display meanwhile.
    table_->exchangeOnline();
    exchangeBanner_->leave();
  }
}

bool HighScoreScreen::atRest() const {
  return Screen::atRest() && table_->scrollMode() == ScoreTable::ScrollStop && exchangeBanner_->state() == Hidden &&
         exchangeBanner_->atRest();
}

void HighScoreScreen::draw(Canvas& canvas) {
  Screen::draw(canvas);
  if (state() == Shown) table_->drawRows(canvas);
  exchangeBanner_->draw(canvas);
}

int HighScoreScreen::lowestScore() const {
  // A score beyond what an int holds (only a server could send one) is
  // beaten by no round.
  uint32_t lowest = table_->lowestScore();
  return lowest > static_cast<uint32_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                          : static_cast<int>(lowest);
}

void HighScoreScreen::insertScore(const char16_t* name, uint32_t score) { table_->insert(name, score); }
