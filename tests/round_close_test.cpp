// A round meets the rest of the program: the window closed at every moment
// from the last pair of a level to the next deal and at the end of a round,
// then the program started again from the saved file; the window left in
// the middle of a round; and the in-game menu on a resumed round and at
// every frame of its slide.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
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
#include "game/LevelDonePanel.h"
#include "game/SideBar.h"
#include "game/TimeBar.h"
#include "media/NumberImage.h"
#include "screens/NameDisplay.h"
#include "screens/NameEntryScreen.h"
#include "tests/saved_scores.h"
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
  }

  // The program starting: the screens, and the saved round if there is one.
  ScreenManager& startProgram() {
    gScreenManager = nullptr;
    manager_.reset();
    gRunning = true;
    gScreenChangePending = false;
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
    manager_->onPenDown(gPenX, gPenY);
    manager_->onPenUp(gPenX, gPenY);
  }
  void tapCell(const CellPos& cell) {
    const BoardModel& board = game().round.board;
    tap(fixedToInt(board.originX) + cell.column * 20 + 10, fixedToInt(board.originY) + cell.row * 20 + 10);
  }

  // The round in play on level index `level`: one pair left side by side at
  // cells (1, 1) and (2, 1) (a second below them when `secondPair`), score
  // 1000, 2 shuffles and 3 hints.
  void setUpLevel(int level, bool secondPair) {
    Round& round = game().round;
    round.board.grid.fill(BoardModel::kEmpty);
    round.board.grid[1 * BoardModel::kGridColumns + 1] = 5;
    round.board.grid[1 * BoardModel::kGridColumns + 2] = 5;
    if (secondPair) {
      round.board.grid[2 * BoardModel::kGridColumns + 1] = 6;
      round.board.grid[2 * BoardModel::kGridColumns + 2] = 6;
    }
    ASSERT_TRUE(round.board.findMove());
    round.level = level;
    round.score = 1000;
    round.shuffles = 2;
    round.hints = 3;
  }

  // From the main menu into a round at `difficulty`, in play with nothing moving.
  // The program started with no round saved, and into a fresh round.
  void startFreshRound(int difficulty) {
    std::filesystem::remove(folder_.path() / "kelo.sav");
    startProgram();
    playRound(difficulty);
  }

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
std::vector<int> kindCounts(const BoardModel& board) {
  std::vector<int> counts(BoardModel::kKindCount, 0);
  for (int row = 0; row < board.rows; ++row)
    for (int column = 0; column < board.columns; ++column) {
      const int32_t kind = board.grid[row * BoardModel::kGridColumns + column];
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
      {"line of the last pair still drawn", 3, [](GameScreen& g) { return g.round.board.cleared; }, false,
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
         return g.levelDonePanel->state() == Element::Shown && g.round.remaining == 0;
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
      {"last level: line still drawn", 10, [](GameScreen& g) { return g.round.board.cleared; }, false, End::NotSaved},
      {"last level: finish panel sliding in", 10,
       [](GameScreen& g) { return g.finishPanel->state() == Element::Entering; }, false, End::NotSaved},
      {"last level: finish panel standing", 10,
       [](GameScreen& g) { return g.finishPanel->state() == Element::Shown; }, false, End::NotSaved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startFreshRound(1);
    if (HasFatalFailure()) return;
    GameScreen& g = game();
    // One pair left, side by side; the counts, score and time known.
    setUpLevel(c.level, false);
    if (HasFatalFailure()) return;
    g.round.remaining = 60;
    g.round.unitFrames = 54;  // no unit runs out before the line has gone
    tapCell({1, 1});
    tapCell({2, 1});
    ASSERT_TRUE(tickUntil([&] { return g.round.board.cleared; }, 10));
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
    EXPECT_EQ(game().round.level, c.level + 1);
    EXPECT_EQ(game().sideBar->levelNumber().value(), c.level + 2);
    EXPECT_EQ(game().round.score, 1000 + pair + 10 * (2 + 3) + 65 * perUnit);
    EXPECT_EQ(game().round.shuffles, 3);
    EXPECT_EQ(game().round.hints, 4);
    EXPECT_EQ(game().round.remaining, GameScreen::kFullTime);
    EXPECT_EQ(game().round.difficulty, 1);
    EXPECT_EQ(gDifficulty, 0);  // the menu's choice stays as it was
    EXPECT_EQ(game().round.board.columns, 9);
    const std::vector<int> counts = kindCounts(game().round.board);
    for (int kind = 0; kind < 21; ++kind) EXPECT_EQ(counts[kind], 4) << "kind " << kind;
    // Unpaused, it plays on.
    ASSERT_TRUE(tickUntil([&] { return game().state() == Element::Shown && !game().isBusy(); }, 200));
    tap(kPauseButtonX, kPauseButtonY);
    ASSERT_TRUE(tickUntil([&] { return game().board->state() == Element::Shown; }, 200));
    ASSERT_TRUE(game().round.board.findMove());
    const int before = game().round.score;
    tapCell(game().round.board.hintA);
    tapCell(game().round.board.hintB);
    ticks(3);
    EXPECT_GT(game().round.score, before);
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
         g.round.remaining = 1;
         g.round.unitFrames = 0;
         ASSERT_TRUE(t.tickUntil([&] { return g.round.remaining == 0; }, 10));
         ASSERT_EQ(g.gameOverBanner->state(), Element::Hidden);
       }},
      {"stuck with no shuffle left, line still drawn",
       [](RoundCloseTest& t) {
         GameScreen& g = t.game();
         g.round.board.grid.fill(BoardModel::kEmpty);
         const int row1 = 1 * BoardModel::kGridColumns, row2 = 2 * BoardModel::kGridColumns;
         g.round.board.grid[row1 + 1] = 1;
         g.round.board.grid[row1 + 2] = 1;
         g.round.board.grid[row1 + 3] = 2;
         g.round.board.grid[row1 + 4] = 3;
         g.round.board.grid[row2 + 3] = 3;
         g.round.board.grid[row2 + 4] = 2;
         g.round.shuffles = 0;
         t.tapCell({1, 1});
         t.tapCell({2, 1});
         ASSERT_TRUE(t.tickUntil([&] { return g.round.board.stuck; }, 10));
         ASSERT_EQ(g.gameOverBanner->state(), Element::Hidden);
       }},
      {"game-over banner leaving",
       [](RoundCloseTest& t) {
         GameScreen& g = t.game();
         g.round.remaining = 0;
         ASSERT_TRUE(t.tickUntil([&] { return g.gameOverBanner->state() == Element::Leaving; }, 400));
       }},
      {"game screen leaving after the banner's time",
       [](RoundCloseTest& t) {
         GameScreen& g = t.game();
         g.round.remaining = 0;
         ASSERT_TRUE(t.tickUntil([&] { return g.state() == Element::Leaving; }, 400));
       }},
      {"after the finish tap",
       [](RoundCloseTest& t) {
         GameScreen& g = t.game();
         g.round.board.grid.fill(BoardModel::kEmpty);
         g.round.board.grid[1 * BoardModel::kGridColumns + 1] = 5;
         g.round.board.grid[1 * BoardModel::kGridColumns + 2] = 5;
         g.round.level = 10;
         t.tapCell({1, 1});
         t.tapCell({2, 1});
         ASSERT_TRUE(t.tickUntil([&] { return g.finishPanel->state() == Element::Shown; }, 400));
         t.tap(140, 160);
         ASSERT_TRUE(t.tickUntil([&] { return g.finishPanel->state() == Element::Hidden; }, 400));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startFreshRound(0);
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
    startFreshRound(0);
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
      startFreshRound(0);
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
          const int units = game().round.remaining;
          ticks(200);
          EXPECT_EQ(game().round.remaining, units) << "the clock ran behind the menu";
        } else {
          EXPECT_EQ(game().board->state(), Element::Shown);
        }
        if (menuStood) EXPECT_EQ(game().gameMenuPanel->state(), Element::Hidden);
      }
      gRunning = true;
    }
  }
}

