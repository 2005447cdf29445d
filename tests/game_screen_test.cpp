// The round on the game screen, played through the pen where the player
// acts: the fresh round, the clock, scoring at the three difficulties, level
// ends, losing by time and by a stuck board, hints and shuffles, pause and
// music, the in-game menu, the level-done and finish panels.
#include <gtest/gtest.h>

#include "app/AppGameContext.h"
#include "game/AidButton.h"
#include "game/FinishPanel.h"
#include "game/GameMenuPanel.h"
#include "game/GameOverBanner.h"
#include "game/LevelDonePanel.h"
#include "game/SettingsPanel.h"
#include "game/SideBar.h"
#include "game/TileSetPanel.h"
#include "game/TimeBar.h"
#include "game_test_support.h"
#include "rules/tests/board_fixture.h"

using namespace gametest;

namespace {

class GameScreenTest : public GameGlobals {
 protected:
  // A round started at `difficulty` and played until the screen is Shown.
  GameScreen& begin(int difficulty = 0) {
    gDifficulty = difficulty;
    screen_ = std::make_unique<GameScreen>(appContext());
    screen_->setHost(&uitest::appHost());
    screen_->start();
    EXPECT_TRUE(runUntil(*screen_, [&] { return screen_->state() == Element::Shown; }, 100));
    gameFrame(*screen_);
    platform_.effects.clear();
    return *screen_;
  }
  GameScreen& g() { return *screen_; }
  int remaining() { return g().round.remaining; }
  int hints() { return g().round.hints; }
  int shuffles() { return g().round.shuffles; }
  // Lays a board with two a's side by side (a removable pair) and more.
  void smallBoard(const boardtest::Picture& rows) {
    boardtest::load(g().round.board, rows);
    g().round.board.originX = toFixed(40);
    g().round.board.originY = toFixed(40);
    g().round.board.findMove();
  }
  // Removes every pair by the hint, tapping with the pen, until cleared.
  void clearBoard() {
    for (int i = 0; i < 200 && !g().round.board.cleared; ++i) {
      if (g().board->state() == Element::Shown && g().round.selection.empty() && g().round.pathTimer == 0) {
        ASSERT_TRUE(tapHintPair(g()));
      }
      gameFrame(g());
    }
    ASSERT_TRUE(g().round.board.cleared);
  }

