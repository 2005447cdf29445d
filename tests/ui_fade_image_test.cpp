// FadeImage: the opacity timeline of entering and leaving, the window rules
// and drawing.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "app/Globals.h"
#include "media/Canvas.h"
#include "tests/ui_fixtures.h"
#include "ui/FadeImage.h"

namespace {

using uitest::kBluePixel;
using uitest::kGrey;
using uitest::kRed;
using uitest::kWhite;

// Alphas seen by the updates of a started element, until it changes state.
std::vector<int> alphasUntil(FadeImage& image, int targetState) {
  std::vector<int> alphas;
  // The guard caps the loop at 1000 updates, so a timeline that never reaches the target state
  // fails as a long, mismatching vector instead of hanging the test.
  for (int guard = 0; guard < 1000 && image.state() != targetState; ++guard) {
    image.update();
    alphas.push_back(image.alpha());
  }
  return alphas;
}

TEST(FadeImage, TimelineOfTheWindowTenToTwenty) {
  FadeImage image(appMedia(), 10, 20, 0, 0, 0, 0, -1);
  image.start();
  // Entering alpha is 32 times (frame minus 10) over the span of 10, truncated. Frame 11 gives 3,
  // frame 14 gives 12.8, so 12, and frame 15 gives 16. Frames up to 10 stay at 0. Frame 21 lies
  // past the window, so it keeps 32 and the element turns Shown.
  const std::vector<int> enter = alphasUntil(image, Element::Shown);
  const std::vector<int> expectEnter = {0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                        3, 6, 9, 12, 16, 19, 22, 25, 28, 32, 32};
  EXPECT_EQ(enter, expectEnter);  // 22 updates: Shown at the one that saw frame 21
  // The frame count restarts at 0 on the transition, and the update that made the element Shown
  // advanced it once.
  EXPECT_EQ(image.frame(), 1);

  // One Shown update first, which runs the pending onShown before the leave.
  image.update();
  image.leave();
  const std::vector<int> leave = alphasUntil(image, Element::Hidden);
  // Inside the window, leaving alpha is 32 times (20 minus frame) over 10. Frame 11 gives 28.8, so
  // 28, and frame 20 gives 0.
  const std::vector<int> expectLeave = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 32,
                                        28, 25, 22, 19, 16, 12, 9,  6,  3,  0,  0};
  EXPECT_EQ(leave, expectLeave);
}

TEST(FadeImage, WindowIsNormalised) {
  // firstFrame, lastFrame given -> window used
  const std::vector<std::tuple<int, int, int, int>> cases = {
      {10, 20, 10, 20}, {20, 10, 10, 20}, {5, 5, 5, 6}, {0, 0, 0, 1}, {-3, 4, -3, 4}};
  for (const auto& [first, last, wantFirst, wantLast] : cases) {
    FadeImage image(appMedia(), first, last, 0, 0, 0, 0, -1);
    EXPECT_EQ(image.firstFrame(), wantFirst) << first << ".." << last;
    EXPECT_EQ(image.lastFrame(), wantLast) << first << ".." << last;
    EXPECT_EQ(image.frameSpan(), wantLast - wantFirst) << first << ".." << last;
  }
}

TEST(FadeImage, OneFrameWindowEntersInSevenUpdates) {
  FadeImage image(appMedia(), 5, 5, 0, 0, 0, 0, -1);  // 5..6
  image.start();
  const std::vector<int> enter = alphasUntil(image, Element::Shown);
  // With a span of 1, frames 0 to 5 give 0 and frame 6 gives 32. Frame 7 is past the window, so it
  // ends the entry with alpha kept.
  EXPECT_EQ(enter, (std::vector<int>{0, 0, 0, 0, 0, 0, 32, 32}));
}