// The login name for the length of a test.
class LoginName {
 public:
  explicit LoginName(const char* name) {
    if (const char* old = std::getenv("LOGNAME")) old_ = old;
    ::setenv("LOGNAME", name, 1);
  }
  ~LoginName() {
    if (old_) ::setenv("LOGNAME", old_->c_str(), 1);
    else ::unsetenv("LOGNAME");
  }

 private:
  std::optional<std::string> old_;
};

// A score that makes the table is kept from the moment the round ends,
// under the name used last (the first time: the login name, cut to the
// name entry's letters), however the game is left before the name entry's
// OK: the window closed (as Ctrl+Q, SIGTERM and SIGHUP close it) or the
// process killed with nothing run at all (as kill -9 or a crash end it).
TEST_F(RoundCloseTest, AQualifyingScoreIsKeptHoweverTheGameIsLeftBeforeOk) {
  LoginName login("tester.x-1");  // offered as TESTER.X
  enum class Leave { WindowClosed, Killed };
  struct Moment {
    const char* name;
    int level;       // level index when the round ends
    bool lost;       // the time runs out, rather than the last pair going
    std::function<bool(RoundCloseTest&)> reached;
    int score;       // what the table must hold
    bool ended;      // the game has seen the round end (a kill keeps only what it has seen)
  };
  // Finished: 1000 + the pair (level 10 at normal: 15) + 10 x (2 + 3) aids
  // + 65 units left x 30.
  const int finished = 1000 + 15 + 50 + 65 * 30;
  const std::vector<Moment> moments = {
      {"last pair's line still drawn", 10, false, [](RoundCloseTest& t) { return t.game().round.board.cleared; },
       finished, false},
      {"finish panel sliding in", 10, false,
       [](RoundCloseTest& t) { return t.game().finishPanel->state() == Element::Entering; }, finished, true},
      {"finish panel standing", 10, false,
       [](RoundCloseTest& t) { return t.game().finishPanel->state() == Element::Shown; }, finished, true},
      {"the frame the last unit goes", 3, true,
       [](RoundCloseTest& t) {
         return t.game().round.remaining == 0 && t.game().gameOverBanner->state() == Element::Hidden;
       },
       1000, false},
      {"game-over banner standing", 3, true,
       [](RoundCloseTest& t) { return t.game().gameOverBanner->state() == Element::Shown; }, 1000, true},
      {"name entry just come", 3, true,
       [](RoundCloseTest& t) { return t.manager().current() == t.manager().screen(ScreenManager::kNameEntry); },
       1000, true},
      {"name entry, letters typed", 3, true,
       [](RoundCloseTest& t) {
         auto* entry = static_cast<NameEntryScreen*>(t.manager().screen(ScreenManager::kNameEntry));
         if (t.manager().current() != entry || entry->state() != Element::Shown) return false;
         entry->appendKey(0, 8);  // B
         entry->appendKey(1, 5);  // O
         return true;
       },
       1000, true},
  };
  for (const Leave leave : {Leave::WindowClosed, Leave::Killed}) {
    for (const Moment& m : moments) {
      if (leave == Leave::Killed && !m.ended) continue;
      SCOPED_TRACE(std::string(m.name) + (leave == Leave::Killed ? ", killed" : ", window closed"));
      for (const char* file : {"kelo.sav", "ScoreList.sav", "PlayerName.sav"}) {
        std::filesystem::remove(folder_.path() / file);
      }
      startProgram();
      playRound(1);
      if (HasFatalFailure()) return;
      GameScreen& g = game();
      setUpLevel(m.level, m.lost);  // a lost round's level does not end
      if (HasFatalFailure()) return;
      if (m.lost) {
        g.round.remaining = 1;
        g.round.unitFrames = 0;
      } else {
        g.round.remaining = 60;
        g.round.unitFrames = 54;  // no unit runs out before the round ends
        tapCell({1, 1});
        tapCell({2, 1});
      }
      ASSERT_TRUE(tickUntil([&] { return m.reached(*this); }, 600));

      if (leave == Leave::WindowClosed) {
        manager().onDeactivate();
        manager_.reset();  // the shutdown: the screens go, the table with them
        gScreenManager = nullptr;
      }
      // Killed: nothing more runs; the disk must already hold the score.
      const savedscores::ScoreFile table = savedscores::read(folder_.path() / "ScoreList.sav");
      ASSERT_TRUE(table.whole) << "ScoreList.sav is not a whole table";
      EXPECT_EQ(savedscores::count(table, "TESTER.X", static_cast<uint32_t>(m.score)), 1)
          << "the round's score is not in the table on the disk";
      EXPECT_EQ(table.entries[0].name, "VORNAX");  // 10000 stays on top
      EXPECT_FALSE(roundWaiting()) << "an ended round was saved to be resumed";
      // The next start shows the table with it, and nothing to resume.
      startProgram();
      EXPECT_EQ(manager().current(), manager().screen(ScreenManager::kMainMenu));
    }
  }
}

