// PagerScreen: the ring of pages forward and back, the buttons dead while
// any page moves, the press taken in the gap between the two halves of a
// step, back to the main menu, and page 0 again on every visit.
#include <gtest/gtest.h>

#include <string>

#include "media/Canvas.h"
#include "media/PixelRows.h"
#include "screens/PagerScreen.h"
#include "tests/menu_fixture.h"
#include "ui/Button.h"
#include "ui/FadeImage.h"
#include "ui/SlideImage.h"

namespace {

using menutest::colourOf;
using menutest::tapButton;

constexpr int32_t E = Element::Entering, S = Element::Shown, L = Element::Leaving, H = Element::Hidden;
constexpr int kPagePicture[3] = {706, 707, 708};
using V = std::vector<int32_t>;

class PagerTest : public menutest::MenuTest {
 protected:
  void shownPager() {
    pager_.start();
    ASSERT_LE(menutest::updatesUntil(pager_, S), 1000);
  }
  Button* back() const { return pager_.buttons()[0]; }
  Button* previous() const { return pager_.buttons()[1]; }
  Button* next() const { return pager_.buttons()[2]; }
  std::vector<int32_t> pageStates() const {
    return {pager_.page(0)->state(), pager_.page(1)->state(), pager_.page(2)->state()};
  }
  bool pagesMoving() const {
    for (int32_t state : pageStates()) {
      if (state == E || state == L) return true;
    }
    return false;
  }
  // Updates until every page stands; the page shown then, or -1.
  int settledPage() {
    for (int i = 0; i < 500 && pagesMoving(); ++i) pager_.update();
    // One more frame: a page that has just gone is replaced in the next.
    pager_.update();
    for (int i = 0; i < 500 && pagesMoving(); ++i) pager_.update();
    const std::vector<int32_t> states = pageStates();
    int shown = -1;
    for (int k = 0; k < 3; ++k) {
      if (states[k] == S) {
        if (shown != -1) return -2;
        shown = k;
      }
    }
    return shown;
  }

