// CoverScreen: everything enters with the screen, the narrow strip last;
// the layout at rest over the faded-in background; the button's request.
#include <gtest/gtest.h>


#include "media/Canvas.h"
#include "media/PixelRows.h"
#include "screens/CoverScreen.h"
#include "tests/menu_fixture.h"
#include "ui/Button.h"
#include "ui/FadeImage.h"
#include "ui/SlideImage.h"

namespace {

using menutest::colourOf;

class CoverTest : public menutest::MenuTest {
 protected:
  uitest::Hosted<CoverScreen> cover_;
};

TEST_F(CoverTest, EverythingEntersWithTheScreenAndTheNarrowStripComesLast) {
  EXPECT_EQ(cover_.mainChildren().size(), 13u);
  EXPECT_TRUE(cover_.laterChildren().empty());
  ASSERT_EQ(cover_.buttons().size(), 1u);
  EXPECT_EQ(cover_.mainChildren().back().get(), cover_.buttons()[0]);
  cover_.start();
  for (const auto& child : cover_.mainChildren()) EXPECT_EQ(child->state(), Element::Entering);
  // The narrow strip (40..90) is Shown in its 92nd update, the second pass
  // of the 46th frame; the screen in the 47th.
  auto* narrow = cover_.mainChildren()[3].get();
  for (int i = 0; i < 46; ++i) {
    cover_.update();
    if (i < 45) {
      EXPECT_EQ(narrow->state(), Element::Entering) << i;
    }
  }
  EXPECT_EQ(narrow->state(), Element::Shown);
  EXPECT_EQ(cover_.state(), Element::Entering);
  cover_.update();
  EXPECT_EQ(cover_.state(), Element::Shown);
}

TEST_F(CoverTest, AtRestEveryPictureStandsAtItsRestPointOverTheBackground) {
  cover_.start();
  ASSERT_LE(menutest::updatesUntil(cover_, Element::Shown), 1000);
  auto canvas = uitest::plainCanvas(menutest::kPlain);
  cover_.draw(*canvas);
  // The background at full strength: the canvas blends at 31 of 31, so each
  // channel comes out as 31/32 of the picture's over the black canvas.
  const uint16_t background = blendPixel(colourOf(416), menutest::kPlain, 31);
  EXPECT_EQ(canvas->at(120, 300), background);
  EXPECT_EQ(menutest::pixelsOffLayout(*canvas, background,
                                      {{414, 0, 151, 27, 170},
                                       {402, 214, 105, 26, 215},
                                       {417, 55, 89, 13, 142},
                                       {413, 75, 196, 22, 22},
                                       {409, 75, 103, 22, 22},
                                       {411, 104, 208, 22, 22},
                                       {405, 104, 91, 22, 22},
                                       {401, 134, 196, 22, 22},
                                       {406, 135, 103, 22, 22},
                                       {412, 164, 172, 22, 22},
                                       {410, 164, 128, 22, 22},
                                       {407, 208, 12, 31, 31}}),
            0);
}

TEST_F(CoverTest, ButtonRequestsThePageBrowserBeforeTheSound) {
  cover_.start();
  ASSERT_LE(menutest::updatesUntil(cover_, Element::Shown), 1000);
  menutest::tapButton(cover_, *cover_.buttons()[0]);
  EXPECT_TRUE(gScreenChangePending);
  EXPECT_EQ(gNextScreen, ScreenManager::kPager);
  ASSERT_EQ(effects().size(), 1u);
  EXPECT_EQ(effects()[0].file, "btnup.wav");
  EXPECT_TRUE(effects()[0].changePending);
}

}  // namespace