// The name entry opens with the name used last; what is typed and confirmed
// renames the round's entry on the disk at once and is offered next time;
// OK on an emptied field keeps the offered name; a second OK adds nothing.
TEST_F(RoundCloseTest, TheNameEntryOffersTheLastNameAndRenamesTheRoundsEntry) {
  LoginName login("9");  // no letter of the name entry's: the fixed default
  auto loseWith = [&](int score) {
    playRound(0);
    if (HasFatalFailure()) return;
    game().round.score = score;
    game().round.remaining = 0;
    ASSERT_TRUE(tickUntil([&] { return manager().current() == manager().screen(ScreenManager::kNameEntry); }, 600));
    ASSERT_TRUE(tickUntil([&] { return manager().current()->state() == Element::Shown; }, 200));
  };
  startProgram();
  auto* entry = static_cast<NameEntryScreen*>(manager().screen(ScreenManager::kNameEntry));
  const std::filesystem::path scores = folder_.path() / "ScoreList.sav";

  loseWith(4000);
  if (HasFatalFailure()) return;
  EXPECT_EQ(std::u16string(entry->nameDisplay()->buildNameText()), u"PLAYER");
  EXPECT_EQ(savedscores::count(savedscores::read(scores), "PLAYER", 4000), 1);
  // The first letter replaces the offered name.
  entry->appendKey(0, 8);  // B
  entry->appendKey(1, 5);  // O
  entry->appendKey(0, 8);  // B
  entry->commitName();
  entry->commitName();
  {
    const savedscores::ScoreFile table = savedscores::read(scores);  // before any shutdown
    EXPECT_EQ(savedscores::count(table, "BOB", 4000), 1);
    EXPECT_EQ(savedscores::count(table, "PLAYER", 4000), 0);
  }
  ASSERT_TRUE(tickUntil([&] { return manager().current() == manager().screen(ScreenManager::kHighScores); }, 300));

  // The next start offers BOB; OK with the field emptied keeps it.
  manager().onDeactivate();
  startProgram();
  entry = static_cast<NameEntryScreen*>(manager().screen(ScreenManager::kNameEntry));
  loseWith(5000);
  if (HasFatalFailure()) return;
  EXPECT_EQ(std::u16string(entry->nameDisplay()->buildNameText()), u"BOB");
  for (int i = 0; i < 3; ++i) entry->deleteLastKey();
  entry->commitName();
  const savedscores::ScoreFile table = savedscores::read(scores);
  EXPECT_EQ(savedscores::count(table, "BOB", 5000), 1);
  EXPECT_EQ(savedscores::count(table, "BOB", 4000), 1);
  int local = 0;
  for (const auto& e : table.entries) local += e.unsent;
  EXPECT_EQ(local, 2) << "a score entered twice, or lost";
}

