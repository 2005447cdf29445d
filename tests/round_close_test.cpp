// A round meets the rest of the program: the window closed at every moment
// from the last pair of a level to the next deal and at the end of a round,
// then the program started again from the saved file; and the in-game menu
// on a resumed round and at every frame of its slide.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "app/Sound.h"
#include "game/Board.h"
#include "game/FinishPanel.h"
#include "game/GameMenuPanel.h"
#include "game/GameOverBanner.h"
#include "game/GameScreen.h"
#include "game/HintButton.h"
#include "game/LevelDonePanel.h"
#include "game/ShuffleButton.h"
#include "game/SideBar.h"
#include "game/TimeBar.h"
#include "media/NumberImage.h"
#include "tests/ui_fake_platform.h"
#include "tests/ui_fixtures.h"
#include "ui/Button.h"

namespace {

// Choices of the in-game menu and the buttons, where they rest.
constexpr int kMainMenuX = 75, kSaveAndQuitX = 100, kResumeX = 130, kChoiceY = 150;
constexpr int kMenuButtonX = 227, kMenuButtonY = 20;
constexpr int kPauseButtonX = 227, kPauseButtonY = 129;

class RoundCloseTest : public ::testing::Test {
 public:
  RoundCloseTest() : platform_(folder_.path()), archive_({uitest::solidPicture(316, 100, 12, uitest::kGrey)}) {}

  void SetUp() override {
    ASSERT_TRUE(archive_.ok());
    gActive = true;
    gRunning = true;
    gSoundOn = false;
    gMusicOn = false;
    gDifficulty = 0;
    gNextScreen = 0;
    gScreenChangePending = false;
    gClockRunning = false;
    setUpMedia();
  }

 public:
  void TearDown() override {
    gScreenManager = nullptr;
    manager_.reset();
    shutDownMedia();
    gScreenChangePending = false;
    gNextScreen = 0;
    gDifficulty = 0;
    gLevel = 0;
  }

  // The program starting: the screens, and the saved round if there is one.
  ScreenManager& startProgram() {
    gScreenManager = nullptr;
    manager_.reset();
    gRunning = true;
    gScreenChangePending = false;
    gClockRunning = false;
    gDifficulty = 0;  // as every start leaves it
    manager_ = std::make_unique<ScreenManager>();
    gScreenManager = manager_.get();
    manager_->createScreens();
    return *manager_;
  }

  ScreenManager& manager() { return *manager_; }
  GameScreen& game() { return *manager_->gameScreen(); }

  bool tickUntil(const std::function<bool()>& done, int limit = 2000) {
    for (int i = 0; i < limit && gRunning; ++i) {
      if (done()) return true;
      manager_->tick(11);
    }
    return done();
  }
  void ticks(int n) {
    for (int i = 0; i < n && gRunning; ++i) manager_->tick(11);
  }

  void tap(int x, int y) {
    gPenX = toFixed(x);
    gPenY = toFixed(y);
    manager_->onPenDown();
    manager_->onPenUp();
  }
  void tapCell(const CellPos& cell) {
    const Board& board = *game().board;
    tap(fixedToInt(board.originX) + cell.column * 20 + 10, fixedToInt(board.originY) + cell.row * 20 + 10);
  }

  // From the main menu into a round at `difficulty`, in play with nothing moving.
  void playRound(int difficulty) {
    Screen* menu = manager_->screen(ScreenManager::kMainMenu);
    ASSERT_TRUE(tickUntil([&] { return menu->state() == Element::Shown && !menu->isBusy(); }));
    gDifficulty = difficulty;
    requestScreen(ScreenManager::kGame);
    ASSERT_TRUE(tickUntil([&] {
      return manager_->current() == &game() && game().state() == Element::Shown && !game().isBusy();
    }));
  }

  // The window closed, then the program started again.
  void closeAndRestart() {
    manager_->onDeactivate();
    ASSERT_FALSE(gRunning);
    startProgram();
  }

