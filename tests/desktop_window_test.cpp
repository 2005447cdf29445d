// The desktop window's size rules on SDL's display-less driver (asked for by
// name, so it is allowed): a scale larger than the screen is lowered with
// one line, the window can shrink to one scale step and no further, and the
// scale rule itself at the edges.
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

TEST(DesktopWindow, TooLargeAScaleIsLoweredAndTheWindowKeepsOneStepAtLeast) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlPlatform sdl(16, false);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(sdl.openWindow());
  const std::string said = testing::internal::GetCapturedStderr();
  SDL_Rect area{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0);
  int width = 0, height = 0;
  SDL_GetWindowSize(sdl.window(), &width, &height);
  EXPECT_LE(width, area.w);
  EXPECT_LE(height, area.h);
  EXPECT_EQ(width % 320, 0);
  EXPECT_EQ(width / 320, height / 240) << "a whole scale";
  EXPECT_NE(said.find("kelo: --scale 16 does not fit the"), std::string::npos) << said;
  EXPECT_NE(said.find("; using " + std::to_string(width / 320) + "\n"), std::string::npos) << said;
  int minWidth = 0, minHeight = 0;
  SDL_GetWindowMinimumSize(sdl.window(), &minWidth, &minHeight);
  EXPECT_EQ(minWidth, 320);
  EXPECT_EQ(minHeight, 240);
  EXPECT_NE(SDL_GetWindowFlags(sdl.window()) & SDL_WINDOW_ALLOW_HIGHDPI, 0u);
}

}  // namespace
