// The panels that slide over the board and answer the pen: the level-done
// and finish panels with their inner buttons, the in-game menu with its
// three choices, and the tile-set chooser with its six cells.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppGameContext.h"
#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "game/FinishPanel.h"
#include "game/GameMenuPanel.h"
#include "game/Board.h"
#include "game/GameScreen.h"
#include "game/LevelDonePanel.h"
#include "game/PrimedPanel.h"
#include "game/TileSetPanel.h"
#include "tests/game_displays_fixture.h"

namespace {

using namespace displaytest;

// Counts only the release click, "btnup.wav", among the effects the recording platform kept; cases
// clear the effects first, so the count covers one case.
class PanelsTest : public DisplayTest {
 protected:
  int buttonSounds() const { return effectsPlayed("btnup.wav"); }
};

struct Point {
  int x, y;
};

// Formats a point for the trace, e.g. {126, 111} gives "(126, 111)".
std::string at(Point p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// --- level-done panel -----------------------------------------------------

TEST_F(PanelsTest, LevelDoneInnerButtonPrimesOnlyWhenPressedInsideIt) {
  struct Case {
    Point press;
    bool primes;
  };
  // The panel rests at x 61, so its inner button covers x 61 + 65 = 126 to 153 (28 wide) and y 111
  // to 208 (98 high). The true cases are its two corners and its middle; the false ones lie one
  // pixel past each edge, plus a point on the panel well away from it.
  const std::vector<Case> cases = {
      {{126, 111}, true},  {{153, 208}, true},  {{140, 160}, true},  {{125, 160}, false},
      {{154, 160}, false}, {{140, 110}, false}, {{140, 209}, false}, {{80, 100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("press at " + at(c.press));
    // A new host drops the previous case's panel with the old host, so each case starts unprimed.
    freshHost();
    platform_.effects.clear();
    LevelDonePanel* panel = hostButton(new LevelDonePanel(appContext(), 0, 40));
    // All the rectangle numbers above are worked from this resting x.
    ASSERT_EQ(panel->x(), toFixed(61));
    down(c.press.x, c.press.y);
    EXPECT_EQ(panel->primed(), c.primes);
    // The pressed inner button is drawn at (x + 65, 111), 28 x 98, while
    // primed; the panel keeps its normal face.
    auto canvas = drawn(*panel);
    const uint16_t inner = c.primes ? kLevelDoneOverlay : kLevelDone;
    EXPECT_EQ(canvas->at(126, 111), inner);
    EXPECT_EQ(canvas->at(153, 208), inner);
    // One pixel outside each corner of the inner button, the panel's own face shows, whether
    // primed or not.
    EXPECT_EQ(canvas->at(125, 111), kLevelDone);
    EXPECT_EQ(canvas->at(154, 208), kLevelDone);
    EXPECT_EQ(canvas->at(126, 110), kLevelDone);
    EXPECT_EQ(canvas->at(126, 209), kLevelDone);
    // Released where it was pressed: primed, it acts and sounds once.
    up(c.press.x, c.press.y);
    // The release clears the priming either way; only a primed panel plays the click.
    EXPECT_FALSE(panel->primed());
    EXPECT_EQ(buttonSounds(), c.primes ? 1 : 0);
  }
}

// The panel covers x 61 to 165, so a release at x 200 is off it and the priming survives until the
// next release on the panel.
TEST_F(PanelsTest, LevelDoneReleaseOffThePanelKeepsItPrimedForTheNextTapAnywhereOnIt) {
  LevelDonePanel* panel = hostButton(new LevelDonePanel(appContext(), 0, 40));
  down(140, 160);
  up(200, 160);  // off the panel: no click
  EXPECT_TRUE(panel->primed());
  EXPECT_EQ(buttonSounds(), 0);
  EXPECT_EQ(drawn(*panel)->at(140, 160), kLevelDoneOverlay);
  // A later tap on the panel far from the inner button moves on.
  tap(70, 60);
  EXPECT_FALSE(panel->primed());
  EXPECT_EQ(buttonSounds(), 1);
  EXPECT_EQ(drawn(*panel)->at(140, 160), kLevelDone);
  tap(70, 60);
  EXPECT_EQ(buttonSounds(), 1) << "once acted, a tap on the panel does nothing";
  // Pressed beside the inner button and released on it: nothing either.
  down(70, 60);
  up(140, 160);
  EXPECT_FALSE(panel->primed());
  EXPECT_EQ(buttonSounds(), 1);
}

// The total's digits are stacked down the panel, each 8 rows tall and 6 wide, starting at x 61 +
// 28 = 89.
TEST_F(PanelsTest, LevelDoneTotalIsCentredOnY160AndTravelsWithThePanel) {
  LevelDonePanel* panel = hostButton(new LevelDonePanel(appContext(), 0, 40));
  panel->total().setValue(305);
  auto canvas = drawn(*panel);
  // Three digits centred on y 160: "3" over 164..171, "0" 156..163, "5" 148..155, at x 61 + 28.
  EXPECT_EQ(canvas->at(89, 164), digitColour(3));
  // The far corner of "3": x 89 + 5 = 94, row 171.
  EXPECT_EQ(canvas->at(89 + kDigitWidth - 1, 171), digitColour(3));
  EXPECT_EQ(canvas->at(89, 160), digitColour(0));
  EXPECT_EQ(canvas->at(89, 148), digitColour(5));
  // One row above, one row below and one column left of the digits show the panel face.
  EXPECT_EQ(canvas->at(89, 147), kLevelDone);
  EXPECT_EQ(canvas->at(89, 172), kLevelDone);
  EXPECT_EQ(canvas->at(88, 160), kLevelDone);

  panel->leave();
  // After 25 updates the panel is still leaving, so the digits must have moved with it rather than
  // staying at x 89.
  for (int i = 0; i < 25; ++i) panel->update();
  ASSERT_EQ(panel->state(), Element::Leaving);
  const int column = fixedToInt(panel->x() + toFixed(28));
  ASSERT_GT(column, 89);
  ASSERT_LT(column, 230);
  // Row 160 falls in "0", rows 156 to 163.
  EXPECT_EQ(drawn(*panel)->at(column, 160), digitColour(0));
}

TEST_F(PanelsTest, LevelDonePanelSlidesInFromTheLeftAndOutToTheRight) {
  LevelDonePanel panel(appContext(), 0, 40);
  // Before starting, the panel waits one panel width (105) left of the canvas edge.
  EXPECT_EQ(panel.x(), toFixed(-105));
  settle(panel);
  EXPECT_EQ(panel.x(), toFixed(61));
  EXPECT_EQ(panel.y(), toFixed(38));
  panel.leave();
  // At most 50 updates, so a panel that never hides fails instead of looping forever.
  for (int i = 0; i < 50 && panel.state() != Element::Hidden; ++i) panel.update();
  EXPECT_EQ(panel.state(), Element::Hidden);
  EXPECT_GE(panel.x(), toFixed(239));
}

// --- finish panel ---------------------------------------------------------

TEST_F(PanelsTest, FinishInnerButtonPrimesInItsFixedRectangle) {
  struct Case {
    Point press;
    bool primes;
  };
  // The inner button covers x 128 to 155 and y 117 to 201, the size of the 28 by 85 overlay; the
  // false cases are one pixel past each edge and a point elsewhere on the panel.
  const std::vector<Case> cases = {
      {{128, 117}, true},  {{155, 201}, true},  {{140, 150}, true},  {{127, 150}, false},
      {{156, 150}, false}, {{140, 116}, false}, {{140, 202}, false}, {{70, 250}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("press at " + at(c.press));
    freshHost();
    platform_.effects.clear();
    FinishPanel* panel = hostButton(new FinishPanel(appContext(), 0, 40));
    down(c.press.x, c.press.y);
    EXPECT_EQ(panel->primed(), c.primes);
    auto canvas = drawn(*panel);
    const uint16_t inner = c.primes ? kFinishOverlay : kFinishPanel;
    EXPECT_EQ(canvas->at(128, 117), inner);
    EXPECT_EQ(canvas->at(155, 201), inner);
    EXPECT_EQ(canvas->at(127, 117), kFinishPanel);
    EXPECT_EQ(canvas->at(156, 201), kFinishPanel);
    EXPECT_EQ(canvas->at(128, 202), kFinishPanel);
    up(c.press.x, c.press.y);
    EXPECT_FALSE(panel->primed());
    EXPECT_EQ(buttonSounds(), c.primes ? 1 : 0);
  }
}

TEST_F(PanelsTest, FinishReleaseOffThePanelKeepsItPrimed) {
  FinishPanel* panel = hostButton(new FinishPanel(appContext(), 0, 40));
  // Dragged off the panel and released there: the press keeps the panel primed.
  down(140, 150);
  move(30, 150);
  up(30, 150);
  EXPECT_TRUE(panel->primed());
  EXPECT_EQ(buttonSounds(), 0);
  // (100, 260) is on the panel, outside the inner button; the primed panel acts on it.
  tap(100, 260);
  EXPECT_FALSE(panel->primed());
  EXPECT_EQ(buttonSounds(), 1);
}

// --- what a primed click reports -----------------------------------------

// The screens the panels' actions were called with, in order.
std::vector<Screen*> actionCalls;
// The panels take this plain function, so the screens it gets go to file-scope state that each
// case clears.
void recordAction(Screen* screen) { actionCalls.push_back(screen); }

TEST_F(PanelsTest, PrimedPanelsReportTheirClickToTheirActionWithTheOwningScreen) {
  struct Case {
    const char* name;
    std::function<PrimedPanel*()> make;
    Point inner;
  };
  const std::vector<Case> cases = {
      {"level done", [] { return new LevelDonePanel(appContext(), 0, 40, recordAction); }, {140, 160}},
      {"finish", [] { return new FinishPanel(appContext(), 0, 40, recordAction); }, {140, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshHost();
    actionCalls.clear();
    hostButton(c.make());
    // On the panel but away from the inner button, with nothing primed.
    tap(70, 60);  // on the panel but not primed: no report
    EXPECT_TRUE(actionCalls.empty());
    down(c.inner.x, c.inner.y);
    EXPECT_TRUE(actionCalls.empty()) << "the press only primes";
    up(c.inner.x, c.inner.y);
    ASSERT_EQ(actionCalls.size(), 1u);
    // The action gets the screen that hosts the panel.
    EXPECT_EQ(actionCalls[0], host_.get());
    tap(70, 60);
    EXPECT_EQ(actionCalls.size(), 1u) << "once reported, the panel waits for another priming";
  }
}

// --- in-game menu ---------------------------------------------------------

// The in-game menu's choices: the round's part through the panel's actions
// (exactly the chosen one, with the owning screen), the screen asked for
// through the screen's host.
std::vector<std::string> menuCalls;
Screen* menuCallScreen = nullptr;
void noteMenuCall(const char* call, Screen* screen) {
  menuCalls.push_back(call);
  menuCallScreen = screen;
}
void noteGiveUp(Screen* s) { noteMenuCall("give up", s); }
void noteSave(Screen* s) { noteMenuCall("save", s); }
void noteResume(Screen* s) { noteMenuCall("resume", s); }

// Each tap lands mid-column: the choices start at x 70 and are 28 wide, so 70 + 28c + 14 gives 84,
// 112 and 140. Give up asks for screen 0, save for -1, resume for none.
TEST_F(PanelsTest, MenuChoicesReportThroughTheirActions) {
  struct Case {
    int choice;
    const char* call;
    std::optional<int> requested;
  } cases[] = {{0, "give up", 0}, {1, "save", -1}, {2, "resume", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    freshHost();
    menuCalls.clear();
    menuCallScreen = nullptr;
    // 5 is none of the expected screens, so a request left unmade cannot pass for one.
    gNextScreen = 5;
    gScreenChangePending = false;
    hostButton(new GameMenuPanel(appContext(), 0, 40, {noteGiveUp, noteSave, noteResume}));
    tap(70 + 28 * c.choice + 14, 150);
    EXPECT_EQ(menuCalls, std::vector<std::string>{c.call});
    EXPECT_EQ(menuCallScreen, host_.get());
    EXPECT_EQ(gScreenChangePending, c.requested.has_value());
    if (c.requested) {
      EXPECT_EQ(gNextScreen, *c.requested);
    }
  }
}



// What a press and a release on the menu lead to.
struct MenuCase {
  std::string name;
  Point press;
  Point release;
  int choiceAtPress;
  std::optional<int> requested;  // screen requested; none: no request
  bool leaves;
  int sounds;
};

TEST_F(PanelsTest, MenuChoicesByPressAndRelease) {
  // The choices span x 70 to 153 and y 89 to 221: choice 0 on x 70 to 97, 1 on 98 to 125, 2 on 126
  // to 153. A release on a choice picks it; a release beside the choices but on the panel keeps
  // the pressed one; a release off the panel does nothing. Only resume makes the panel leave.
  const std::vector<MenuCase> cases = {
      {"main menu", {75, 150}, {75, 150}, 0, 0, false, 1},
      {"save and quit", {100, 150}, {100, 150}, 1, -1, false, 1},
      {"resume", {130, 150}, {130, 150}, 2, std::nullopt, true, 1},
      {"the release picks again", {75, 150}, {140, 100}, 0, std::nullopt, true, 1},
      {"released beside the choices, the press stands", {100, 150}, {65, 150}, 1, -1, false, 1},
      {"neither on a choice", {65, 150}, {100, 250}, -1, std::nullopt, false, 0},
      {"only the release on a choice", {65, 60}, {75, 100}, -1, 0, false, 1},
      {"first pixel", {70, 89}, {70, 89}, 0, 0, false, 1},
      {"last pixel", {153, 221}, {153, 221}, 2, std::nullopt, true, 1},
      {"left of the choices", {69, 150}, {69, 150}, -1, std::nullopt, false, 0},
      {"right of the choices", {154, 150}, {154, 150}, -1, std::nullopt, false, 0},
      {"above the choices", {100, 88}, {100, 88}, -1, std::nullopt, false, 0},
      {"below the choices", {100, 222}, {100, 222}, -1, std::nullopt, false, 0},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    freshHost();
    platform_.effects.clear();
    gNextScreen = 5;
    gScreenChangePending = false;
    GameMenuPanel* panel = hostButton(new GameMenuPanel(appContext(), 0, 40));
    down(c.press.x, c.press.y);
    EXPECT_EQ(panel->choice(), c.choiceAtPress);
    up(c.release.x, c.release.y);
    // Every release on the panel clears the choice, carried out or not.
    EXPECT_EQ(panel->choice(), -1);
    EXPECT_EQ(gScreenChangePending, c.requested.has_value());
    if (c.requested) {
      EXPECT_EQ(gNextScreen, *c.requested);
    }
    EXPECT_EQ(panel->state(), c.leaves ? Element::Leaving : Element::Shown);
    EXPECT_EQ(buttonSounds(), c.sounds);
  }
}

TEST_F(PanelsTest, MenuHighlightsTheChoiceUnderThePressUntilAClickOnThePanel) {
  for (int choice = 0; choice < 3; ++choice) {
    SCOPED_TRACE("choice " + std::to_string(choice));
    freshHost();
    gScreenChangePending = false;
    GameMenuPanel* panel = hostButton(new GameMenuPanel(appContext(), 0, 40));
    EXPECT_EQ(drawn(*panel)->at(80, 150), kMenuPanel);
    const int left = 70 + 28 * choice;
    down(left + 10, 150);
    // The panel ends at x 165, so x 220 is off it.
    up(220, 150);  // off the panel: the choice and its highlight stay
    EXPECT_EQ(panel->choice(), choice);
    EXPECT_FALSE(gScreenChangePending);
    auto canvas = drawn(*panel);
    // The highlight is the chosen 28 by 133 column of the highlight picture, from (left, 89) to
    // (left + 27, 221).
    EXPECT_EQ(canvas->at(left, 89), menuHighlight(choice));
    EXPECT_EQ(canvas->at(left + 27, 221), menuHighlight(choice));
    EXPECT_EQ(canvas->at(left, 88), kMenuPanel);
    EXPECT_EQ(canvas->at(left, 222), kMenuPanel);
    if (choice > 0) {
      EXPECT_EQ(canvas->at(left - 1, 150), kMenuPanel);
    }
    if (choice < 2) {
      EXPECT_EQ(canvas->at(left + 28, 150), kMenuPanel);
    }
    // The next click on the panel, beside the choices, carries it out.
    tap(65, 260);
    EXPECT_EQ(panel->choice(), -1);
    // Choices 0 and 1 request a screen; choice 2 sends the panel away.
    EXPECT_TRUE(gScreenChangePending || panel->state() == Element::Leaving);
  }
}

TEST_F(PanelsTest, MenuLeavesBackToTheLeft) {
  GameMenuPanel* panel = hostButton(new GameMenuPanel(appContext(), 0, 40));
  EXPECT_EQ(panel->x(), toFixed(61));
  tap(130, 150);
  // Resume sends the panel out the way it came, to at least its own width left of the canvas.
  for (int i = 0; i < 50 && panel->state() != Element::Hidden; ++i) panel->update();
  EXPECT_EQ(panel->state(), Element::Hidden);
  EXPECT_LE(panel->x(), toFixed(-104));
}

// On the game screen itself, with the round in progress: the menu opened by
// its button, then a choice, all through the screen's own pen routing.
class MenuOnGameScreenTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    // With no save file left over, the tests can tell whether this round wrote one.
    std::filesystem::remove(folder_.path() / "kelo.sav");
    manager_ = std::make_unique<ScreenManager>();
    // The global must point at the manager before the screens are made and the round is started.
    gScreenManager = manager_.get();
    manager_->createScreens();
    game_ = manager_->gameScreen();
    gDifficulty = 0;
    game_->start();
    ASSERT_TRUE(updateUntil([&] { return game_->state() == Element::Shown && !game_->isBusy(); }));
    ASSERT_EQ(game_->board->state(), Element::Shown);
    // The menu opens only once the board rests and the screen is idle; the round then stops
    // playing.
    tapGame(220, 25);  // the menu button, resting at (212, 5)
    ASSERT_TRUE(updateUntil([&] { return game_->gameMenuPanel->state() == Element::Shown && !game_->isBusy(); }));
    ASSERT_FALSE(game_->playing);
    // The menu button's click is dropped, so each test counts only the menu's own.
    platform_.effects.clear();
  }

  void TearDown() override {
    // The global is cleared before the manager it points to goes away.
    gScreenManager = nullptr;
    manager_.reset();
    PanelsTest::TearDown();
  }

  template <class Done>
  bool updateUntil(Done done) {
    // At most 500 updates; the predicate is checked once more so a caller's ASSERT sees the
    // outcome.
    for (int i = 0; i < 500 && !done(); ++i) game_->update();
    return done();
  }

  // Without a release point, the pen is lifted where it went down.
  void tapGame(int x, int y, int releaseX = -1, int releaseY = -1) {
    penAt(x, y);
    game_->onPenDown(gPenX, gPenY);
    if (releaseX >= 0) penAt(releaseX, releaseY);
    game_->onPenUp(gPenX, gPenY);
  }

  std::unique_ptr<ScreenManager> manager_;
  GameScreen* game_ = nullptr;
};

TEST_F(MenuOnGameScreenTest, SaveAndQuitWritesTheRoundThenEndsTheProgram) {
  // The press picks choice 1, save, and the release at x 65 is beside the choices, so the pressed
  // choice stands.
  tapGame(100, 150, 65, 150);  // pressed on the middle choice, released beside the choices
  EXPECT_TRUE(gScreenChangePending);
  EXPECT_EQ(gNextScreen, -1);
  EXPECT_EQ(buttonSounds(), 1);
  std::ifstream saved(folder_.path() / "kelo.sav", std::ios::binary);
  ASSERT_TRUE(saved.is_open());
  // The file's first byte and its total length, 677 bytes, are what the saved round gives here.
  EXPECT_EQ(saved.get(), 1);
  saved.seekg(0, std::ios::end);
  EXPECT_EQ(saved.tellg(), 677);
}

TEST_F(MenuOnGameScreenTest, ResumeBringsTheBoardBack) {
  tapGame(130, 150);
  EXPECT_FALSE(gScreenChangePending);
  EXPECT_EQ(game_->gameMenuPanel->state(), Element::Leaving);
  EXPECT_TRUE(game_->playing);
  // Resume sets the round playing again and starts the board entering, without writing a save.
  EXPECT_EQ(game_->board->state(), Element::Entering);
  EXPECT_EQ(buttonSounds(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "kelo.sav"));
}

TEST_F(MenuOnGameScreenTest, MainMenuEndsTheRoundWithoutSaving) {
  tapGame(75, 150);
  EXPECT_TRUE(gScreenChangePending);
  EXPECT_EQ(gNextScreen, ScreenManager::kMainMenu);
  EXPECT_EQ(buttonSounds(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "kelo.sav"));
}

// --- tile-set chooser -----------------------------------------------------

TEST_F(PanelsTest, TileSetCellsByPress) {
  struct Case {
    Point press;
    int cell;       // -1: none
    Point topLeft;  // of the highlighted cell
  };
  // The chooser rests at x 118; its cells are 32 wide and 29 high in two columns from x 128 and
  // 160, and three rows from y 99, 128 and 157, numbered row times two plus column. So (140, 160)
  // is cell 4 with top-left (128, 157), and (191, 185) is cell 5's last pixel; the false cases lie
  // one pixel outside the grid.
  const std::vector<Case> cases = {
      {{128, 99}, 0, {128, 99}},   {{159, 127}, 0, {128, 99}},  {{160, 99}, 1, {160, 99}},
      {{128, 128}, 2, {128, 128}}, {{160, 128}, 3, {160, 128}}, {{140, 160}, 4, {128, 157}},
      {{191, 185}, 5, {160, 157}}, {{127, 120}, -1, {}},        {{192, 120}, -1, {}},
      {{150, 98}, -1, {}},         {{150, 186}, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("press at " + at(c.press));
    freshHost();
    platform_.effects.clear();
    gTileSet = 9;  // no cell's number: shows whether a cell was applied
    TileSetPanel* panel = hostButton(new TileSetPanel(appContext(), 0, 30));
    ASSERT_EQ(panel->x(), toFixed(118));
    down(c.press.x, c.press.y);
    EXPECT_EQ(panel->choice(), c.cell);
    auto canvas = drawn(*panel);
    if (c.cell >= 0) {
      EXPECT_EQ(canvas->at(c.topLeft.x, c.topLeft.y), tileSetCell(c.cell));
      EXPECT_EQ(canvas->at(c.topLeft.x + 31, c.topLeft.y + 28), tileSetCell(c.cell));
    } else {
      // Without a choice no highlight is drawn, even over where cell 0 would be.
      EXPECT_EQ(canvas->at(140, 120), kTileSetPanel);
    }
    // Released on the chooser: the cell is applied and the chooser closes,
    // without a sound.
    up(c.press.x, c.press.y);
    // Every release on the chooser closes it, silently, whether or not a cell was picked.
    EXPECT_EQ(gTileSet, c.cell >= 0 ? c.cell : 9);
    EXPECT_EQ(panel->choice(), -1);
    EXPECT_EQ(panel->state(), Element::Leaving);
    EXPECT_TRUE(platform_.effects.empty());
  }
}

TEST_F(PanelsTest, TileSetPressReleasedOffTheChooserKeepsTheCellForTheNextClick) {
  TileSetPanel* panel = hostButton(new TileSetPanel(appContext(), 0, 30));
  down(160, 128);
  // The chooser spans x 118 to 202, so x 60 is off it: the cell and its highlight stay.
  up(60, 128);
  EXPECT_EQ(panel->choice(), 3);
  EXPECT_EQ(panel->state(), Element::Shown);
  EXPECT_EQ(drawn(*panel)->at(160, 128), tileSetCell(3));
  // A tap on the chooser's frame, outside every cell, applies it.
  tap(122, 190);
  EXPECT_EQ(gTileSet, 3);
  EXPECT_EQ(panel->state(), Element::Leaving);
}

TEST_F(PanelsTest, TileSetIgnoresThePenWhileMoving) {
  // Pressed while still coming in: no cell, though the pen lies on one.
  TileSetPanel* panel = host_->addButton(new TileSetPanel(appContext(), 0, 30), false);
  panel->start();
  // The chooser stops short of resting, with its left edge already past x 175, so (185, 120) lies
  // on it.
  for (int i = 0; i < 40 && panel->x() > toFixed(175); ++i) panel->update();
  ASSERT_EQ(panel->state(), Element::Entering);
  down(185, 120);
  EXPECT_TRUE(panel->pressed());
  EXPECT_EQ(panel->choice(), -1);
  // Released once it rests: it closes without a change.
  for (int i = 0; i < 40 && panel->state() != Element::Shown; ++i) panel->update();
  up(185, 120);
  // The fixture's tile set, 0, is left as it was.
  EXPECT_EQ(gTileSet, 0);
  EXPECT_EQ(panel->state(), Element::Leaving);

  // A cell pressed while it rests but released while it leaves: nothing
  // happens and the cell stays picked.
  freshHost();
  panel = hostButton(new TileSetPanel(appContext(), 0, 30));
  // (180, 180) lies in cell 5: x 160 to 191, y 157 to 185.
  down(180, 180);
  ASSERT_EQ(panel->choice(), 5);
  panel->leave();
  for (int i = 0; i < 5; ++i) panel->update();
  ASSERT_EQ(panel->state(), Element::Leaving);
  // After five updates the chooser has moved right from its resting x 118.
  ASSERT_LT(panel->x(), toFixed(180));
  up(180, 180);
  EXPECT_EQ(gTileSet, 0);
  EXPECT_EQ(panel->choice(), 5);
}

}  // namespace
