// MainMenuScreen: its children in drawing and pen order, the layout at
// rest, the entering timeline, the difficulty choice with its refusals while
// the buttons move, the buttons' requests and sounds, and the pen's reach.
#include <gtest/gtest.h>

#include <memory>

#include "media/Canvas.h"
#include "screens/MainMenuScreen.h"
#include "tests/menu_fixture.h"
#include "ui/Button.h"
#include "ui/LinearSlideImage.h"

namespace {

using menutest::colourOf;
using menutest::tapButton;

class MainMenuTest : public menutest::MenuTest {
 protected:
  // The menu started and updated until Shown.
  MainMenuScreen& shownMenu() {
    menu_.start();
    EXPECT_LE(menutest::updatesUntil(menu_, Element::Shown), 1000);
    return menu_;
  }

  Button* button(int index) const { return menu_.buttons()[index]; }
  Button* choice() const { return button(3); }
  int32_t difficultyState(int i) const { return menu_.difficultyButton(i)->state(); }

  uitest::Hosted<MainMenuScreen> menu_;
};

TEST_F(MainMenuTest, ChildrenInDrawingAndPenOrder) {
  // Pen order: the three difficulties, then choice, cover, tabs, scores,
  // quit. Drawing order: the menu first, the difficulties over it.
  ASSERT_EQ(menu_.buttons().size(), 8u);
  ASSERT_EQ(menu_.laterChildren().size(), 3u);
  ASSERT_EQ(menu_.mainChildren().size(), 7u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(menu_.buttons()[i], menu_.difficultyButton(i));
    EXPECT_EQ(menu_.laterChildren()[i].get(), menu_.difficultyButton(i));
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(menu_.mainChildren()[i].get(), menu_.buttons()[3 + i]);
  EXPECT_NE(dynamic_cast<LinearSlideImage*>(menu_.mainChildren()[5].get()), nullptr);
  EXPECT_NE(dynamic_cast<LinearSlideImage*>(menu_.mainChildren()[6].get()), nullptr);
}

TEST_F(MainMenuTest, AtRestEveryPictureStandsAtItsRestPoint) {
  // The whole frame against the layout: the menu in its drawing order (the
  // quit button covers two columns of the high-score button, the left strip
  // runs one row past the canvas), and the open choice over it.
  using menutest::RestRect;
  const std::vector<RestRect> menuRests = {{501, 60, 14, 30, 87},   {505, 100, 14, 30, 99}, {507, 140, 14, 30, 118},
                                           {503, 180, 14, 30, 141}, {509, 208, 12, 29, 31}, {517, 0, 151, 27, 170},
                                           {519, 214, 105, 26, 215}};
  std::vector<RestRect> withChoice = menuRests;
  withChoice.insert(withChoice.end(), {{511, 60, 120, 30, 87}, {513, 92, 129, 30, 87}, {515, 122, 145, 30, 87}});

  shownMenu();
  auto canvas = uitest::plainCanvas(menutest::kPlain);
  menu_.draw(*canvas);
  EXPECT_EQ(menutest::pixelsOffLayout(*canvas, menutest::kPlain, menuRests), 0);

  MainMenuScreen::toggleDifficultyChoice(&menu_);
  ASSERT_LE(menutest::updateScreenUntil(menu_, *menu_.difficultyButton(2), Element::Shown), 100);
  canvas = uitest::plainCanvas(menutest::kPlain);
  menu_.draw(*canvas);
  EXPECT_EQ(menutest::pixelsOffLayout(*canvas, menutest::kPlain, withChoice), 0);
}

TEST_F(MainMenuTest, EntersUntilTheHighScoreButtonArrivesAndTheChoiceStaysClosed) {
  // The high-score button (window 30..70) is Shown in its 72nd update, the
  // second pass of the 36th screen update, so the menu is Shown in the 37th.
  menu_.start();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(difficultyState(i), Element::Hidden);
  for (int i = 0; i < 36; ++i) menu_.update();
  EXPECT_EQ(menu_.state(), Element::Entering);
  EXPECT_EQ(button(6)->state(), Element::Shown);
  menu_.update();
  EXPECT_EQ(menu_.state(), Element::Shown);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(difficultyState(i), Element::Hidden);
    EXPECT_EQ(menu_.difficultyButton(i)->y(), toFixed(320)) << "waiting below the canvas";
  }
}

TEST_F(MainMenuTest, ChoiceOpensAndClosesOnlyWhenAllThreeStand) {
  shownMenu();
  auto states = [this] {
    return std::vector<int32_t>{difficultyState(0), difficultyState(1), difficultyState(2)};
  };
  using V = std::vector<int32_t>;
  constexpr int32_t E = Element::Entering, S = Element::Shown, L = Element::Leaving, H = Element::Hidden;

  tapButton(menu_, *choice());
  EXPECT_EQ(states(), (V{E, E, E}));
  EXPECT_EQ(buttonSounds(), 1);

  // Button 0 (0..50) stands before button 2 (20..70) has arrived: mixed.
  ASSERT_LE(menutest::updateScreenUntil(menu_, *menu_.difficultyButton(0), S), 100);
  ASSERT_EQ(states()[2], E);
  tapButton(menu_, *choice());
  EXPECT_EQ(states()[0], S) << "a click on mixed states changes nothing";
  EXPECT_EQ(states()[2], E);
  EXPECT_EQ(buttonSounds(), 2) << "but the sound plays";

  ASSERT_LE(menutest::updateScreenUntil(menu_, *menu_.difficultyButton(2), S), 100);
  EXPECT_EQ(states(), (V{S, S, S}));
  tapButton(menu_, *choice());
  EXPECT_EQ(states(), (V{L, L, L})) << "closed, and not reopened by the second test";

  // Button 0 is gone while button 2 still sinks: again nothing.
  ASSERT_LE(menutest::updateScreenUntil(menu_, *menu_.difficultyButton(0), H), 100);
  ASSERT_EQ(states()[2], L);
  tapButton(menu_, *choice());
  EXPECT_EQ(states()[0], H);
  EXPECT_EQ(states()[2], L);

  ASSERT_LE(menutest::updateScreenUntil(menu_, *menu_.difficultyButton(2), H), 100);
  tapButton(menu_, *choice());
  EXPECT_EQ(states(), (V{E, E, E})) << "reopened";
  EXPECT_EQ(buttonSounds(), 5);
}

TEST_F(MainMenuTest, ButtonsRequestTheirScreenBeforeTheSound) {
  struct Case {
    int button;      // index in the pen order
    int screen;      // requested index
    int difficulty;  // gDifficulty afterwards
  } cases[] = {
      {0, ScreenManager::kGame, 0},       {1, ScreenManager::kGame, 1},   {2, ScreenManager::kGame, 2},
      {4, ScreenManager::kCover, 9},      {5, ScreenManager::kTabs, 9},  {6, ScreenManager::kHighScores, 9},
      {7, -1, 9},
  };
  shownMenu();
  MainMenuScreen::toggleDifficultyChoice(&menu_);
  ASSERT_LE(menutest::updateScreenUntil(menu_, *menu_.difficultyButton(2), Element::Shown), 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    gDifficulty = 9;  // untouched unless a difficulty is chosen
    gNextScreen = 77;
    gScreenChangePending = false;
    const size_t before = effects().size();
    tapButton(menu_, *button(c.button));
    EXPECT_EQ(gNextScreen, c.screen);
    EXPECT_TRUE(gScreenChangePending);
    EXPECT_EQ(gDifficulty, c.difficulty);
    ASSERT_EQ(effects().size(), before + 1) << "one sound per click";
    EXPECT_EQ(effects().back().file, "btnup.wav");
    EXPECT_TRUE(effects().back().changePending) << "the request comes first";
    EXPECT_EQ(effects().back().nextScreen, c.screen);
  }
  // Without sound the click still does its work, silently.
  gSoundOn = false;
  gScreenChangePending = false;
  tapButton(menu_, *button(5));
  EXPECT_TRUE(gScreenChangePending);
  EXPECT_EQ(effects().size(), std::size(cases));
}

TEST_F(MainMenuTest, PenReachesOnlyVisibleButtonsAndNeverTwoAtOnce) {
  // Every canvas pixel under the pen, with the choice closed and open.
  shownMenu();
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "choice open" : "choice closed");
    if (open) {
      MainMenuScreen::toggleDifficultyChoice(&menu_);
      ASSERT_LE(menutest::updateScreenUntil(menu_, *menu_.difficultyButton(2), Element::Shown), 100);
    }
    std::vector<int> hits(8, 0);
    int doubleHits = 0;
    for (int y = 0; y < 320; ++y) {
      for (int x = 0; x < 240; ++x) {
        menutest::penAt(x, y);
        int under = 0;
        for (int b = 0; b < 8; ++b) {
          if (button(b)->containsPen(gPenX, gPenY)) {
            ++hits[b];
            ++under;
          }
        }
        doubleHits += under > 1;
      }
    }
    EXPECT_EQ(doubleHits, 0);
    for (int b = 0; b < 3; ++b) {
      if (open) {
        EXPECT_EQ(hits[b], (30 - 9) * (87 - 9)) << "difficulty " << b;
      } else {
        EXPECT_EQ(hits[b], 0) << "a hidden difficulty waits below the canvas";
      }
    }
    for (int b = 3; b < 8; ++b) EXPECT_GT(hits[b], 0) << b;
  }
}

TEST_F(MainMenuTest, LeavingTakesAnOpenChoiceAlongAndClosesIt) {
  shownMenu();
  MainMenuScreen::toggleDifficultyChoice(&menu_);
  ASSERT_LE(menutest::updateScreenUntil(menu_, *menu_.difficultyButton(2), Element::Shown), 100);
  menu_.leave();
  EXPECT_EQ(menu_.state(), Element::Leaving);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(difficultyState(i), Element::Leaving);
  ASSERT_LE(menutest::updatesUntil(menu_, Element::Hidden), 1000);
  // The next visit shows the menu with the choice closed; the buttons
  // stand where their leave ended, a fraction of a pixel above y 320, so
  // their dead top band keeps them out of the pen's reach.
  shownMenu();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(difficultyState(i), Element::Hidden);
    for (int y = 300; y < 320; ++y) {
      for (int x = 0; x < 240; ++x) {
        menutest::penAt(x, y);
        ASSERT_FALSE(menu_.difficultyButton(i)->containsPen(gPenX, gPenY)) << x << "," << y;
      }
    }
  }
}

}  // namespace