  uitest::Hosted<PagerScreen> pager_;
};

TEST_F(PagerTest, StepsRoundTheRingBothWays) {
  struct Case {
    std::string presses;  // n = next, p = previous
    std::vector<int> shown;  // the page standing after each press
  } cases[] = {
      {"nnn", {1, 2, 0}},
      {"p", {2}},
      {"ppp", {2, 1, 0}},
      {"nnp", {1, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presses);
    shownPager();
    EXPECT_EQ(pageStates(), (V{S, H, H}));
    for (size_t i = 0; i < c.presses.size(); ++i) {
      tapButton(pager_, c.presses[i] == 'n' ? *next() : *previous());
      EXPECT_EQ(pager_.requestedPage(), c.shown[i]);
      EXPECT_EQ(settledPage(), c.shown[i]) << "after press " << i + 1;
      EXPECT_EQ(pager_.currentPage(), c.shown[i]);
      EXPECT_EQ(pager_.page(c.shown[i])->y(), toFixed(3)) << "at its rest point";
    }
    EXPECT_EQ(buttonSounds(), static_cast<int>(c.presses.size()));
    pager_.leave();
    ASSERT_LE(menutest::updatesUntil(pager_, H), 1000);
    platform_.effects.clear();
  }
}

TEST_F(PagerTest, EveryButtonIsDeadWhileAPageMoves) {
  // Through the screen's entering, a step, and the screen's leaving: each
  // frame in which a page moves, all three buttons refuse the pen.
  int refused = 0;
  auto tryAll = [&](const char* phase) {
    if (!pagesMoving()) return;
    for (Button* b : {back(), previous(), next()}) {
      menutest::penAt(fixedToInt(b->x()) + 2, fixedToInt(b->y()) + 12);
      ASSERT_TRUE(b->containsPen(gPenX, gPenY));
      pager_.onPenDown(gPenX, gPenY);
      ASSERT_FALSE(b->pressed()) << phase;
      pager_.onPenUp(gPenX, gPenY);
      ++refused;
    }
  };
  pager_.start();
  while (pager_.state() != S) {
    tryAll("entering");
    pager_.update();
  }
  tapButton(pager_, *next());
  for (int i = 0; i < 120; ++i) {
    tryAll("stepping");
    pager_.update();
  }
  EXPECT_EQ(pageStates(), (V{H, S, H}));
  pager_.leave();
  while (pager_.state() != H) {
    tryAll("leaving");
    pager_.update();
  }
  EXPECT_GT(refused, 3 * 100);
  EXPECT_EQ(pager_.requestedPage(), 1) << "no refused press stepped";
  EXPECT_FALSE(gScreenChangePending);
  EXPECT_EQ(buttonSounds(), 1);
}

TEST_F(PagerTest, PressInTheGapBetweenTheHalvesIsTakenAndTheLastOneWins) {
  shownPager();
  tapButton(pager_, *next());
  // Page 0 is gone at the end of the 26th frame; page 1 would start in the
  // 27th.
  for (int i = 0; i < 26; ++i) pager_.update();
  ASSERT_EQ(pageStates(), (V{H, H, H}));
  ASSERT_EQ(pager_.currentPage(), 0);
  tapButton(pager_, *previous());
  EXPECT_EQ(pager_.requestedPage(), 2) << "counted from the unchanged current page";
  EXPECT_EQ(pageStates(), (V{H, H, H})) << "its leave found nothing shown";
  EXPECT_EQ(settledPage(), 2);
  EXPECT_EQ(buttonSounds(), 2);
}

TEST_F(PagerTest, BackRequestsTheMenuAndTheNextVisitStartsAtPageZero) {
  shownPager();
  tapButton(pager_, *previous());
  ASSERT_EQ(settledPage(), 2);
  gNextScreen = 77;
  tapButton(pager_, *back());
  EXPECT_TRUE(gScreenChangePending);
  EXPECT_EQ(gNextScreen, ScreenManager::kMainMenu);
  ASSERT_EQ(effects().size(), 2u);
  EXPECT_TRUE(effects().back().changePending) << "the request comes before the sound";
  pager_.leave();
  ASSERT_LE(menutest::updatesUntil(pager_, H), 1000);
  pager_.start();
  EXPECT_EQ(pager_.currentPage(), 0);
  EXPECT_EQ(pager_.requestedPage(), 0);
  EXPECT_EQ(pageStates(), (V{E, H, H}));
}

TEST_F(PagerTest, EntersWithPageZeroAndTheFadingPictureAndDrawsThemAtRest) {
  pager_.start();
  // Page 0 and the fading picture (both 0..50) take longest: 52 updates,
  // the second pass of the 26th frame, so the screen is Shown in the 27th.
  EXPECT_EQ(menutest::updatesUntil(pager_, S), 27);
  auto* fade = dynamic_cast<FadeImage*>(pager_.mainChildren()[1].get());
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->state(), S);
  EXPECT_EQ(fade->alpha(), 32);
  auto canvas = uitest::plainCanvas(menutest::kPlain);
  pager_.draw(*canvas);
  // The whole frame in drawing order: page 0 under the buttons' left
  // columns, the faded-in picture (blended at 31 of 31 over the black
  // canvas) under the corner, the previous button over the strip's top.
  EXPECT_EQ(menutest::pixelsOffLayout(*canvas, menutest::kPlain,
                                      {{706, 39, 3, 173, 139},
                                       {701, 0, 148, 210, 173, blendPixel(colourOf(701), menutest::kPlain, 31)},
                                       {710, 207, 9, 31, 31},
                                       {704, 214, 105, 26, 215},
                                       {712, 0, 151, 27, 170},
                                       {703, 207, 103, 31, 31},
                                       {711, 207, 53, 31, 31}}),
            0);
}

}  // namespace
