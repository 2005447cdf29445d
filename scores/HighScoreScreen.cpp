// HighScoreScreen: see HighScoreScreen.h.
#include "scores/HighScoreScreen.h"

#include <limits>
#include <optional>

#include "platform/Platform.h"
#include "scores/ExchangeBanner.h"
#include "scores/ExchangeButton.h"
#include "scores/ExchangeWorker.h"
#include "scores/OnlineExchange.h"
#include "scores/ScoreServer.h"
#include "scores/ScoreTable.h"
#include "scores/ScoresCloseButton.h"
#include "scores/ScrollDownButton.h"
#include "scores/ScrollUpButton.h"
#include "ui/SlideImage.h"

namespace {

SlideImage* slide(Media media, int startX, int startY, int restX, int restY, int width, int height, int lastFrame, int picture,
                  int mask) {
  // Every picture of this screen leaves the way it came.
  return new SlideImage(media, toFixed(startX), toFixed(startY), toFixed(startX), toFixed(startY), toFixed(restX),
                        toFixed(restY), toFixed(width), toFixed(height), 0, lastFrame, picture, mask);
}

}  // namespace

HighScoreScreen::HighScoreScreen(GameContext& context) : context_(context) {
  const Media media = context.media();
  scrollUpButton_ = new ScrollUpButton(context, 0, 30);
  scrollDownButton_ = new ScrollDownButton(context, 0, 30);
  closeButton_ = new ScoresCloseButton(context, 0, 30);
  exchangeButton_ = new ExchangeButton(context, 0, 30);
  table_ = std::make_unique<ScoreTable>(context);
  addChild(slide(media, 36, 320, 36, 21, 169, 279, 50, 906, 907), true);   // the table panel, from below
  addChild(slide(media, -27, 151, 0, 151, 27, 170, 20, 914, 915), true);   // left strip
  addChild(slide(media, 240, 105, 214, 105, 26, 215, 20, 903, 904), true); // right strip
  addButton(scrollUpButton_, true);
  addButton(scrollDownButton_, true);
  addButton(exchangeButton_, true);
  addButton(closeButton_, true);
  // In from the left edge, out to the right one.
  exchangeBanner_ = std::make_unique<ExchangeBanner>(media);
  exchange_ = std::make_unique<ExchangeWorker>();
}

HighScoreScreen::~HighScoreScreen() {
  // An exchange still on its way is given up first (its thread ends at
  // once); the entries it was sending stay unsent in the file.
  exchange_.reset();
  table_.reset();
  exchangeBanner_.reset();
}

void HighScoreScreen::update() {
  Screen::update();
  table_->scrollStep();
  if (state() == Leaving || state() == Hidden) endVisit();
  exchangeBanner_->update();
  stepExchange();
}

void HighScoreScreen::stepExchange() {
  if (exchangeBanner_->waiting() && !exchangeStarted_) {
    // The platform is the HTTP client; without it nothing can be shared.
    platform::Platform* platform = context_.media().platform;
    if (platform == nullptr) {
      exchangeBanner_->showResult(false);
      return;
    }
    // Nobody named a server: nothing is asked, and the banner says why.
    if (scoreServer().empty()) {
      exchangeBanner_->showNoServer();
      return;
    }
    // A cancelled exchange of an earlier visit may still be ending: then
    // the start waits for a later frame.
    exchangeStarted_ = exchange_->start(*platform, OnlineExchange(scoreServerBaseUrl()).plan(*table_));
  }
  if (!exchangeStarted_) return;
  platform::Platform* platform = context_.media().platform;
  std::optional<OnlineExchange::Result> result = exchange_->poll(platform != nullptr && platform->virtualClock());
  if (!result) return;
  exchangeStarted_ = false;
  if (OnlineExchange::apply(*result, *table_)) table_->saveIfPending();
  exchangeBanner_->showResult(result->outcome == OnlineExchange::Outcome::Shared);
}

void HighScoreScreen::endVisit() {
  if (exchangeStarted_) {
    // An exchange that has just ended still counts; one still waiting for
    // the server is given up, and its entries go at the next share.
    std::optional<OnlineExchange::Result> result = exchange_->poll(false);
    if (result) {
      if (OnlineExchange::apply(*result, *table_)) table_->saveIfPending();
    } else {
      exchange_->cancel();
    }
    exchangeStarted_ = false;
  }
  // A banner at rest leaves with the screen; one still coming in, or any
  // left when the screen is gone, is taken away, so the next visit starts
  // without it and shares only when the player asks.
  if (exchangeBanner_->state() == Shown && state() == Leaving) {
    exchangeBanner_->leave();
  } else if (exchangeBanner_->state() == Entering || state() == Hidden) {
    exchangeBanner_->reset();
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

Button* HighScoreScreen::backButton() const { return closeButton_; }

ScoreEntry* HighScoreScreen::insertScore(const char16_t* name, uint32_t score, std::span<const uint8_t> replay) {
  ScoreEntry* entry = table_->insert(name, score);
  if (!entry) return nullptr;
  if (!replay.empty()) table_->attachReplay(entry, replay);
  table_->setLastName(name);
  table_->save();
  return entry;
}

bool HighScoreScreen::renameScore(ScoreEntry* entry, const char16_t* name) {
  if (!table_->rename(entry, name)) return false;
  table_->setLastName(name);
  table_->saveIfPending();
  return true;
}