// Settings reach the disk as they change, without waiting for the end of
// the program: a dragged knob is written at most once a second, and its
// last position once it stands still.
TEST_F(RoundCloseTest, SettingsReachTheDiskWhileTheGameRuns) {
  startProgram();
  ticks(5);
  const std::filesystem::path scores = folder_.path() / "ScoreList.sav";
  gMusicOn = false;
  ticks(1);
  EXPECT_FALSE(savedscores::read(scores).musicOn) << "a switched setting waited for the end of the program";

  // Three seconds of dragging the volume, a new value every frame.
  int writes = 0;  // each write renames a new file over the old one
  ino_t lastInode = 0;
  for (int frame = 0; frame < 273; ++frame) {
    gVolume = 0x1000 + static_cast<uint32_t>(frame) * 16;
    ticks(1);
    struct stat info {};
    ASSERT_EQ(::stat(scores.c_str(), &info), 0);
    if (info.st_ino != lastInode) ++writes;
    lastInode = info.st_ino;
  }
  EXPECT_LE(writes, 4) << "the table was rewritten on every frame of a drag";
  EXPECT_GE(writes, 2) << "nothing reached the disk while the knob moved";
  // Standing still, the last value follows within a second of game frames.
  ticks(100);
  EXPECT_EQ(savedscores::read(scores).volume, 0x1000u + 272 * 16);
  EXPECT_TRUE(savedscores::read(scores).whole);
}

