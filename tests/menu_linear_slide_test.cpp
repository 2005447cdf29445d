// LinearSlideImage: constant-speed motion with speeds truncated toward
// zero, exact arrival at the rest and end points, the window rules it
// shares with SlideImage, and drawing with and without a mask.
#include <gtest/gtest.h>

#include <vector>

#include "app/Globals.h"
#include "media/Canvas.h"
#include "tests/ui_fixtures.h"
#include "ui/LinearSlideImage.h"

namespace {

using uitest::kBluePixel;
using uitest::kGreen;
using uitest::kRed;
using uitest::kWhite;

// Positions seen by the steps of one state, frame 0 first, until the
// element leaves that state.
struct Track {
  std::vector<Fixed> x, y;
  int updates = 0;  // updates until the state changed
};

Track run(LinearSlideImage& e, int32_t state) {
  Track t;
  while (e.state() == state && t.updates < 1000) {
    e.update();
    ++t.updates;
    if (e.state() == state) {
      t.x.push_back(e.x());
      t.y.push_back(e.y());
    }
  }
  return t;
}

TEST(LinearSlideImage, MenuStripsAtTheFirstAndLastFramesOfTheirWindow) {
  // The main menu's two strips (window 0..20) and a vertical case with a
  // later window. Expected values worked out by hand from the speeds.
  struct Case {
    const char* name;
    int startX, startY, restX, restY, first, last;
    Fixed speedX, speedY;
    Fixed enterFirstX, enterFirstY;  // at firstFrame of entering
    Fixed leaveFirstX, leaveFirstY;  // at firstFrame of leaving
  } cases[] = {
      // (0 - -27) px / 20 = 1769472 / 20 -> 88473 (88473.6 truncated)
      {"left strip", -27, 151, 0, 151, 0, 20, 88473, 0, -1769460, toFixed(151), -12, toFixed(151)},
      // (214 - 240) px / 20 = -1703936 / 20 -> -85196 (toward zero)
      {"right strip", 240, 105, 214, 105, 0, 20, -85196, 0, 15728624, toFixed(105), 14024720, toFixed(105)},
      // (10 - 330) px / 7 = -20971520 / 7 -> -2995931 (-2995931.4)
      {"rising, window 3..10", 5, 330, 5, 10, 3, 10, 0, -2995931, toFixed(5), 21626877, toFixed(5), 655363},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinearSlideImage e(appMedia(), toFixed(c.startX), toFixed(c.startY), toFixed(c.startX), toFixed(c.startY), toFixed(c.restX),
                       toFixed(c.restY), toFixed(20), toFixed(20), c.first, c.last, -1, -1);
    EXPECT_EQ(e.enterSpeedX(), c.speedX);
    EXPECT_EQ(e.enterSpeedY(), c.speedY);
    EXPECT_EQ(e.leaveSpeedX(), c.speedX);  // end = start here
    EXPECT_EQ(e.leaveSpeedY(), c.speedY);

    e.start();
    Track in = run(e, Element::Entering);
    EXPECT_EQ(in.updates, c.last + 2) << "Shown at the update with frame lastFrame + 1";
    ASSERT_EQ(in.x.size(), static_cast<size_t>(c.last + 1));
    for (int f = 0; f < c.first; ++f) {  // waits at the start point
      EXPECT_EQ(in.x[f], toFixed(c.startX));
      EXPECT_EQ(in.y[f], toFixed(c.startY));
    }
    EXPECT_EQ(in.x[c.first], c.enterFirstX);
    EXPECT_EQ(in.y[c.first], c.enterFirstY);
    EXPECT_EQ(in.x[c.last], toFixed(c.restX)) << "exactly at rest";
    EXPECT_EQ(in.y[c.last], toFixed(c.restY));
    for (int f = c.first + 1; f <= c.last; ++f) {  // one speed all the way
      EXPECT_EQ(in.x[f] - in.x[f - 1], c.speedX) << f;
      EXPECT_EQ(in.y[f] - in.y[f - 1], c.speedY) << f;
    }
    EXPECT_EQ(e.state(), Element::Shown);
    EXPECT_EQ(e.x(), toFixed(c.restX));

    e.update();  // Shown: nothing moves
    EXPECT_EQ(e.x(), toFixed(c.restX));
    e.leave();
    Track out = run(e, Element::Leaving);
    EXPECT_EQ(out.updates, c.last + 2);
    for (int f = 0; f < c.first; ++f) EXPECT_EQ(out.x[f], toFixed(c.restX));
    EXPECT_EQ(out.x[c.first], c.leaveFirstX);
    EXPECT_EQ(out.y[c.first], c.leaveFirstY);
    EXPECT_EQ(out.x[c.last], toFixed(c.startX)) << "exactly at the end point";
    EXPECT_EQ(out.y[c.last], toFixed(c.startY));
    for (int f = c.first + 1; f <= c.last; ++f) EXPECT_EQ(out.x[f] - out.x[f - 1], -c.speedX) << f;
    EXPECT_EQ(e.state(), Element::Hidden);
  }
}

TEST(LinearSlideImage, LeavesTowardItsOwnEndPoint) {
  // Start (0, 0), rest (100, 0), end (100, 300): in along x, out along y.
  LinearSlideImage e(appMedia(), 0, 0, toFixed(100), toFixed(300), toFixed(100), 0, toFixed(5), toFixed(5), 0, 10, -1, -1);
  EXPECT_EQ(e.enterSpeedX(), toFixed(10));
  EXPECT_EQ(e.enterSpeedY(), 0);
  EXPECT_EQ(e.leaveSpeedX(), 0);
  EXPECT_EQ(e.leaveSpeedY(), toFixed(-30));
  e.start();
  run(e, Element::Entering);
  e.leave();
  Track out = run(e, Element::Leaving);
  ASSERT_EQ(out.y.size(), 11u);
  EXPECT_EQ(out.y[0], 0);
  EXPECT_EQ(out.y[5], toFixed(150));
  EXPECT_EQ(out.y[10], toFixed(300));
  EXPECT_EQ(out.x[10], toFixed(100));
}

TEST(LinearSlideImage, WindowIsNormalised) {
  struct Case {
    int first, last, wantFirst, wantLast;
  } cases[] = {{5, 5, 5, 6}, {30, 10, 10, 30}, {0, 20, 0, 20}};
  for (const Case& c : cases) {
    LinearSlideImage e(appMedia(), 0, 0, 0, 0, toFixed(40), 0, 0, 0, c.first, c.last, -1, -1);
    EXPECT_EQ(e.firstFrame(), c.wantFirst) << c.first << ".." << c.last;
    EXPECT_EQ(e.lastFrame(), c.wantLast);
    EXPECT_EQ(e.enterSpeedX(), toFixed(40) / (c.wantLast - c.wantFirst));
  }
}

TEST(LinearSlideImage, EnteringAgainWaitsWhereTheLastLeaveEnded) {
  // Start (0, 0), rest (50, 0), end (200, 0), window 4..8: before frame 4
  // a second entry still stands at the end point of the first leave.
  LinearSlideImage e(appMedia(), 0, 0, toFixed(200), 0, toFixed(50), 0, 0, 0, 4, 8, -1, -1);
  e.start();
  run(e, Element::Entering);
  e.leave();
  run(e, Element::Leaving);
  EXPECT_EQ(e.x(), toFixed(200));
  e.start();
  e.update();
  EXPECT_EQ(e.x(), toFixed(200)) << "frame 0 of the second entry";
  for (int i = 0; i < 4; ++i) e.update();  // frames 1..4
  EXPECT_EQ(e.x(), 0) << "frame 4 is the start point again";
}

TEST(LinearSlideImage, DrawsKeyedWithoutMaskAndThroughAMask) {
  // Picture 10: a red 2 x 2 with its top-left pixel the blue key. Mask 11:
  // opaque on the left column, transparent on the right.
  uitest::ArchiveFixture archive({ArchivePicture{10, 2, 2, {kBluePixel, kRed, kRed, kRed}},
                                  ArchivePicture{11, 2, 2, {31, 0, 31, 0}},
                                  ArchivePicture{12, 1, 1, {kGreen}}});
  ASSERT_TRUE(archive.ok());
  auto still = [](int picture, int mask) {
    return LinearSlideImage(appMedia(), toFixed(3), toFixed(4), toFixed(3), toFixed(4), toFixed(3), toFixed(4), toFixed(2),
                            toFixed(2), 0, 1, picture, mask);
  };
  {
    LinearSlideImage keyed = still(10, -1);
    auto canvas = uitest::plainCanvas(kWhite);
    keyed.draw(*canvas);
    EXPECT_EQ(canvas->at(3, 4), kWhite) << "the key colour is left out";
    EXPECT_EQ(canvas->at(4, 4), kRed);
    EXPECT_EQ(canvas->at(3, 5), kRed);
    EXPECT_EQ(canvas->at(4, 5), kRed);
  }
  {
    LinearSlideImage masked = still(10, 11);
    auto canvas = uitest::plainCanvas(kWhite);
    masked.draw(*canvas);
    EXPECT_EQ(canvas->at(3, 4), kBluePixel) << "a mask draws the key colour too";
    EXPECT_EQ(canvas->at(4, 4), kWhite);
    EXPECT_EQ(canvas->at(3, 5), kRed);
    EXPECT_EQ(canvas->at(4, 5), kWhite);
  }
  // A mask of the wrong size, a missing mask, no picture: nothing drawn.
  for (auto [picture, mask] : {std::pair{10, 12}, std::pair{10, 99}, std::pair{-1, 11}}) {
    LinearSlideImage e = still(picture, mask);
    auto canvas = uitest::plainCanvas(kWhite);
    e.draw(*canvas);
    EXPECT_TRUE(uitest::canvasIsPlain(*canvas, kWhite)) << picture << "/" << mask;
  }
  LinearSlideImage noPicture = still(-1, 11);
  EXPECT_FALSE(noPicture.hasPicture());
  EXPECT_FALSE(noPicture.hasMask()) << "a mask only comes with a picture";
}

}  // namespace
