// TabScreen: page 0 entering with the screen, the page switch in two
// halves, the tab guards (screen not Shown, the shown page's tab, the last
// tab pressed, a page still rising), the back button's guard, and page 0
// again on every visit.
#include <gtest/gtest.h>

#include "media/Canvas.h"
#include "screens/TabScreen.h"
#include "tests/menu_fixture.h"
#include "ui/Button.h"
#include "ui/SlideImage.h"

namespace {

using menutest::colourOf;
using menutest::tapButton;

constexpr int32_t E = Element::Entering, S = Element::Shown, L = Element::Leaving, H = Element::Hidden;
// The page pictures, by page.
constexpr int kPagePicture[3] = {210, 208, 209};

class TabScreenTest : public menutest::MenuTest {
 protected:
  TabScreen& shownTabs() {
    tabs_.start();
    EXPECT_LE(menutest::updatesUntil(tabs_, S), 1000);
    return tabs_;
  }
  Button* back() const { return tabs_.buttons()[0]; }
  Button* tab(int k) const { return tabs_.buttons()[1 + k]; }
  void pressTab(int k) { tapButton(tabs_, *tab(k)); }
  std::vector<int32_t> pageStates() const {
    return {tabs_.page(0)->state(), tabs_.page(1)->state(), tabs_.page(2)->state()};
  }
  // Updates until page k is Shown and nothing moves; false if it never is.
  bool settleOn(int k) {
    for (int i = 0; i < 500; ++i) {
      if (tabs_.page(k)->state() == S && !tabs_.isBusy()) return true;
      tabs_.update();
    }
    return false;
  }

