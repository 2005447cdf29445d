// Whole rounds through the real program loop on the headless platform. A
// player bot looks at the screen after every game frame and acts only
// with the pen: it chooses the difficulty on the main menu, taps the pair
// the move search finds, presses the level-done and finish buttons, and
// closes the window. Also: the example round saved by closing the window
// and resumed, paused, at the next start.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "game/Board.h"
#include "game/FinishPanel.h"
#include "game/GameOverBanner.h"
#include "game/GameScreen.h"
#include "game/LevelDonePanel.h"
#include "game/SideBar.h"
#include "game/TimeBar.h"
#include "media/ArchiveWriter.h"
#include "media/NumberImage.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/bot_platform.h"
#include "ui_fixtures.h"

namespace {

using platform::Event;
using platform::EventKind;

using bottest::BotPlatform;
using bottest::gameOnScreen;

class GameEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writeArchive(home_.path() / "kelo.dat", {uitest::solidPicture(101, 240, 320, 0x1234)}));
  }
  int run(BotPlatform::Player player, const std::string& text = "wait 60000\n") {
    platform::HeadlessScript script;
    std::string error;
    EXPECT_TRUE(script.parse(text, error)) << error;
    platform::HeadlessConfig config;
    config.home = home_.path();
    config.script = script.commands();
    BotPlatform platform(std::move(config), std::move(player));
    Options options;
    options.headless = true;
    return runProgram(platform, options);
  }
  std::string saveFile() {
    std::ifstream in(home_.path() / "kelo.sav", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  uitest::TempFolder home_;
};

// What a round ended with.
struct Outcome {
  bool ended = false;
  int requested = -2;     // the screen asked for at the end
  int expected = -3;      // 3 if the score beat the table's lowest, else 0
  int levelsCleared = 0;
  int score = 0;
  bool won = false;
};

// The bot: difficulty chosen from the menu, then every pair it can see.
BotPlatform::Player player(int difficulty, bool plays, Outcome& outcome) {
  int menuFrames = 0;
  int chosen = 0;
  return [=, &outcome](BotPlatform& p) mutable {
    if (outcome.ended) return;
    if (gScreenManager && gScreenManager->current() == gScreenManager->screen(ScreenManager::kMainMenu) &&
        chosen < 2) {
      ++menuFrames;
      if (menuFrames == 60) {
        p.tapAt(72, 60);  // play
        chosen = 1;
      } else if (menuFrames == 120) {
        p.tapAt(70 + 30 * difficulty, 180);  // the difficulty's button
        chosen = 2;
      }
      return;
    }
    GameScreen* g = gameOnScreen();
    if (!g) return;
    // The round's end asks for another screen (during an update, or from a
    // pen event that the next frame's change has already taken up).
    if (gNextScreen != ScreenManager::kGame) {
      outcome.ended = true;
      outcome.requested = gNextScreen;
      outcome.score = currentScore();
      outcome.expected = currentScore() > lowestHighScore() ? ScreenManager::kNameEntry : ScreenManager::kMainMenu;
      outcome.won = g->finishPanel->state() != Element::Hidden;
      p.close();
      return;
    }
    if (g->state() != Element::Shown || (p.gameFrames() % 2) != 0) return;
    if (g->finishPanel->state() == Element::Shown) {
      outcome.levelsCleared = 11;
      p.tapAt(140, 160);
    } else if (g->levelDonePanel->state() == Element::Shown) {
      ++outcome.levelsCleared;
      p.tapAt(140, 160);
    } else if (plays && g->board->state() == Element::Shown && g->round.selection.empty() &&
               g->round.pathTimer == 0 && g->round.board.findMove()) {
      const BoardModel& b = g->round.board;
      for (const CellPos& c : {b.hintA, b.hintB})
        p.tapAt(fixedToInt(b.originX) + 20 * c.column + 10, fixedToInt(b.originY) + 20 * c.row + 10);
    }
  };
}

TEST_F(GameEndToEnd, FullRoundsAtEachDifficultyEndOnTheFinishPanel) {
  for (int difficulty = 0; difficulty < 3; ++difficulty) {
    SCOPED_TRACE(difficulty);
    Outcome outcome;
    EXPECT_EQ(run(player(difficulty, true, outcome)), 0);
    ASSERT_TRUE(outcome.ended) << "levels cleared " << outcome.levelsCleared;
    EXPECT_TRUE(outcome.won);
    EXPECT_EQ(outcome.levelsCleared, 11);
    EXPECT_GT(outcome.score, 0);
    EXPECT_EQ(outcome.requested, outcome.expected);
    EXPECT_FALSE(std::filesystem::exists(home_.path() / "kelo.sav"));  // a finished round is not saved
  }
}

TEST_F(GameEndToEnd, ARoundNobodyPlaysIsLostWhenTheTimeRunsOut) {
  Outcome outcome;
  EXPECT_EQ(run(player(1, false, outcome)), 0);
  ASSERT_TRUE(outcome.ended);
  EXPECT_FALSE(outcome.won);
  EXPECT_EQ(outcome.score, 0);
  EXPECT_EQ(outcome.requested, ScreenManager::kMainMenu);
  EXPECT_EQ(outcome.requested, outcome.expected);
}

TEST_F(GameEndToEnd, TheExampleRoundIsSavedByClosingTheWindowAndResumedPaused) {
  Outcome outcome;
  std::array<int32_t, BoardModel::kCellCount> grid{};
  BotPlatform::Player chooser = player(0, false, outcome);
  int inGame = 0;
  run([&](BotPlatform& p) {
    GameScreen* g = gameOnScreen();
    if (!g) return chooser(p);
    if (g->state() != Element::Shown || ++inGame != 30) return;
    g->round.level = 3;
    g->round.remaining = 90;
    g->round.score = 850;
    g->round.shuffles = 2;
    g->round.hints = 6;
    grid = g->round.board.grid;
    p.close();
  });
  std::string saved = saveFile();
  ASSERT_EQ(saved.size(), 677u);
  EXPECT_EQ(saved[0], 1);

  bool checked = false;
  int frames = 0;
  int menuFrames = 0;
  run([&](BotPlatform& p) {
    GameScreen* g = gameOnScreen();
    if (frames == 0) {
      ASSERT_NE(g, nullptr);  // straight into the round, not the main menu
    }
    if (!g) {
      if (++menuFrames == 20) p.close();
      return;
    }
    ++frames;
    if (frames == 1) {
      EXPECT_EQ(g->round.level, 3);
      EXPECT_EQ(g->sideBar->levelNumber().value(), 4);
      EXPECT_EQ(currentScore(), 850);
      EXPECT_EQ(g->round.shuffles, 2);
      EXPECT_EQ(g->round.hints, 6);
      EXPECT_EQ(g->round.remaining, 90);
      EXPECT_EQ(g->round.board.grid, grid);
      EXPECT_EQ(g->board->state(), Element::Hidden);
      EXPECT_NE(g->pauseCover->state(), Element::Hidden);
      const std::string now = saveFile();
      ASSERT_EQ(now.size(), 677u);
      EXPECT_EQ(now[0], 0);  // resumed at most once
      EXPECT_EQ(now.substr(1), saved.substr(1));
    } else if (frames == 80) {
      EXPECT_EQ(g->round.remaining, 90);  // paused: the clock stands
      p.tapAt(227, 129);                       // the pause button
    } else if (frames == 160) {
      EXPECT_EQ(g->board->state(), Element::Shown);
      EXPECT_LT(g->round.remaining, 90);  // and runs again
      checked = true;
      // Leave through the in-game menu's main-menu choice: no save.
      p.tapAt(227, 20);
    } else if (frames == 230) {
      p.tapAt(80, 150);
    }
  });
  EXPECT_TRUE(checked);
  const std::string after = saveFile();
  ASSERT_EQ(after.size(), 677u);
  EXPECT_EQ(after[0], 0);
}

// The window loses the focus in the middle of a round (the script's
// `focus out`): the round pauses behind the pause cover and its clock
// stands for as long as the player is away; coming back does not resume it,
// the pause button does.
TEST_F(GameEndToEnd, LosingTheFocusPausesTheRoundUntilThePlayerResumes) {
  int menuFrames = 0;
  int unitsAway = -1, unitsBack = -1;
  bool coverAway = false, coverBack = false, resumed = false;
  int unitsAfterResume = -1;
  auto bot = [&](BotPlatform& p) {
    const uint64_t frame = p.gameFrames();
    if (gScreenManager && gScreenManager->current() == gScreenManager->screen(ScreenManager::kMainMenu)) {
      ++menuFrames;
      if (menuFrames == 60) p.tapAt(72, 60);
      if (menuFrames == 120) p.tapAt(70, 180);
      return;
    }
    GameScreen* g = gameOnScreen();
    if (!g) return;
    // The script: focus out after frame 500, focus in after frame 1400.
    if (frame == 520) {
      unitsAway = g->round.remaining;
      coverAway = g->pauseCover->state() != Element::Hidden;
    } else if (frame == 1400) {
      coverAway = coverAway && g->pauseCover->state() == Element::Shown;
      unitsBack = g->round.remaining;
    } else if (frame == 1450) {
      coverBack = g->pauseCover->state() == Element::Shown;
      p.tapAt(227, 129);  // the pause button
    } else if (frame == 1450 + 60) {
      resumed = g->board->state() == Element::Shown && g->pauseCover->state() == Element::Hidden;
    } else if (frame == 1450 + 400) {
      unitsAfterResume = g->round.remaining;
    }
  };
  ASSERT_EQ(run(bot, "wait 500\nfocus out\nwait 900\nfocus in\nwait 600\nclose\n"), 0);
  EXPECT_TRUE(coverAway) << "no pause cover while the window was left";
  EXPECT_GT(unitsAway, 0);
  EXPECT_EQ(unitsBack, unitsAway) << "the clock ran while the window was left";
  EXPECT_TRUE(coverBack) << "coming back alone resumed the round";
  EXPECT_TRUE(resumed);
  EXPECT_LT(unitsAfterResume, unitsBack);
  // Closed while in play again: the round waits for the next start.
  const std::string saved = saveFile();
  ASSERT_EQ(saved.size(), 677u);
  EXPECT_EQ(saved[0], 1);
}

}  // namespace
