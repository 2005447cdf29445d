// The menu screens under the screen manager: every way a player can go
// between them by tapping, and the requests the manager drops because the
// screen was still entering (a difficulty while its neighbours rise, the
// cover's button before the page has arrived).
#include <gtest/gtest.h>

#include <vector>

#include "screens/MainMenuScreen.h"
#include "screens/PagerScreen.h"
#include "screens/TabScreen.h"
#include "tests/menu_fixture.h"
#include "ui/Button.h"

namespace {

// Canvas pixels on the live area of each button at rest.
struct Spot {
  int x, y;
};
constexpr Spot kChoice{70, 50}, kCover{110, 60}, kTabs{150, 70}, kScores{190, 80}, kQuit{215, 30};
constexpr Spot kDifficulty[3] = {{70, 160}, {100, 170}, {130, 190}};
constexpr Spot kTabBack{215, 30}, kTab[3] = {{185, 270}, {185, 170}, {185, 70}};
constexpr Spot kCoverNext{215, 30};
constexpr Spot kPagerBack{215, 25}, kPagerPrevious{215, 120}, kPagerNext{215, 70};
constexpr Spot kScoresClose{212, 30};

class MenuPathsTest : public menutest::MenuTest {
 protected:
  void SetUp() override {
    menutest::MenuTest::SetUp();
    makeManager();
    ASSERT_EQ(manager_->current(), manager_->screen(ScreenManager::kMainMenu));
  }

  void tap(Spot spot) {
    menutest::penAt(spot.x, spot.y);
    manager_->onPenDown(gPenX, gPenY);
    manager_->onPenUp(gPenX, gPenY);
  }

  // Taps and follows the change: the screen current after it has settled.
  void go(Spot spot, int expected) {
    settle();
    tap(spot);
    ASSERT_TRUE(tickUntilCurrent(expected)) << "never reached screen " << expected;
    if (expected >= 0) settle();
  }