  uitest::Hosted<TabScreen> tabs_;
};

using V = std::vector<int32_t>;

TEST_F(TabScreenTest, PageZeroEntersWithTheScreenAndBackWaitsForIt) {
  tabs_.start();
  EXPECT_EQ(pageStates(), (V{E, H, H}));
  EXPECT_EQ(tabs_.currentPage(), 0);
  // Page 0 (0..50) is the slowest child: Shown in its 52nd update, the
  // second pass of the 26th screen update, so the screen is Shown in the
  // 27th. Until page 0 stands the back button refuses the pen.
  int refusedOverTheButton = 0;
  for (int i = 0; i < 25; ++i) {
    tabs_.update();
    menutest::penAt(215, 30);
    refusedOverTheButton += back()->containsPen(gPenX, gPenY);
    tabs_.onPenDown(gPenX, gPenY);
    EXPECT_FALSE(back()->pressed()) << "update " << i + 1;
    tabs_.onPenUp(gPenX, gPenY);
  }
  EXPECT_GT(refusedOverTheButton, 10) << "the button stood under the pen, and still refused";
  EXPECT_FALSE(gScreenChangePending);
  EXPECT_EQ(buttonSounds(), 0);
  tabs_.update();
  EXPECT_EQ(tabs_.state(), E);
  EXPECT_EQ(tabs_.page(0)->state(), S);
  tabs_.update();
  EXPECT_EQ(tabs_.state(), S);
  EXPECT_EQ(pageStates(), (V{S, H, H}));
}

TEST_F(TabScreenTest, SwitchRunsInTwoHalves) {
  shownTabs();
  pressTab(1);
  EXPECT_EQ(buttonSounds(), 1);
  EXPECT_EQ(pageStates(), (V{L, H, H}));
  EXPECT_EQ(tabs_.requestedPage(), 1);
  EXPECT_EQ(tabs_.currentPage(), 0) << "the current page changes only when the next one starts";
  // Page 0 sinks for 26 screen frames (52 page updates) ...
  for (int i = 0; i < 25; ++i) tabs_.update();
  EXPECT_EQ(pageStates(), (V{L, H, H}));
  tabs_.update();
  EXPECT_EQ(pageStates(), (V{H, H, H}));
  EXPECT_EQ(tabs_.currentPage(), 0);
  // ... then page 1 starts in the next frame and rises for 27 more.
  tabs_.update();
  EXPECT_EQ(pageStates(), (V{H, E, H}));
  EXPECT_EQ(tabs_.currentPage(), 1);
  for (int i = 0; i < 25; ++i) tabs_.update();
  EXPECT_EQ(pageStates(), (V{H, E, H}));
  tabs_.update();
  EXPECT_EQ(pageStates(), (V{H, S, H}));
  EXPECT_EQ(tabs_.page(1)->y(), toFixed(22));
  EXPECT_EQ(tabs_.state(), S) << "the screen itself stays Shown throughout";
}

TEST_F(TabScreenTest, TabsChangeNothingUnlessTheScreenIsShownAndAnotherPageIsUp) {
  // While entering: the tabs have arrived (window 0..30) but page 0 has not.
  tabs_.start();
  for (int i = 0; i < 20; ++i) tabs_.update();
  ASSERT_EQ(tabs_.state(), E);
  ASSERT_EQ(tab(1)->state(), S);
  pressTab(1);
  EXPECT_EQ(tabs_.requestedPage(), 0);
  ASSERT_TRUE(settleOn(0));
  EXPECT_EQ(pageStates(), (V{S, H, H}));

  // The tab of the page that is shown.
  pressTab(0);
  tabs_.update();
  EXPECT_EQ(pageStates(), (V{S, H, H}));

  // While leaving: the tabs still stand under the pen.
  tabs_.leave();
  ASSERT_EQ(tabs_.state(), L);
  pressTab(2);
  EXPECT_EQ(tabs_.requestedPage(), 0);
  EXPECT_EQ(menutest::updatesUntil(tabs_, H), 27);
  EXPECT_EQ(pageStates(), (V{H, H, H}));
  EXPECT_EQ(buttonSounds(), 3) << "each refused press still sounds";
}

TEST_F(TabScreenTest, LastTabPressedWhileThePageSinksWins) {
  struct Case {
    int second;  // the tab pressed while page 0 still sinks after tab 1
    int shown;   // the page that comes up
  } cases[] = {{2, 2}, {0, 1}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    shownTabs();
    pressTab(1);
    for (int i = 0; i < 5; ++i) tabs_.update();
    pressTab(c.second);
    bool otherRose = false;
    for (int i = 0; i < 200 && !(tabs_.page(c.shown)->state() == S && !tabs_.isBusy()); ++i) {
      tabs_.update();
      for (int k = 1; k < 3; ++k) otherRose |= k != c.shown && tabs_.page(k)->state() != H;
    }
    EXPECT_EQ(tabs_.page(c.shown)->state(), S);
    EXPECT_EQ(tabs_.currentPage(), c.shown);
    EXPECT_FALSE(otherRose) << "no other page ever showed";
    tabs_.leave();
    ASSERT_LE(menutest::updatesUntil(tabs_, H), 1000);
  }
}

TEST_F(TabScreenTest, TabPressedWhileANewPageRisesIsRememberedButLeadsNowhere) {
  shownTabs();
  pressTab(1);
  for (int i = 0; i < 100 && tabs_.page(1)->state() != E; ++i) tabs_.update();
  ASSERT_EQ(tabs_.page(1)->state(), E);
  for (int i = 0; i < 3; ++i) tabs_.update();
  pressTab(2);
  EXPECT_EQ(tabs_.requestedPage(), 2);
  ASSERT_TRUE(settleOn(1)) << "the rising page finishes and stays";
  for (int i = 0; i < 100; ++i) tabs_.update();
  EXPECT_EQ(pageStates(), (V{H, S, H}));
  EXPECT_EQ(tabs_.requestedPage(), 2);
  pressTab(1);  // the shown page's tab: still nothing
  tabs_.update();
  EXPECT_EQ(pageStates(), (V{H, S, H}));
  pressTab(0);  // another tab switches, to its own page
  EXPECT_EQ(tabs_.requestedPage(), 0);
  ASSERT_TRUE(settleOn(0));
  EXPECT_EQ(pageStates(), (V{S, H, H}));
}

TEST_F(TabScreenTest, BackIsDeadWhileAPageMovesAndRequestsTheMenuOtherwise) {
  shownTabs();
  pressTab(2);
  // Through both halves of the switch. Only in the gap between them, with
  // every page out, would a press be taken (the screen can leave then).
  auto moving = [this] {
    for (int32_t state : pageStates()) {
      if (state == E || state == L) return true;
    }
    return false;
  };
  int refused = 0;
  for (int i = 0; i < 100 && tabs_.page(2)->state() != S; ++i) {
    if (moving()) {
      tapButton(tabs_, *back());
      ASSERT_FALSE(gScreenChangePending) << "update " << i;
      ++refused;
    }
    tabs_.update();
  }
  EXPECT_EQ(refused, 26 + 26) << "every frame of both halves but the gap";
  ASSERT_TRUE(settleOn(2));
  gNextScreen = 77;
  const int sounds = buttonSounds();
  tapButton(tabs_, *back());
  EXPECT_TRUE(gScreenChangePending);
  EXPECT_EQ(gNextScreen, ScreenManager::kMainMenu);
  EXPECT_EQ(buttonSounds(), sounds + 1);
  EXPECT_TRUE(effects().back().changePending) << "the request comes before the sound";
}

TEST_F(TabScreenTest, EveryVisitStartsAtPageZero) {
  shownTabs();
  pressTab(2);
  ASSERT_TRUE(settleOn(2));
  tabs_.leave();
  ASSERT_LE(menutest::updatesUntil(tabs_, H), 1000);
  tabs_.start();
  EXPECT_EQ(tabs_.currentPage(), 0);
  EXPECT_EQ(tabs_.requestedPage(), 0);
  EXPECT_EQ(pageStates(), (V{E, H, H}));
}

TEST_F(TabScreenTest, EachPageIsDrawnOverEverythingAtItsRestPoint) {
  for (int k : {0, 1, 2}) {
    SCOPED_TRACE(k);
    shownTabs();
    pressTab(k);
    ASSERT_TRUE(settleOn(k));
    auto canvas = uitest::plainCanvas(menutest::kPlain);
    tabs_.draw(*canvas);
    // The whole frame in drawing order: the page covers the title's lower
    // part, the tabs show their normal faces once the pen is lifted, and
    // the left strip and the pages run one row past the canvas.
    EXPECT_EQ(menutest::pixelsOffLayout(*canvas, menutest::kPlain,
                                        {{218, 0, 1, 60, 320},
                                         {207, 160, 0, 80, 320},
                                         {214, 60, 0, 100, 55},
                                         {212, 207, 13, 31, 31},
                                         {201, 175, 226, 30, 85},
                                         {203, 175, 121, 30, 104},
                                         {205, 175, 27, 30, 93},
                                         {216, 0, 150, 27, 170},
                                         {kPagePicture[k], 60, 22, 100, 299}}),
              0);
    tabs_.leave();
    ASSERT_LE(menutest::updatesUntil(tabs_, H), 1000);
  }
}

}  // namespace