// The window left in the middle of a round (another window, a browser tab
// hidden): the round is written where it stands, as leaving the program
// writes it, and goes on; a process that is never heard of again (killed,
// a page reloaded) resumes it at its next start, recording and all.
TEST_F(RoundCloseTest, LeavingTheWindowWritesTheRoundWhereItStands) {
  struct Case {
    const char* name;
    std::function<void(RoundCloseTest&)> before;  // what stands when the focus goes
  };
  const std::vector<Case> cases = {
      {"in play", [](RoundCloseTest&) {}},
      {"paused by the player",
       [](RoundCloseTest& t) {
         t.tap(kPauseButtonX, kPauseButtonY);
         ASSERT_TRUE(t.tickUntil([&] { return t.game().pauseCover->state() == Element::Shown; }, 200));
       }},
      {"in-game menu up",
       [](RoundCloseTest& t) {
         t.tap(kMenuButtonX, kMenuButtonY);
         ASSERT_TRUE(t.tickUntil([&] { return t.game().gameMenuPanel->state() == Element::Shown; }, 200));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"kelo.sav", "kelo.sav.round", "kelo.sav.replay"}) std::filesystem::remove(folder_.path() / name);
    startProgram();
    playRound(0);
    if (HasFatalFailure()) return;
    // A pair played in play (its clock running), so the round is no fresh deal.
    ASSERT_TRUE(tickUntil([&] { return game().round.clockRunning; }, 100));
    ASSERT_TRUE(game().round.board.findMove());
    tapCell(game().round.board.hintA);
    tapCell(game().round.board.hintB);
    ticks(40);
    ASSERT_GT(game().round.score, 0);
    c.before(*this);
    if (HasFatalFailure()) return;
    std::ostringstream standing;
    game().writeRound(standing);

    manager().onFocusLost();
    EXPECT_TRUE(gRunning) << "leaving the window ended the program";
    const std::vector<unsigned char> saved = readSave();
    ASSERT_TRUE(roundWaiting()) << "nothing was written when the window was left";
    EXPECT_EQ(std::string(saved.begin() + 1, saved.end()), standing.str());
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "kelo.sav.round"));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "kelo.sav.replay"));
    // The round goes on, paused for the player who is away.
    ticks(30);
    EXPECT_EQ(manager().current(), &game());
    EXPECT_FALSE(game().round.clockRunning);
    EXPECT_TRUE(roundWaiting());

    // Never heard of again: the next start takes the round up, recorded.
    startProgram();
    ASSERT_EQ(manager().current(), &game());
    std::ostringstream resumed;
    game().writeRound(resumed);
    EXPECT_EQ(resumed.str(), standing.str());
    EXPECT_TRUE(game().recording.recorded()) << game().recording.fault();
    EXPECT_FALSE(roundWaiting()) << "a resumed round stays waiting to be resumed again";
  }
}