  MainMenuScreen* menu() const { return static_cast<MainMenuScreen*>(manager_->screen(ScreenManager::kMainMenu)); }
};

TEST_F(MenuPathsTest, TabbedPagesAndBack) {
  go(kTabs, ScreenManager::kTabs);
  auto* tabs = static_cast<TabScreen*>(manager_->current());
  for (int k : {1, 2, 0}) {
    tap(kTab[k]);
    settle();
    EXPECT_EQ(tabs->currentPage(), k);
    EXPECT_EQ(tabs->page(k)->state(), Element::Shown);
  }
  go(kTabBack, ScreenManager::kMainMenu);
  EXPECT_EQ(buttonSounds(), 5);
}

TEST_F(MenuPathsTest, CoverThenPageBrowserAndBack) {
  go(kCover, ScreenManager::kCover);
  go(kCoverNext, ScreenManager::kPager);
  auto* pager = static_cast<PagerScreen*>(manager_->current());
  const Spot presses[] = {kPagerNext, kPagerNext, kPagerNext, kPagerPrevious};
  const int shown[] = {1, 2, 0, 2};
  for (int i = 0; i < 4; ++i) {
    tap(presses[i]);
    settle();
    // settle() stops in the gap between the halves; the next frame starts
    // the new page.
    for (int n = 0; n < 200 && (pager->isBusy() || pager->page(shown[i])->state() != Element::Shown); ++n) {
      manager_->tick(11);
    }
    EXPECT_EQ(pager->currentPage(), shown[i]) << i;
  }
  go(kPagerBack, ScreenManager::kMainMenu);
}

TEST_F(MenuPathsTest, EachDifficultyStartsARoundAtThatDifficulty) {
  for (int k : {2, 0, 1}) {
    SCOPED_TRACE(k);
    settle();
    tap(kChoice);
    settle();
    go(kDifficulty[k], ScreenManager::kGame);
    EXPECT_EQ(gDifficulty, k);
    // Back to the menu the way the game's own buttons will ask.
    requestScreen(ScreenManager::kMainMenu);
    ASSERT_TRUE(tickUntilCurrent(ScreenManager::kMainMenu));
    settle();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(menu()->difficultyButton(i)->state(), Element::Hidden) << "choice closed";
  }
}

TEST_F(MenuPathsTest, HighScoresAndBackThenQuit) {
  go(kScores, ScreenManager::kHighScores);
  go(kScoresClose, ScreenManager::kMainMenu);
  Screen* menuScreen = manager_->current();
  go(kQuit, -1);
  EXPECT_FALSE(gRunning);
  EXPECT_EQ(manager_->current(), menuScreen) << "no screen is started on the way out";
  EXPECT_EQ(menuScreen->state(), Element::Hidden);
}

TEST_F(MenuPathsTest, DifficultyClickedWhileItsNeighboursRiseIsDropped) {
  settle();
  tap(kChoice);
  // Easy (0..50) stands before hard (20..70) has arrived.
  Button* easy = menu()->difficultyButton(0);
  for (int i = 0; i < 100 && easy->state() != Element::Shown; ++i) manager_->tick(11);
  ASSERT_EQ(easy->state(), Element::Shown);
  ASSERT_EQ(menu()->difficultyButton(2)->state(), Element::Entering);
  gDifficulty = 2;
  const int sounds = buttonSounds();
  tap(kDifficulty[0]);
  EXPECT_EQ(gDifficulty, 0) << "the difficulty is set";
  EXPECT_EQ(buttonSounds(), sounds + 1) << "and the sound plays";
  manager_->tick(11);
  EXPECT_FALSE(gScreenChangePending) << "the request is used up";
  EXPECT_EQ(menu()->state(), Element::Shown) << "the menu refused to leave";
  for (int i = 0; i < 200; ++i) manager_->tick(11);
  EXPECT_EQ(manager_->current(), menu()) << "the round does not start by itself";
  // A second click, now that all stand, starts it.
  tap(kDifficulty[0]);
  EXPECT_TRUE(tickUntilCurrent(ScreenManager::kGame));
}

TEST_F(MenuPathsTest, ButtonsClickedWhileTheirScreenStillEntersAreDropped) {
  // The menu's tabs button has arrived (20..60) but the high-score button
  // (30..70) has not.
  Button* tabsButton = menu()->buttons()[5];
  for (int i = 0; i < 100 && tabsButton->state() != Element::Shown; ++i) manager_->tick(11);
  ASSERT_EQ(menu()->state(), Element::Entering);
  tap(kTabs);
  for (int i = 0; i < 200; ++i) manager_->tick(11);
  EXPECT_EQ(manager_->current(), menu());

  // The cover's button (0..50) stands long before the narrow strip (40..90).
  settle();
  tap(kCover);
  ASSERT_TRUE(tickUntilCurrent(ScreenManager::kCover));
  Screen* cover = manager_->current();
  Button* next = cover->buttons()[0];
  for (int i = 0; i < 200 && next->state() != Element::Shown; ++i) manager_->tick(11);
  ASSERT_EQ(next->state(), Element::Shown);
  ASSERT_EQ(cover->state(), Element::Entering);
  tap(kCoverNext);
  EXPECT_EQ(gNextScreen, ScreenManager::kPager);
  for (int i = 0; i < 200; ++i) manager_->tick(11);
  EXPECT_EQ(manager_->current(), cover) << "the page stays; the player must click again";
  go(kCoverNext, ScreenManager::kPager);
}

TEST_F(MenuPathsTest, RequestInTheLastFrameOfEnteringDoesNotStrandTheScreen) {
  // Between the frame in which the last child of the menu arrives and the
  // next, in which the menu sees it and becomes Shown, every child stands
  // and nothing refuses to leave. A click then must not send the children
  // away while the menu itself stays entering, waiting for children that
  // never come back: the request is dropped like any other made while the
  // menu enters.
  MainMenuScreen* m = menu();
  auto allChildrenShown = [m] {
    for (const auto& child : m->mainChildren()) {
      if (child->state() != Element::Shown) return false;
    }
    return true;
  };
  for (int i = 0; i < 100 && !allChildrenShown(); ++i) manager_->tick(11);
  ASSERT_TRUE(allChildrenShown());
  ASSERT_EQ(m->state(), Element::Entering);
  tap(kTabs);
  ASSERT_TRUE(gScreenChangePending);
  for (int i = 0; i < 100; ++i) manager_->tick(11);
  EXPECT_EQ(manager_->current(), m);
  EXPECT_EQ(m->state(), Element::Shown) << "the menu comes to rest";
  EXPECT_TRUE(allChildrenShown()) << "with every button in place";
  go(kTabs, ScreenManager::kTabs);  // and a new click works
}

}  // namespace
