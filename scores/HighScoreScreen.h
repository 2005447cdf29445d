// HighScoreScreen: screen 4, the 100-entry high-score table as ten rows the
// player scrolls with two held-down buttons, a button that runs the online
// score exchange behind a banner, and the way back to the main menu. It owns
// the score table, which the rest of the program reaches through
// lowestHighScore and addHighScore. The exchange runs on a thread of its
// own while the frames go on; what it brings is applied between frames. The
// banner and the exchange belong to the visit: leaving the screen ends both.
#pragma once

#include <cstdint>
#include <span>
#include <memory>

#include "game/GameContext.h"
#include "ui/Screen.h"

class Canvas;
class ExchangeBanner;
class ExchangeButton;
class ExchangeWorker;
class ScoreTable;
struct ScoreEntry;
class ScoresCloseButton;
class ScrollDownButton;
class ScrollUpButton;

class HighScoreScreen : public Screen {
 public:
  // The buttons, the table (which reads ScoreList.sav), the panel and the
  // two strips, then the banner outside the screen's lists.
  explicit HighScoreScreen(GameContext& context);
  // The table first (it writes ScoreList.sav), then the banner, then the children.
  ~HighScoreScreen() override;

  // The Screen's update, one scroll step, the banner's update; the exchange
  // starts in the update in which the banner comes to rest, and its result
  // is applied in the first update after it has ended.
  void update() override;
  // Not while the table scrolls or the exchange banner shows.
  bool atRest() const override;
  // The children; the rows only while Shown; the banner always.
  void draw(Canvas& canvas) override;

  // The table's last score, for deciding whether a round made the table.
  int lowestScore() const;
  // A new score into the table, written to the disk at once; the record
  // that took it, or null when it did not make the table. Its name is the
  // one offered for the next score. The round's `replay`, when there is
  // one, is kept with the record.
  ScoreEntry* insertScore(const char16_t* name, uint32_t score, std::span<const uint8_t> replay = {});
  // A name confirmed for a record of the table, written at once; the name
  // is also the one offered for the next score.
  bool renameScore(ScoreEntry* entry, const char16_t* name);

  // Escape: the way back to the main menu.
  Button* backButton() const override;

  ScoreTable& table() { return *table_; }
  ExchangeBanner& exchangeBanner() { return *exchangeBanner_; }
  ScrollUpButton* scrollUpButton() const { return scrollUpButton_; }
  ScrollDownButton* scrollDownButton() const { return scrollDownButton_; }
  ScoresCloseButton* closeButton() const { return closeButton_; }
  ExchangeButton* exchangeButton() const { return exchangeButton_; }

 private:
  // Starts the exchange once the banner stands; applies its result.
  void stepExchange();
  // The screen is leaving or gone: the exchange is dropped and the banner goes.
  void endVisit();

  GameContext& context_;                          // the media, the platform (HTTP), the table's settings
  ScrollUpButton* scrollUpButton_ = nullptr;      // children, owned by the Screen's lists
  ScrollDownButton* scrollDownButton_ = nullptr;
  ScoresCloseButton* closeButton_ = nullptr;
  ExchangeButton* exchangeButton_ = nullptr;
  std::unique_ptr<ScoreTable> table_;             // the scores and the settings file
  std::unique_ptr<ExchangeBanner> exchangeBanner_;  // stands while the exchange runs; not a child
  std::unique_ptr<ExchangeWorker> exchange_;        // the exchange's thread
  bool exchangeStarted_ = false;                    // this banner's exchange is on its way
};