  std::vector<unsigned char> readSave() const {
    std::ifstream in(folder_.path() / "kelo.sav", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool roundWaiting() const {
    const auto bytes = readSave();
    return !bytes.empty() && bytes[0] != 0;
  }

  uitest::TempFolder folder_;
  uitest::FakePlatform platform_;
  uitest::ArchiveFixture archive_;
  std::unique_ptr<ScreenManager> manager_;
};

// Tiles on the board of the game screen, by kind.
std::vector<int> kindCounts(const Board& board) {
  std::vector<int> counts(Board::kKindCount, 0);
  for (int row = 0; row < board.rows; ++row)
    for (int column = 0; column < board.columns; ++column) {
      const int32_t kind = board.grid[row * Board::kGridColumns + column];
      if (kind >= 0) ++counts[kind];
    }
  return counts;
}

// Closing anywhere between a level's last pair and the next deal resumes
// the next level, freshly dealt, with the cleared level's bonus in full;
// after the last level, and once a round is lost or finished, nothing is
// saved and the next start is the main menu.
TEST_F(RoundCloseTest, ClosingBetweenTheLastPairAndTheNextDealResumesTheNextLevel) {
  enum class End { NextLevel, NotSaved };
  struct Case {
    const char* name;
    int level;  // level index of the cleared level
    std::function<bool(GameScreen&)> moment;
    bool menuFirst;  // the in-game menu opened just after the pair
    End end;
    bool quitFromMenu = false;  // closed by the menu's save and quit rather than the window
  };
  const std::vector<Case> cases = {
      {"line of the last pair still drawn", 3, [](GameScreen& g) { return g.board->cleared; }, false,
       End::NextLevel},
      {"level-done panel sliding in", 3,
       [](GameScreen& g) { return g.levelDonePanel->state() == Element::Entering; }, false, End::NextLevel},
      {"time bonus being counted", 3,
       [](GameScreen& g) {
         return g.levelDonePanel->state() == Element::Shown && g.levelDonePanel->frame() > 5;
       },
       false, End::NextLevel},
      {"all the time counted", 3,
       [](GameScreen& g) {
         return g.levelDonePanel->state() == Element::Shown && g.timeBar->remaining() == 0;
       },
       false, End::NextLevel},
      {"menu up over the cleared board", 3, [](GameScreen& g) { return g.gameMenuPanel->state() == Element::Shown; },
       true, End::NextLevel},
      {"save and quit over the cleared board", 3,
       [](GameScreen& g) { return g.gameMenuPanel->state() == Element::Shown; }, true, End::NextLevel, true},
      {"save and quit over the level-done panel", 3,
       [](GameScreen& g) { return g.levelDonePanel->state() == Element::Entering; }, false, End::NextLevel, true},
      {"last level: save and quit over the cleared board", 10,
       [](GameScreen& g) { return g.gameMenuPanel->state() == Element::Shown; }, true, End::NotSaved, true},
      {"last level: line still drawn", 10, [](GameScreen& g) { return g.board->cleared; }, false, End::NotSaved},
      {"last level: finish panel sliding in", 10,
       [](GameScreen& g) { return g.finishPanel->state() == Element::Entering; }, false, End::NotSaved},
      {"last level: finish panel standing", 10,
       [](GameScreen& g) { return g.finishPanel->state() == Element::Shown; }, false, End::NotSaved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_.path() / "kelo.sav");
    startProgram();
    playRound(1);
    if (HasFatalFailure()) return;
    GameScreen& g = game();
    // One pair left, side by side; the counts, score and time known.
    g.board->grid.fill(Board::kEmpty);
    g.board->grid[1 * Board::kGridColumns + 1] = 5;
    g.board->grid[1 * Board::kGridColumns + 2] = 5;
    ASSERT_TRUE(g.board->findMove());
    gLevel = c.level;
    g.sideBar->levelNumber().setValue(c.level + 1);
    gScore->setValue(1000);
    g.shuffleButton->count().setValue(2);
    g.hintButton->count().setValue(3);
    g.timeBar->setRemaining(60);
    g.timeBar->setUnitLeft(590);  // no unit runs out before the line has gone
    tapCell({1, 1});
    tapCell({2, 1});
    ASSERT_TRUE(tickUntil([&] { return g.board->cleared; }, 10));
    if (c.menuFirst) tap(kMenuButtonX, kMenuButtonY);
    ASSERT_TRUE(tickUntil([&] { return c.moment(g); }, 400));
    if (c.quitFromMenu) {
      if (g.gameMenuPanel->state() == Element::Hidden) tap(kMenuButtonX, kMenuButtonY);
      ASSERT_TRUE(tickUntil([&] { return g.gameMenuPanel->state() == Element::Shown; }, 200));
      tap(kSaveAndQuitX, kChoiceY);
      ticks(300);
      EXPECT_FALSE(gRunning) << "the program did not quit";
      startProgram();
    } else {
      closeAndRestart();
    }
    if (c.end == End::NotSaved) {
      EXPECT_FALSE(roundWaiting());
      EXPECT_EQ(manager().current(), manager().screen(ScreenManager::kMainMenu));
      continue;
    }
    // Resumed: the next level, a full fresh board, the bonus counted whole.
    ASSERT_EQ(manager().current(), &game());
    const int pair = c.level + 5;
    const int perUnit = 2 * (c.level + 5);
    EXPECT_EQ(gLevel, c.level + 1);
    EXPECT_EQ(game().sideBar->levelNumber().value(), c.level + 2);
    EXPECT_EQ(gScore->value(), 1000 + pair + 10 * (2 + 3) + 65 * perUnit);
    EXPECT_EQ(game().shuffleButton->count().value(), 3);
    EXPECT_EQ(game().hintButton->count().value(), 4);
    EXPECT_EQ(game().timeBar->remaining(), GameScreen::kFullTime);
    EXPECT_EQ(gDifficulty, 1);
    EXPECT_EQ(game().board->columns, 9);
    const std::vector<int> counts = kindCounts(*game().board);
    for (int kind = 0; kind < 21; ++kind) EXPECT_EQ(counts[kind], 4) << "kind " << kind;
    // Unpaused, it plays on.
    ASSERT_TRUE(tickUntil([&] { return game().state() == Element::Shown && !game().isBusy(); }, 200));
    tap(kPauseButtonX, kPauseButtonY);
    ASSERT_TRUE(tickUntil([&] { return game().board->state() == Element::Shown; }, 200));
    ASSERT_TRUE(game().board->findMove());
    const int before = gScore->value();
    tapCell(game().board->hintA);
    tapCell(game().board->hintB);
    ticks(3);
    EXPECT_GT(gScore->value(), before);
  }
}

// Once a round is lost or finished there is nothing to resume, however
// soon after the window closes: not in the frame the time runs out, not
// while the banner or the finish panel leaves.
TEST_F(RoundCloseTest, ALostOrFinishedRoundIsNeverSaved) {
  struct Case {
    const char* name;
    std::function<void(RoundCloseTest&)> bringAbout;
  };
  const std::vector<Case> cases = {
      {"the frame the time runs out",
       [](RoundCloseTest& t) {
         GameScreen& g = t.game();
         g.timeBar->setRemaining(1);
         g.timeBar->setUnitLeft(0);
         ASSERT_TRUE(t.tickUntil([&] { return g.timeBar->remaining() == 0; }, 10));
         ASSERT_EQ(g.gameOverBanner->state(), Element::Hidden);
       }},
      {"stuck with no shuffle left, line still drawn",
       [](RoundCloseTest& t) {
         GameScreen& g = t.game();
         g.board->grid.fill(Board::kEmpty);
         const int row1 = 1 * Board::kGridColumns, row2 = 2 * Board::kGridColumns;
         g.board->grid[row1 + 1] = 1;
         g.board->grid[row1 + 2] = 1;
         g.board->grid[row1 + 3] = 2;
         g.board->grid[row1 + 4] = 3;
         g.board->grid[row2 + 3] = 3;
         g.board->grid[row2 + 4] = 2;
         g.shuffleButton->count().setValue(0);
         t.tapCell({1, 1});
         t.tapCell({2, 1});
         ASSERT_TRUE(t.tickUntil([&] { return g.board->stuck; }, 10));
         ASSERT_EQ(g.gameOverBanner->state(), Element::Hidden);
       }},
      {"game-over banner leaving",
       [](RoundCloseTest& t) {
         GameScreen& g = t.game();
         g.timeBar->setRemaining(0);
         ASSERT_TRUE(t.tickUntil([&] { return g.gameOverBanner->state() == Element::Leaving; }, 400));
       }},
      {"game screen leaving after the banner's time",
       [](RoundCloseTest& t) {
         GameScreen& g = t.game();
         g.timeBar->setRemaining(0);
         ASSERT_TRUE(t.tickUntil([&] { return g.state() == Element::Leaving; }, 400));
       }},
      {"after the finish tap",
       [](RoundCloseTest& t) {
         GameScreen& g = t.game();
         g.board->grid.fill(Board::kEmpty);
         g.board->grid[1 * Board::kGridColumns + 1] = 5;
         g.board->grid[1 * Board::kGridColumns + 2] = 5;
         gLevel = 10;
         g.sideBar->levelNumber().setValue(11);
         t.tapCell({1, 1});
         t.tapCell({2, 1});
         ASSERT_TRUE(t.tickUntil([&] { return g.finishPanel->state() == Element::Shown; }, 400));
         t.tap(140, 160);
         ASSERT_TRUE(t.tickUntil([&] { return g.finishPanel->state() == Element::Hidden; }, 400));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_.path() / "kelo.sav");
    startProgram();
    playRound(0);
    if (HasFatalFailure()) return;
    c.bringAbout(*this);
    if (HasFatalFailure()) return;
    ASSERT_EQ(manager().current(), &game());
    closeAndRestart();
    EXPECT_FALSE(roundWaiting());
    EXPECT_EQ(manager().current(), manager().screen(ScreenManager::kMainMenu));
  }
}

// A resumed round waits paused; every choice of its menu works at once,
// without the player unpausing first.
TEST_F(RoundCloseTest, EveryMenuChoiceWorksOnAResumedRound) {
  struct Case {
    const char* name;
    int x;
  };
  for (const Case& c : {Case{"main menu", kMainMenuX}, Case{"save and quit", kSaveAndQuitX},
                        Case{"resume", kResumeX}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder_.path() / "kelo.sav");
    startProgram();
    playRound(0);
    if (HasFatalFailure()) return;
    ticks(30);
    closeAndRestart();
    ASSERT_EQ(manager().current(), &game());
    // The menu button is there once it has slid in; the cover still comes.
    ASSERT_TRUE(tickUntil([&] { return game().menuButton->state() == Element::Shown; }, 200));
    tap(kMenuButtonX, kMenuButtonY);
    ASSERT_TRUE(tickUntil([&] { return game().gameMenuPanel->state() == Element::Shown; }, 200));
    tap(c.x, kChoiceY);
    if (c.x == kMainMenuX) {
      EXPECT_TRUE(tickUntil([&] { return manager().current() == manager().screen(ScreenManager::kMainMenu); }, 300));
      EXPECT_FALSE(roundWaiting());
    } else if (c.x == kSaveAndQuitX) {
      ticks(300);
      EXPECT_FALSE(gRunning) << "the program did not quit";
      EXPECT_TRUE(roundWaiting());
    } else {
      EXPECT_TRUE(tickUntil([&] { return game().board->state() == Element::Shown && !game().isBusy(); }, 300));
      EXPECT_EQ(game().gameMenuPanel->state(), Element::Hidden);
      // In play, not behind the pause cover the round opened with.
      EXPECT_EQ(game().pauseCover->state(), Element::Hidden);
      EXPECT_TRUE(game().playing);
    }
  }
}

// The menu's choice tapped at each frame of its slide and after: a choice
// happens whole or not at all. Save and quit saves exactly when it quits;
// the main menu leaves no round waiting; resume never leaves the menu up
// with the clock running.
TEST_F(RoundCloseTest, AMenuChoiceHappensWholeOrNotAtAllWhileTheMenuSlides) {
  const int frames[] = {0, 1, 3, 6, 10, 15, 19, 21, 25, 40};
  for (const int x : {kSaveAndQuitX, kMainMenuX, kResumeX}) {
    for (const int frame : frames) {
      SCOPED_TRACE("choice at x " + std::to_string(x) + ", frame " + std::to_string(frame));
      std::filesystem::remove(folder_.path() / "kelo.sav");
      startProgram();
      playRound(0);
      if (HasFatalFailure()) return;
      tap(kMenuButtonX, kMenuButtonY);
      ticks(frame);
      const bool menuStood = game().gameMenuPanel->state() == Element::Shown;
      tap(x, kChoiceY);
      ticks(150);
      if (x == kSaveAndQuitX) {
        EXPECT_EQ(roundWaiting(), !gRunning) << "saved without quitting, or quit without saving";
        if (menuStood) EXPECT_FALSE(gRunning);
      } else if (x == kMainMenuX) {
        const bool left = manager().current() == manager().screen(ScreenManager::kMainMenu);
        if (menuStood) EXPECT_TRUE(left);
        if (!left) EXPECT_EQ(game().gameMenuPanel->state(), Element::Shown);
        EXPECT_FALSE(roundWaiting());
      } else {
        if (game().gameMenuPanel->state() == Element::Shown) {
          const int units = game().timeBar->remaining();
          ticks(200);
          EXPECT_EQ(game().timeBar->remaining(), units) << "the clock ran behind the menu";
        } else {
          EXPECT_EQ(game().board->state(), Element::Shown);
        }
        if (menuStood) EXPECT_EQ(game().gameMenuPanel->state(), Element::Hidden);
      }
      gRunning = true;
    }
  }
}

}  // namespace