// Between two of its steps a round is not written when the window is left,
// and nothing is carried on for it: the round stands as it stood, and goes
// on as it would have.
TEST_F(RoundCloseTest, LeavingTheWindowBetweenTwoStepsWritesNothingAndSettlesNothing) {
  struct Case {
    const char* name;
    int level;  // the level index the round stands on
    std::function<void(RoundCloseTest&)> bringAbout;
  };
  const auto lastPair = [](RoundCloseTest& t) {
    t.setUpLevel(t.game().round.level, false);
    t.game().round.remaining = 60;
    t.game().round.unitFrames = 54;
    t.tapCell({1, 1});
    t.tapCell({2, 1});
  };
  const std::vector<Case> cases = {
      {"line of the last pair still drawn", 3,
       [&](RoundCloseTest& t) {
         lastPair(t);
         ASSERT_TRUE(t.tickUntil([&] { return t.game().round.board.cleared; }, 10));
       }},
      {"time bonus being counted", 3,
       [&](RoundCloseTest& t) {
         lastPair(t);
         ASSERT_TRUE(t.tickUntil([&] { return t.game().levelDonePanel->state() == Element::Shown; }, 400));
       }},
      {"the frame the time runs out", 3,
       [](RoundCloseTest& t) {
         GameScreen& g = t.game();
         g.round.remaining = 1;
         g.round.unitFrames = 0;
         ASSERT_TRUE(t.tickUntil([&] { return g.round.remaining == 0; }, 10));
         ASSERT_EQ(g.gameOverBanner->state(), Element::Hidden);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startFreshRound(0);
    if (HasFatalFailure()) return;
    game().round.level = c.level;
    c.bringAbout(*this);
    if (HasFatalFailure()) return;
    const Round before = game().round;

    manager().onFocusLost();
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "kelo.sav"));
    EXPECT_EQ(game().round.level, before.level);
    EXPECT_EQ(game().round.score, before.score);
    EXPECT_EQ(game().round.remaining, before.remaining);
    EXPECT_EQ(game().round.board.cleared, before.board.cleared);
    EXPECT_FALSE(game().scoreEntered) << "the round was ended for the save";
    EXPECT_TRUE(gRunning);
  }
}

// A round written when the window was left is resumed at most once: as
// soon as it goes on (unpaused, its clock running) or ends (given up), the
// file no longer brings it back; a round still standing paused still does.
TEST_F(RoundCloseTest, ARoundWrittenWhenTheWindowWasLeftIsTakenUpOnceItGoesOn) {
  struct Case {
    const char* name;
    std::function<void(RoundCloseTest&)> then;
    bool waiting;  // kelo.sav still brings the round back
  };
  const std::vector<Case> cases = {
      {"still paused", [](RoundCloseTest& t) { t.ticks(100); }, true},
      {"unpaused, its clock running",
       [](RoundCloseTest& t) {
         ASSERT_TRUE(t.tickUntil([&] { return t.game().pauseCover->state() == Element::Shown; }, 200));
         t.tap(kPauseButtonX, kPauseButtonY);
         ASSERT_TRUE(t.tickUntil([&] { return t.game().round.clockRunning; }, 200));
         t.ticks(1);
       },
       false},
      {"given up from the in-game menu",
       [](RoundCloseTest& t) {
         ASSERT_TRUE(t.tickUntil([&] { return t.game().pauseCover->state() == Element::Shown; }, 200));
         t.tap(kMenuButtonX, kMenuButtonY);
         ASSERT_TRUE(t.tickUntil([&] { return t.game().gameMenuPanel->state() == Element::Shown; }, 200));
         t.tap(kMainMenuX, kChoiceY);
         ASSERT_TRUE(t.tickUntil(
             [&] { return t.manager().current() == t.manager().screen(ScreenManager::kMainMenu); }, 300));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startFreshRound(0);
    if (HasFatalFailure()) return;
    manager().onFocusLost();
    c.then(*this);
    if (HasFatalFailure()) return;
    EXPECT_EQ(roundWaiting(), c.waiting);
    // Killed now: the next start.
    startProgram();
    EXPECT_EQ(manager().current() == &game(), c.waiting);
  }
}

// Settings still waiting for their spaced write reach the disk when the
// window is left, as they do when the program is.
TEST_F(RoundCloseTest, LeavingTheWindowWritesTheSettingsStillWaiting) {
  startProgram();
  ticks(5);
  const std::filesystem::path scores = folder_.path() / "ScoreList.sav";
  gVolume = 0x2000;
  ticks(1);
  ASSERT_EQ(savedscores::read(scores).volume, 0x2000u);
  gVolume = 0x3000;  // within the second: waits
  ticks(1);
  ASSERT_EQ(savedscores::read(scores).volume, 0x2000u);
  manager().onFocusLost();
  EXPECT_EQ(savedscores::read(scores).volume, 0x3000u);
}

}  // namespace