  std::unique_ptr<GameScreen> screen_;
};

TEST_F(GameScreenTest, AFreshRoundAndItsChildrenInOrder) {
  gScore->setValue(77);
  GameScreen& s = begin(1);
  EXPECT_EQ(hints(), 5);
  EXPECT_EQ(shuffles(), 5);
  EXPECT_EQ(s.round.score, 0);
  EXPECT_EQ(gScore->value(), 0);  // the name entry's copy follows the round
  EXPECT_EQ(s.round.level, 0);
  EXPECT_EQ(s.round.difficulty, 1);
  EXPECT_EQ(s.sideBar->levelNumber().value(), 1);
  EXPECT_EQ(s.round.board.columns, 9);
  EXPECT_EQ(s.board->state(), Element::Shown);
  EXPECT_TRUE(s.playing);
  EXPECT_TRUE(s.roundInProgress());

  const std::vector<const Element*> main = {s.sideBar, s.board, s.timeBar, s.settingsButton, s.pauseButton,
                                            s.tileSetButton, s.menuButton, s.hintButton, s.shuffleButton};
  const std::vector<const Element*> later = {s.tileSetPanel, s.pauseCover, s.settingsPanel, s.levelDonePanel,
                                             s.finishPanel, s.gameOverBanner, s.gameMenuPanel};
  const std::vector<Button*> buttons = {s.tileSetPanel, s.settingsButton, s.pauseButton, s.tileSetButton,
                                              s.settingsPanel, s.menuButton, s.levelDonePanel, s.finishPanel,
                                              s.gameMenuPanel, s.hintButton, s.shuffleButton};
  ASSERT_EQ(s.mainChildren().size(), main.size());
  for (size_t i = 0; i < main.size(); ++i) EXPECT_EQ(s.mainChildren()[i].get(), main[i]) << i;
  ASSERT_EQ(s.laterChildren().size(), later.size());
  for (size_t i = 0; i < later.size(); ++i) EXPECT_EQ(s.laterChildren()[i].get(), later[i]) << i;
  EXPECT_EQ(s.buttons(), buttons);
}

// The clock counts game frames on the 11 ms grid: a unit is 500, 600 or
// 900 ms rounded to whole frames (45, 55, 82), and its first half flashes.
TEST_F(GameScreenTest, ClockTakesTheFirstUnitAtOnceThenOnePerUnitOfTheDifficulty) {
  struct Case {
    int difficulty;
    int unit;  // game frames
  };
  for (const Case c : {Case{0, 45}, Case{1, 55}, Case{2, 82}}) {
    SCOPED_TRACE(c.difficulty);
    GameScreen& s = begin(c.difficulty);
    EXPECT_LT(remaining(), 142);  // the frames in play so far took their units
    ASSERT_TRUE(s.round.clockRunning);
    // As at the start of a round: the first frame takes a unit at once.
    s.round.remaining = 142;
    s.round.unitFrames = 0;
    s.passFrames(1);
    EXPECT_EQ(remaining(), 141);
    EXPECT_EQ(s.round.unitFrames, c.unit);
    s.passFrames(c.unit - c.unit / 2);
    EXPECT_TRUE(s.round.flashOn);  // the last frame of the unit's first half
    s.passFrames(1);
    EXPECT_FALSE(s.round.flashOn);
    s.passFrames(c.unit / 2 - 1);  // the unit is spent; the next frame takes one
    EXPECT_EQ(remaining(), 141);
    EXPECT_EQ(s.round.unitFrames, 0);
    s.passFrames(1);
    EXPECT_EQ(remaining(), 140);
  }
}

// Frames the resting loop slept through pass for the round as frames it
// ran: 100 frames passed one by one or in uneven batches leave the same
// clock.
TEST_F(GameScreenTest, FramesPassedInBatchesRunTheClockAsFramesOneByOne) {
  GameScreen& s = begin(0);
  ASSERT_TRUE(s.round.clockRunning);
  s.round.remaining = 142;
  s.round.unitFrames = 0;
  const uint64_t start = s.round.frame;
  for (int i = 0; i < 100; ++i) s.passFrames(1);
  const int32_t oneByOneRemaining = s.round.remaining;
  const int32_t oneByOneUnit = s.round.unitFrames;
  ASSERT_EQ(s.round.frame - start, 100u);
  ASSERT_EQ(oneByOneRemaining, 142 - 3);  // the first frame's unit, then 45 frames each

  s.round.remaining = 142;
  s.round.unitFrames = 0;
  for (uint32_t batch : {4u, 0u, 1u, 45u, 13u, 2u, 30u, 5u}) s.passFrames(batch);
  EXPECT_EQ(s.round.remaining, oneByOneRemaining);
  EXPECT_EQ(s.round.unitFrames, oneByOneUnit);
  EXPECT_EQ(s.round.frame - start, 200u);
}

TEST_F(GameScreenTest, TheClockStandsWhileThePauseCoverIsUp) {
  GameScreen& s = begin();
  tap(s, kSmallX, kPauseY);
  gameFrames(s, 60);
  EXPECT_FALSE(s.round.clockRunning);
  const int before = remaining();
  gameFrames(s, 200);
  EXPECT_EQ(remaining(), before);
}

TEST_F(GameScreenTest, PairPointsAndTimeBackAtEachDifficulty) {
  struct Case {
    int difficulty;
    int level;
    int points;
  };
  const Case cases[] = {{0, 0, 3}, {0, 7, 3}, {1, 0, 5}, {1, 3, 8}, {2, 0, 15}, {2, 3, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " level " << c.level);
    GameScreen& s = begin(c.difficulty);
    s.round.level = c.level;
    s.round.remaining = 140;
    ASSERT_TRUE(tapHintPair(s));
    gameFrame(s);
    EXPECT_EQ(s.round.score, c.points);
    EXPECT_EQ(remaining(), 142);  // 140 + 5, capped
    EXPECT_EQ(platform_.count("blast.wav"), 1);
    s.round.remaining = 100;
    gameFrames(s, 6);
    ASSERT_TRUE(tapHintPair(s));
    gameFrame(s);
    EXPECT_GE(remaining(), 104);  // 100 + 5, less at most one unit of clock
  }
}

TEST_F(GameScreenTest, LevelClearBonusThenTheLevelDonePanelMovesTheTimeIntoItsTotal) {
  GameScreen& s = begin(1);
  smallBoard({"....", ".aa.", "...."});
  s.round.hints = 3;
  s.round.score = 100;
  s.round.remaining = 50;
  ASSERT_TRUE(tapHintPair(s));
  gameFrame(s);                                      // removal: +5 points, +5 units
  ASSERT_TRUE(s.round.board.cleared);
  EXPECT_TRUE(runUntil(s, [&] { return s.levelDonePanel->state() != Element::Hidden; }, 20));
  // 10 per shuffle left (5) and per hint left (3), before they grow
  EXPECT_EQ(s.round.score, 105 + 80);
  EXPECT_EQ(s.levelDonePanel->total().value(), 185);
  EXPECT_EQ(shuffles(), 6);
  EXPECT_EQ(hints(), 4);
  EXPECT_EQ(platform_.count("pass.wav"), 1);
  ASSERT_TRUE(runUntil(s, [&] { return s.levelDonePanel->state() == Element::Shown; }, 100));
  const int units = remaining();
  const int total = s.levelDonePanel->total().value();
  gameFrames(s, 3);
  EXPECT_EQ(remaining(), units - 3);
  EXPECT_EQ(s.levelDonePanel->total().value(), total + 3 * 10);  // 2 x (level 0 + 5) a unit

  // The panel's inner button: the rest at once, then level 2.
  tap(s, 140, 160);
  EXPECT_EQ(s.round.score, total + units * 10);
  EXPECT_EQ(s.round.level, 1);
  EXPECT_EQ(s.sideBar->levelNumber().value(), 2);
  EXPECT_EQ(remaining(), 142);
  EXPECT_FALSE(s.round.board.cleared);
  EXPECT_EQ(s.board->state(), Element::Entering);
  EXPECT_EQ(platform_.count("btnup.wav"), 1);
}

TEST_F(GameScreenTest, TimeOutLosesWithTheBannerForSeventyFrames) {
  for (int score : {0, 5}) {
    SCOPED_TRACE(score);
    GameScreen& s = begin();
    s.round.score = score;
    s.round.remaining = 1;
    s.round.unitFrames = 0;
    gameFrame(s);  // the clock takes the last unit
    EXPECT_EQ(remaining(), 0);
    gScreenChangePending = false;
    gameFrame(s);
    EXPECT_EQ(platform_.count("gamefail.wav"), 1);
    EXPECT_EQ(s.gameOverBanner->state(), Element::Entering);
    EXPECT_EQ(s.endCountdown, 70);
    EXPECT_FALSE(s.roundInProgress());
    gameFrames(s, 69);
    EXPECT_FALSE(gScreenChangePending);
    gameFrame(s);
    ASSERT_TRUE(gScreenChangePending);
    // no high-score table here: the lowest entry counts as 0
    EXPECT_EQ(gNextScreen, score > 0 ? ScreenManager::kNameEntry : ScreenManager::kMainMenu);
    platform_.effects.clear();
  }
}

TEST_F(GameScreenTest, StuckBoardShufflesItselfAndLosesWithNoShuffleLeft) {
  GameScreen& s = begin();
  // b b go; the c's and d's block each other in a square: stuck.
  smallBoard({"......", ".bbcd.", "...dc.", "......"});
  s.round.shuffles = 1;
  ASSERT_TRUE(tapHintPair(s));
  gameFrame(s);
  ASSERT_TRUE(s.round.board.stuck);
  EXPECT_TRUE(runUntil(s, [&] { return s.board->state() == Element::Leaving; }, 10));
  EXPECT_EQ(shuffles(), 0);
  EXPECT_EQ(platform_.count("shuffle.wav"), 1);
  EXPECT_TRUE(runUntil(s, [&] { return s.board->state() == Element::Shown; }, 100));
  EXPECT_FALSE(s.round.board.stuck);
  EXPECT_TRUE(s.round.board.findMove());
  EXPECT_FALSE(s.round.reshufflePending);

  // The same again with no shuffle left: lost at once, whatever the time.
  smallBoard({"......", ".bbcd.", "...dc.", "......"});
  ASSERT_TRUE(tapHintPair(s));
  gameFrames(s, 6);
  EXPECT_EQ(platform_.count("gamefail.wav"), 1);
  EXPECT_NE(s.gameOverBanner->state(), Element::Hidden);
  EXPECT_EQ(remaining() > 100, true);
}

TEST_F(GameScreenTest, HintAndShuffleButtonsCountsAndSounds) {
  GameScreen& s = begin();
  tap(s, kSmallX, kHintY);
  EXPECT_EQ(hints(), 4);
  EXPECT_TRUE(s.round.hintShown);
  tap(s, kSmallX, kHintY);  // already shown: nothing used, still the sound
  EXPECT_EQ(hints(), 4);
  EXPECT_EQ(platform_.count("hint.wav"), 2);
  s.round.hintShown = false;
  s.round.hints = 0;
  tap(s, kSmallX, kHintY);
  EXPECT_FALSE(s.round.hintShown);
  EXPECT_EQ(platform_.count("hint.wav"), 3);

  tap(s, kSmallX, kShuffleY);
  EXPECT_EQ(shuffles(), 4);
  EXPECT_EQ(platform_.count("shuffle.wav"), 1);
  EXPECT_EQ(s.board->state(), Element::Leaving);
  tap(s, kSmallX, kShuffleY);  // busy now: the press is refused
  EXPECT_EQ(shuffles(), 4);
  EXPECT_TRUE(runUntil(s, [&] { return s.board->state() == Element::Shown; }, 100));
  s.round.shuffles = 0;
  tap(s, kSmallX, kShuffleY);
  EXPECT_EQ(platform_.count("shuffle.wav"), 1);
  EXPECT_EQ(s.board->state(), Element::Shown);
}

TEST_F(GameScreenTest, ShuffleAsTheLastPairGoesDoesNotShuffleAnEmptyBoard) {
  GameScreen& s = begin();
  smallBoard({"....", ".aa.", "...."});
  ASSERT_TRUE(tapHintPair(s));
  gameFrame(s);
  ASSERT_TRUE(s.round.board.cleared);
  ASSERT_GT(s.round.pathTimer, 0);
  tap(s, kSmallX, kShuffleY);  // within the line's last updates
  EXPECT_TRUE(s.round.reshufflePending);
  // The board leaves, comes back empty, and the level ends as usual.
  EXPECT_TRUE(runUntil(s, [&] { return s.levelDonePanel->state() != Element::Hidden; }, 200));
  EXPECT_FALSE(s.round.reshufflePending);
}

TEST_F(GameScreenTest, PauseHidesTheBoardAndMusicAndBringsThemBack) {
  gMusicOn = true;
  GameScreen& s = begin();
  EXPECT_TRUE(platform_.musicPlaying);
  tap(s, kSmallX, kPauseY);
  EXPECT_FALSE(s.playing);
  EXPECT_FALSE(platform_.musicPlaying);
  EXPECT_EQ(s.pauseCover->state(), Element::Entering);
  EXPECT_EQ(s.board->state(), Element::Leaving);
  EXPECT_EQ(platform_.count("btnup.wav"), 1);
  gameFrames(s, 40);
  // a tap on the covered board never reaches it
  gPenX = toFixed(cellX(s.round.board, 1));
  gPenY = toFixed(cellY(s.round.board, 1));
  s.onPenDown(gPenX, gPenY);
  s.onPenUp(gPenX, gPenY);
  EXPECT_TRUE(s.round.selection.empty());
  tap(s, kSmallX, kPauseY);
  EXPECT_TRUE(s.playing);
  EXPECT_TRUE(platform_.musicPlaying);
  EXPECT_TRUE(runUntil(s, [&] { return s.board->state() == Element::Shown; }, 100));
}

TEST_F(GameScreenTest, MenuClosedByItsButtonLeavesPlayingOffSoThePauseButtonResumesFirst) {
  gMusicOn = true;
  GameScreen& s = begin();
  tap(s, kSmallX, kMenuY);
  EXPECT_EQ(s.gameMenuPanel->state(), Element::Entering);
  EXPECT_FALSE(s.playing);
  EXPECT_TRUE(runUntil(s, [&] { return !s.isBusy(); }, 100));
  tap(s, kSmallX, kMenuY);  // closes the menu, starts the board
  EXPECT_EQ(s.gameMenuPanel->state(), Element::Leaving);
  EXPECT_EQ(s.board->state(), Element::Entering);
  EXPECT_FALSE(s.playing);
  EXPECT_TRUE(runUntil(s, [&] { return !s.isBusy(); }, 100));
  gMusic->pause();
  tap(s, kSmallX, kPauseY);  // only resumes
  EXPECT_TRUE(s.playing);
  EXPECT_TRUE(platform_.musicPlaying);
  EXPECT_EQ(s.pauseCover->state(), Element::Hidden);
  EXPECT_TRUE(runUntil(s, [&] { return !s.isBusy(); }, 100));
  tap(s, kSmallX, kPauseY);  // now pauses
  EXPECT_FALSE(s.playing);
  EXPECT_EQ(s.pauseCover->state(), Element::Entering);

  // Reopened and the resume choice taken: the board comes back, playing.
  EXPECT_TRUE(runUntil(s, [&] { return !s.isBusy(); }, 100));
  tap(s, kSmallX, kMenuY);
  EXPECT_EQ(s.pauseCover->state(), Element::Leaving);
  EXPECT_TRUE(runUntil(s, [&] { return !s.isBusy(); }, 100));
  tap(s, 140, 150);  // choice 2
  EXPECT_TRUE(s.playing);
  EXPECT_EQ(s.board->state(), Element::Entering);
}

TEST_F(GameScreenTest, MenuOverTheLevelDonePanelDealsTheNextLevelBehindIt) {
  GameScreen& s = begin(2);
  smallBoard({"....", ".aa.", "...."});
  ASSERT_TRUE(tapHintPair(s));
  ASSERT_TRUE(runUntil(s, [&] { return s.levelDonePanel->state() == Element::Shown; }, 200));
  const int units = remaining();
  const int total = s.levelDonePanel->total().value();
  tap(s, kSmallX, kMenuY);
  EXPECT_EQ(s.round.score, total + units * 20);  // 4 x (level 0 + 5)
  EXPECT_EQ(s.round.level, 1);
  EXPECT_EQ(s.board->state(), Element::Leaving);  // dealt, and taken away behind the menu
  EXPECT_EQ(s.round.board.columns, 10);
  EXPECT_EQ(s.gameMenuPanel->state(), Element::Entering);
}

TEST_F(GameScreenTest, ClearingTheEleventhLevelShowsTheFinishPanelAndItsButtonEndsTheRound) {
  GameScreen& s = begin(1);
  s.round.level = 10;
    smallBoard({"....", ".aa.", "...."});
  s.round.score = 0;
  s.round.remaining = 20;
  ASSERT_TRUE(tapHintPair(s));
  ASSERT_TRUE(runUntil(s, [&] { return s.finishPanel->state() == Element::Shown; }, 200));
  EXPECT_EQ(s.levelDonePanel->state(), Element::Hidden);
  EXPECT_FALSE(s.roundInProgress());
  const int score = s.round.score;
  EXPECT_EQ(score, 15 + 100);  // pair at level 10, then 10 per aid left
  const int units = remaining();
  gScreenChangePending = false;
  tap(s, 140, 160);
  EXPECT_EQ(s.round.score, score + units * 30);  // 2 x (10 + 5) a unit
  EXPECT_EQ(remaining(), 0);
  EXPECT_TRUE(gScreenChangePending);
  EXPECT_EQ(gNextScreen, ScreenManager::kNameEntry);
  EXPECT_EQ(s.finishPanel->state(), Element::Leaving);
}

// A tap on the finish panel while it still slides in would count the time
// bonus and ask for the next screen while the game screen cannot leave yet
// (a panel entering), so the round ended half: the bonus in, the screen
// kept. The panel answers only once it stands, like the in-game menu.
TEST_F(GameScreenTest, TheFinishPanelAnswersOnlyOnceItStands) {
  GameScreen& s = begin(1);
  s.round.level = 10;
    smallBoard({"....", ".aa.", "...."});
  s.round.remaining = 20;
  ASSERT_TRUE(tapHintPair(s));
  // Far enough in that the tap lands on the panel's inner button.
  ASSERT_TRUE(runUntil(
      s, [&] { return s.finishPanel->state() == Element::Entering && s.finishPanel->x() > toFixed(40); }, 200));
  const int score = s.round.score;
  const int units = remaining();
  gScreenChangePending = false;
  tap(s, 140, 160);
  EXPECT_EQ(s.round.score, score) << "no bonus while the panel slides";
  EXPECT_EQ(remaining(), units);
  EXPECT_FALSE(gScreenChangePending);
  EXPECT_FALSE(s.finishPanel->primed());
  ASSERT_TRUE(runUntil(s, [&] { return s.finishPanel->state() == Element::Shown; }, 200));
  tap(s, 140, 160);
  EXPECT_EQ(s.round.score, score + units * 30);
  EXPECT_TRUE(gScreenChangePending);
  EXPECT_EQ(gNextScreen, ScreenManager::kNameEntry);
  EXPECT_EQ(s.finishPanel->state(), Element::Leaving);
}

TEST_F(GameScreenTest, SettingsAndTileSetPanelsTakeTheBoardAwayAndGiveItBack) {
  GameScreen& s = begin();
  tap(s, kSmallX, kSettingsY);
  EXPECT_EQ(s.settingsPanel->state(), Element::Entering);
  EXPECT_FALSE(s.playing);
  EXPECT_TRUE(runUntil(s, [&] { return !s.isBusy(); }, 100));
  tap(s, kSmallX, kTileSetY);  // the chooser takes the settings' place
  EXPECT_EQ(s.tileSetPanel->state(), Element::Entering);
  EXPECT_EQ(s.settingsPanel->state(), Element::Leaving);
  EXPECT_TRUE(runUntil(s, [&] { return !s.isBusy(); }, 100));
  // Second column, second row: tile set 3, the board back, the chooser gone.
  gPenX = toFixed(170);
  gPenY = toFixed(140);
  s.onPenDown(gPenX, gPenY);
  s.onPenUp(gPenX, gPenY);
  EXPECT_EQ(gTileSet, 3);
  EXPECT_TRUE(s.playing);
  EXPECT_EQ(s.tileSetPanel->state(), Element::Leaving);
  EXPECT_EQ(s.board->state(), Element::Entering);
}

// The menu tapped while the board is still fading in (after a shuffle, over
// the level-done panel, as the round begins): the board must not come into
// play behind the menu. The clock stands and no tile takes a tap.
TEST_F(GameScreenTest, TheMenuOverABoardFadingInStopsTheClockAndTheTiles) {
  enum class Before { Shuffle, LevelDone, RoundStart };
  struct Case {
    const char* name;
    Before before;
    int frames;  // game frames of the board's fade-in before the menu is tapped
  };
  const Case cases[] = {
      {"first frame after a shuffle", Before::Shuffle, 0},
      {"mid fade after a shuffle", Before::Shuffle, 4},
      {"last frames after a shuffle", Before::Shuffle, 9},
      {"over the level-done panel", Before::LevelDone, 0},
      {"as the round begins", Before::RoundStart, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameScreen& s = begin();
    if (c.before == Before::Shuffle) {
      tap(s, kSmallX, kShuffleY);
      ASSERT_TRUE(runUntil(s, [&] { return s.board->state() == Element::Entering; }, 100));
    } else if (c.before == Before::LevelDone) {
      smallBoard({"....", ".aa.", "...."});
      ASSERT_TRUE(tapHintPair(s));
      ASSERT_TRUE(runUntil(s, [&] { return s.levelDonePanel->state() == Element::Shown; }, 200));
    } else {
      s.leave();
      ASSERT_TRUE(runUntil(s, [&] { return s.state() == Element::Hidden; }, 200));
      s.start();
    }
    gameFrames(s, c.frames);
    tap(s, kSmallX, kMenuY);
    ASSERT_NE(s.gameMenuPanel->state(), Element::Hidden);
    gameFrames(s, 40);
    ASSERT_EQ(s.gameMenuPanel->state(), Element::Shown);
    const int units = remaining();
    gameFrames(s, 300);
    EXPECT_EQ(remaining(), units) << "the clock ran behind the menu";
    EXPECT_NE(s.board->state(), Element::Shown);
    ASSERT_TRUE(s.round.board.findMove());
    tapCell(s, s.round.board.hintA.column, s.round.board.hintA.row);
    EXPECT_TRUE(s.round.selection.empty()) << "a tile took a tap behind the menu";
    // Resume brings the board back into play.
    tap(s, 140, 150);
    ASSERT_TRUE(runUntil(s, [&] { return s.board->state() == Element::Shown && !s.isBusy(); }, 200));
    gameFrames(s, 100);
    EXPECT_LT(remaining(), units);
  }
}

// A hint is bought for one board: neither the next level's board nor the
// next round's comes with it shown.
TEST_F(GameScreenTest, AHintIsNotCarriedIntoTheNextBoard) {
  struct Case {
    const char* name;
    bool nextRound;
  };
  for (const Case& c : {Case{"bought as the level's last pair goes", false}, Case{"bought, then a new round", true}}) {
    SCOPED_TRACE(c.name);
    GameScreen& s = begin();
    if (c.nextRound) {
      tap(s, kSmallX, kHintY);
      ASSERT_TRUE(s.round.hintShown);
      s.leave();
      ASSERT_TRUE(runUntil(s, [&] { return s.state() == Element::Hidden; }, 200));
      s.start();
      EXPECT_EQ(hints(), 5);
    } else {
      smallBoard({"....", ".aa.", "...."});
      ASSERT_TRUE(tapHintPair(s));
      gameFrame(s);
      ASSERT_TRUE(s.round.board.cleared);
      tap(s, kSmallX, kHintY);  // within the line's last updates
      ASSERT_TRUE(s.round.hintShown);
      ASSERT_TRUE(runUntil(s, [&] { return s.levelDonePanel->state() == Element::Shown; }, 200));
      tap(s, 140, 160);  // on to the next level
      ASSERT_EQ(s.round.level, 1);
    }
    EXPECT_FALSE(s.round.hintShown);
    ASSERT_TRUE(runUntil(s, [&] { return s.board->state() == Element::Shown; }, 200));
    gameFrames(s, 30);
    EXPECT_FALSE(s.board->hintFlashOn);
  }
}

// The window left (focus lost or minimised) in each situation of a round:
// a round in play pauses behind the pause cover at the first frame it can,
// and the player resumes it with the pause button; where the clock already
// stands nothing changes.
TEST_F(GameScreenTest, LeavingTheWindowPausesTheRound) {
  enum class Situation { InPlay, FadingIn, CoverLeaving, MenuUp, LevelDone };
  struct Case {
    const char* name;
    Situation situation;
    bool pauses;
  };
  const Case cases[] = {
      {"in play", Situation::InPlay, true},
      {"board fading in after a shuffle", Situation::FadingIn, true},
      {"pause cover just lifted", Situation::CoverLeaving, true},
      {"menu up", Situation::MenuUp, false},
      {"level-done panel up", Situation::LevelDone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMusicOn = true;
    GameScreen& s = begin();
    switch (c.situation) {
      case Situation::InPlay:
        break;
      case Situation::FadingIn:
        tap(s, kSmallX, kShuffleY);
        ASSERT_TRUE(runUntil(s, [&] { return s.board->state() == Element::Entering; }, 100));
        break;
      case Situation::CoverLeaving:
        tap(s, kSmallX, kPauseY);
        ASSERT_TRUE(runUntil(s, [&] { return !s.isBusy(); }, 100));
        tap(s, kSmallX, kPauseY);
        ASSERT_EQ(s.pauseCover->state(), Element::Leaving);
        break;
      case Situation::MenuUp:
        tap(s, kSmallX, kMenuY);
        ASSERT_TRUE(runUntil(s, [&] { return !s.isBusy(); }, 100));
        break;
      case Situation::LevelDone:
        smallBoard({"....", ".aa.", "...."});
        ASSERT_TRUE(tapHintPair(s));
        ASSERT_TRUE(runUntil(s, [&] { return s.levelDonePanel->state() == Element::Shown; }, 200));
        break;
    }
    s.pauseWhileAway();
    const int units = remaining();
    const int level = s.round.level;
    gameFrames(s, 300);
    if (!c.pauses) {
      EXPECT_EQ(s.pauseCover->state(), Element::Hidden);
      EXPECT_EQ(s.round.level, level);
      if (c.situation == Situation::MenuUp) {
        EXPECT_EQ(remaining(), units);
        EXPECT_EQ(s.gameMenuPanel->state(), Element::Shown);
      }
      continue;
    }
    EXPECT_EQ(s.pauseCover->state(), Element::Shown);
    EXPECT_EQ(s.board->state(), Element::Hidden);
    EXPECT_FALSE(s.playing);
    EXPECT_FALSE(platform_.musicPlaying);
    EXPECT_LE(units - remaining(), 1) << "the clock ran while the window was left";
    const int paused = remaining();
    gameFrames(s, 300);
    EXPECT_EQ(remaining(), paused);
    // The player comes back and resumes with the pause button.
    tap(s, kSmallX, kPauseY);
    EXPECT_TRUE(s.playing);
    EXPECT_TRUE(platform_.musicPlaying);
    ASSERT_TRUE(runUntil(s, [&] { return s.board->state() == Element::Shown && !s.isBusy(); }, 200));
    gameFrames(s, 100);
    EXPECT_LT(remaining(), paused);
  }
}

TEST_F(GameScreenTest, ReshufflePendingFromAnEarlierRoundIsNotCarriedIn) {
  GameScreen& s = begin();
  s.round.reshufflePending = 1;
  s.leave();
  s.start();
  EXPECT_FALSE(s.round.reshufflePending);
}

}  // namespace