TEST(FadeImage, ProgressAtTheEndOfTheWindow) {
  FadeImage image(appMedia(), 10, 20, 0, 0, 0, 0, -1);
  // The last frame itself still counts as inside the window. Only frame 21 and later are done.
  image.enterProgress(20);
  EXPECT_EQ(image.alpha(), 32);
  EXPECT_FALSE(image.progressDone());
  image.enterProgress(15);
  EXPECT_EQ(image.alpha(), 16);
  image.enterProgress(21);  // past the window: done, alpha kept
  EXPECT_TRUE(image.progressDone());
  EXPECT_EQ(image.alpha(), 16);
  image.leaveProgress(12);
  EXPECT_FALSE(image.progressDone());
  EXPECT_EQ(image.alpha(), 25);
  image.leaveProgress(30);
  EXPECT_TRUE(image.progressDone());
  EXPECT_EQ(image.alpha(), 25);
}

TEST(FadeImage, WithoutPictureAnimatesButDrawsNothing) {
  FadeImage image(appMedia(), 0, 4, 0, 0, 0, 0, -1);
  EXPECT_FALSE(image.hasPicture());
  EXPECT_EQ(image.picture(), nullptr);
  auto canvas = uitest::plainCanvas(kGrey);
  image.start();
  // Picture id -1 gives no picture. The window 0..4 still ends at frame 5, in the sixth update.
  for (int i = 0; i < 6; ++i) image.update();
  EXPECT_EQ(image.state(), Element::Shown);
  image.draw(*canvas);
  EXPECT_TRUE(uitest::canvasIsPlain(*canvas, kGrey));
}

TEST(FadeImage, DrawsWithItsAlphaAndTheBlueKey) {
  // 4 x 2 picture: red with one key pixel at (1, 0).
  ArchivePicture picture = uitest::solidPicture(20, 4, 2, kRed);
  picture.pixels[1] = kBluePixel;
  uitest::ArchiveFixture archive({picture});
  ASSERT_TRUE(archive.ok());

  // The image sits at (10, 20) with a window of 0..2 and picture id 20.
  FadeImage image(appMedia(), 0, 2, toFixed(10), toFixed(20), 0, 0, 20);  // 0 x 0: the whole picture
  ASSERT_TRUE(image.hasPicture());
  auto canvas = uitest::plainCanvas(kWhite);
  image.draw(*canvas);  // alpha 0: invisible
  EXPECT_TRUE(uitest::canvasIsPlain(*canvas, kWhite));

  image.start();
  // The updates see frames 0 to 3, and frame 3 lies past the window.
  for (int i = 0; i < 4; ++i) image.update();
  ASSERT_EQ(image.state(), Element::Shown);
  ASSERT_EQ(image.alpha(), 32);
  image.draw(*canvas);
  // Alpha 32 draws as 31: red over white gives (30, 0, 0) | no green | blue 0.
  const uint16_t red31 = static_cast<uint16_t>((30 << 11) | (0 << 6) | 0);
  // Canvas (10, 20) takes the picture's pixel (0, 0). (13, 21) is its last pixel, at the far
  // corner of the 4 x 2 picture.
  EXPECT_EQ(canvas->at(10, 20), red31);
  EXPECT_EQ(canvas->at(11, 20), kWhite);  // the key pixel
  EXPECT_EQ(canvas->at(13, 21), red31);
  EXPECT_EQ(canvas->at(14, 20), kWhite);  // right of the picture
  EXPECT_EQ(canvas->at(10, 22), kWhite);  // below it
}

TEST(FadeImage, DrawnSizeCutsThePicture) {
  uitest::ArchiveFixture archive({uitest::solidPicture(21, 8, 8, kRed)});
  ASSERT_TRUE(archive.ok());
  // A drawn size of 3 x 2 at the origin keeps only that top-left corner of the 8 x 8 picture.
  FadeImage image(appMedia(), 0, 1, 0, 0, toFixed(3), toFixed(2), 21);
  image.start();
  for (int i = 0; i < 3; ++i) image.update();
  auto canvas = uitest::plainCanvas(kWhite);
  image.draw(*canvas);
  // (2, 1) lies inside the 3 x 2 cut. (3, 1) and (2, 2) are the first pixels past its right and
  // bottom edges.
  EXPECT_NE(canvas->at(2, 1), kWhite);
  EXPECT_EQ(canvas->at(3, 1), kWhite);
  EXPECT_EQ(canvas->at(2, 2), kWhite);
}

}  // namespace
