// The desktop window's size rules: the scale rule at its edges, and on
// SDL's display-less driver (asked for by name, so it is allowed) a window
// that can shrink to one scale step and no further.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/WindowView.h"

namespace {

using platform::SdlPlatform;
using platform::WindowView;

TEST(DesktopWindow, FittedScaleNeverExceedsTheScreenNorFallsBelowOne) {
  struct Case {
    bool portrait;
    int requested, width, height, expected;
  } cases[] = {
      {false, 16, 1280, 960, 4},  // 320 x 240 four times
      {false, 3, 1280, 960, 3},   // fits: kept
      {true, 16, 1280, 960, 3},   // 240 x 320 three times
      {false, 4, 300, 200, 1},    // smaller than one step: still 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowView::fittedScale(c.portrait, c.requested, c.width, c.height), c.expected)
        << c.requested << " on " << c.width << " x " << c.height;
}

TEST(DesktopWindow, TheWindowShrinksToOneScaleStepAndNoFurtherAndAsksForHiDpi) {
  // The display-less driver has no screen to fit (a real one under Xvfb is
  // in the start-up tests): the scale asked for stays, without a word.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlPlatform sdl(3, false);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(sdl.openWindow());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find("kelo:"), std::string::npos) << said;
  int width = 0, height = 0;
  SDL_GetWindowSize(sdl.window(), &width, &height);
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 720);
  int minWidth = 0, minHeight = 0;
  SDL_GetWindowMinimumSize(sdl.window(), &minWidth, &minHeight);
  EXPECT_EQ(minWidth, 320);
  EXPECT_EQ(minHeight, 240);
  EXPECT_NE(SDL_GetWindowFlags(sdl.window()) & SDL_WINDOW_ALLOW_HIGHDPI, 0u);
}

}  // namespace
