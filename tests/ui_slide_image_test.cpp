// SlideImage: the eased motion in Fixed integers, the window rules and
// drawing with and without a mask.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "app/Globals.h"
#include "media/Canvas.h"
#include "tests/ui_fixtures.h"
#include "ui/SlideImage.h"

namespace {

using uitest::kBluePixel;
using uitest::kGreen;
using uitest::kGrey;
using uitest::kRed;
using uitest::kWhite;

// x after each update until the element reaches targetState.
std::vector<Fixed> xsUntil(SlideImage& image, int targetState) {
  std::vector<Fixed> xs;
  for (int guard = 0; guard < 1000 && image.state() != targetState; ++guard) {
    image.update();
    xs.push_back(image.x());
  }
  return xs;
}

// A button's path: in from x 240 px to rest at 207 px over the window
// 0..20, back out to 240 px; y stays at 50 px.
SlideImage sideButton() {
  return SlideImage(appMedia(), toFixed(240), toFixed(50), toFixed(240), toFixed(50), toFixed(207), toFixed(50), toFixed(33),
                    toFixed(40), 0, 20, -1, -1);
}

TEST(SlideImage, EntersAndLeavesAlongTheEasedPath) {
  SlideImage image = sideButton();
  EXPECT_EQ(image.enterAccelX(), -10813);
  EXPECT_EQ(image.leaveAccelX(), -10813);
  EXPECT_EQ(image.enterAccelY(), 0);
  EXPECT_EQ(image.x(), toFixed(240));  // built at the start point

  image.start();
  const std::vector<Fixed> enter = xsUntil(image, Element::Shown);
  ASSERT_EQ(enter.size(), 22u);  // frames 0..20, then Shown at frame 21
  EXPECT_EQ(enter[0], 15728552);   // 239.998 px
  EXPECT_EQ(enter[10], 14106602);  // 215.250 px
  EXPECT_EQ(enter[20], 13565952);  // exactly 207 px
  EXPECT_EQ(enter[21], 13565952);
  for (size_t i = 1; i < enter.size(); ++i) EXPECT_LE(enter[i], enter[i - 1]) << i;
  EXPECT_EQ(image.y(), toFixed(50));

  image.update();
  EXPECT_EQ(image.x(), toFixed(207));  // nothing moves while Shown
  image.leave();
  const std::vector<Fixed> leave = xsUntil(image, Element::Hidden);
  ASSERT_EQ(leave.size(), 22u);
  for (int f = 0; f <= 20; ++f) EXPECT_EQ(leave[f], enter[20 - f]) << "frame " << f;
  EXPECT_EQ(leave[21], leave[20]);
}

TEST(SlideImage, CoefficientTruncatesAndPositionFloors) {
  // rest - start = -3 units over the window 0..2: 2 x -3 / 4 truncates to
  // -1, and at frame 1 -1 >> 1 floors to -1, putting x one unit past rest.
  SlideImage image(appMedia(), 3, 0, 0, 0, 0, 0, toFixed(1), toFixed(1), 0, 2, -1, -1);
  EXPECT_EQ(image.enterAccelX(), -1);
  image.enterProgress(1);
  EXPECT_EQ(image.x(), 1);
  image.enterProgress(0);
  EXPECT_EQ(image.x(), 2);  // within a fraction of the start point
  image.enterProgress(2);
  EXPECT_EQ(image.x(), 0);
}

TEST(SlideImage, WindowIsNormalised) {
  // firstFrame, lastFrame -> window; the coefficients use its length.
  const std::vector<std::tuple<int, int, int, int>> cases = {
      {0, 20, 0, 20}, {5, 5, 5, 6}, {30, 10, 10, 30}, {7, 3, 3, 7}};
  for (const auto& [first, last, wantFirst, wantLast] : cases) {
    SlideImage image(appMedia(), 0, toFixed(100), 0, toFixed(-100), 0, 0, toFixed(10), toFixed(10), first, last, -1, -1);
    EXPECT_EQ(image.firstFrame(), wantFirst) << first << ".." << last;
    EXPECT_EQ(image.lastFrame(), wantLast) << first << ".." << last;
    const int span = wantLast - wantFirst;
    EXPECT_EQ(image.enterAccelY(), (2 * -toFixed(100)) / (span * span)) << first << ".." << last;
    EXPECT_EQ(image.leaveAccelY(), (2 * toFixed(100)) / (span * span)) << first << ".." << last;
  }
}

TEST(SlideImage, WaitsBeforeItsWindowAndShowsAfterIt) {
  // Window 10..30: Entering lasts lastFrame + 2 = 32 updates.
  SlideImage image(appMedia(), 0, toFixed(400), 0, toFixed(-100), 0, toFixed(100), toFixed(10), toFixed(10), 30, 10, -1, -1);
  image.start();
  for (int f = 0; f < 10; ++f) {
    image.update();
    EXPECT_EQ(image.y(), toFixed(400)) << "frame " << f;
  }
  image.update();  // frame 10: still at the start point, moving now
  EXPECT_NEAR(image.y(), toFixed(400), 65536);
  int updates = 11;
  while (image.state() == Element::Entering && updates < 100) {
    image.update();
    ++updates;
  }
  EXPECT_EQ(updates, 32);
  EXPECT_EQ(image.y(), toFixed(100));
}

TEST(SlideImage, RestAtTheStartPointStaysPut) {
  SlideImage image(appMedia(), toFixed(5), toFixed(6), toFixed(5), toFixed(6), toFixed(5), toFixed(6), toFixed(10), toFixed(10),
                   0, 8, -1, -1);
  EXPECT_EQ(image.enterAccelX(), 0);
  EXPECT_EQ(image.enterAccelY(), 0);
  image.start();
  const std::vector<Fixed> enter = xsUntil(image, Element::Shown);
  EXPECT_EQ(enter.size(), 10u);
  for (Fixed x : enter) EXPECT_EQ(x, toFixed(5));
}

TEST(SlideImage, EnteringAgainStartsWhereTheLastLeaveEnded) {
  // Window 4..6: before frame 4 of the second entry, the picture still
  // stands at the end point.
  SlideImage image(appMedia(), toFixed(-50), 0, toFixed(300), 0, toFixed(100), 0, toFixed(10), toFixed(10), 4, 6, -1, -1);
  image.start();
  xsUntil(image, Element::Shown);
  image.leave();
  xsUntil(image, Element::Hidden);
  const Fixed leftAt = image.x();
  EXPECT_NEAR(leftAt, toFixed(300), 65536);
  image.start();
  for (int f = 0; f < 4; ++f) {
    image.update();
    EXPECT_EQ(image.x(), leftAt) << "frame " << f;
  }
  image.update();
  EXPECT_NEAR(image.x(), toFixed(-50), 65536);
}

TEST(SlideImage, DrawsWithTheKeyWithoutMaskAndBlendsThroughAMask) {
  // Picture 30: 4 x 2, red with a key pixel at (0, 0) and green at (3, 1).
  ArchivePicture picture = uitest::solidPicture(30, 4, 2, kRed);
  picture.pixels[0] = kBluePixel;
  picture.pixels[7] = kGreen;
  // Mask 31: opaque, except transparent at (1, 0) and half at (2, 0).
  ArchivePicture mask = uitest::solidPicture(31, 4, 2, 0x001F);
  mask.pixels[1] = 0;
  mask.pixels[2] = 16;
  uitest::ArchiveFixture archive({picture, mask});
  ASSERT_TRUE(archive.ok());

  // Drawn 3 x 2 at its start point (20, 30): the fourth column is cut off.
  SlideImage keyed(appMedia(), toFixed(20), toFixed(30), 0, 0, 0, 0, toFixed(3), toFixed(2), 0, 1, 30, -1);
  auto canvas = uitest::plainCanvas(kWhite);
  keyed.draw(*canvas);
  EXPECT_EQ(canvas->at(20, 30), kWhite);  // key left out
  EXPECT_EQ(canvas->at(21, 30), kRed);
  EXPECT_EQ(canvas->at(22, 31), kRed);
  EXPECT_EQ(canvas->at(23, 31), kWhite);  // green column not drawn

  SlideImage masked(appMedia(), toFixed(20), toFixed(30), 0, 0, 0, 0, toFixed(4), toFixed(2), 0, 1, 30, 31);
  ASSERT_NE(masked.mask(), nullptr);
  canvas = uitest::plainCanvas(kWhite);
  masked.draw(*canvas);
  EXPECT_EQ(canvas->at(20, 30), kBluePixel);  // no key through a mask
  EXPECT_EQ(canvas->at(21, 30), kWhite);      // mask 0
  const uint16_t half = static_cast<uint16_t>(((16 * 31 + 15 * 31) >> 5) << 11 | ((15 * 31) >> 5) << 6 |
                                              ((15 * 31) >> 5));
  EXPECT_EQ(canvas->at(22, 30), half);
  EXPECT_EQ(canvas->at(23, 31), kGreen);
}

TEST(SlideImage, MissingPicturesDrawNothing) {
  uitest::ArchiveFixture archive({uitest::solidPicture(40, 4, 4, kRed)});
  ASSERT_TRUE(archive.ok());
  struct Case {
    int pictureId;
    int maskId;
    bool hasPicture;
    bool hasMask;
  };
  // A mask id without a picture id is ignored; ids not in the file load nothing.
  const std::vector<Case> cases = {{-1, 40, false, false}, {41, -1, true, false}, {40, 41, true, true},
                                   {-1, -1, false, false}};
  for (const Case& c : cases) {
    SlideImage image(appMedia(), 0, 0, 0, 0, 0, 0, toFixed(4), toFixed(4), 0, 1, c.pictureId, c.maskId);
    EXPECT_EQ(image.hasPicture(), c.hasPicture) << c.pictureId << "/" << c.maskId;
    EXPECT_EQ(image.hasMask(), c.hasMask) << c.pictureId << "/" << c.maskId;
    EXPECT_EQ(image.mask(), nullptr);
    auto canvas = uitest::plainCanvas(kGrey);
    image.draw(*canvas);
    EXPECT_TRUE(uitest::canvasIsPlain(*canvas, kGrey)) << c.pictureId << "/" << c.maskId;
  }
}

}  // namespace
