// The game's window under a real window manager (openbox on Xvfb), the
// way a desktop player meets it: the window manager is told the smallest
// size the picture fits in (one scale step, 320 x 240), and a request to
// shrink the window below it, from the player's frame or another program,
// leaves it at that size; after full screen and back as well.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/WindowTestSupport.h"
#include "tests/ui_fixtures.h"

namespace {

namespace fs = std::filesystem;
using windowtest::capture;
using windowtest::Child;
using windowtest::shellValue;
using windowtest::Xvfb;

const fs::path kBuild = KELO_BINARY_DIR;

struct GameWindow {
  std::string display;
  std::string id;  // the X window, once it is mapped
  std::string run(const std::string& xdotool) const {
    return windowtest::xdotool(display, xdotool);
  }
  void size(int& width, int& height) const {
    const std::string shell = run("getwindowgeometry --shell " + id);
    width = shellValue(shell, "WIDTH");
    height = shellValue(shell, "HEIGHT");
  }
};

TEST(DesktopWindowManager, TheWindowCannotBeShrunkBelowOneScaleStep) {
  if (std::system("command -v openbox > /dev/null && command -v xdotool > /dev/null") != 0)
    GTEST_SKIP() << "openbox and xdotool are not installed (scripts/setup.sh installs them)";
  Xvfb x(true);
  ASSERT_FALSE(x.display().empty()) << "Xvfb starts";
  ASSERT_TRUE(x.managed()) << "openbox takes the screen";
  uitest::TempFolder folder;
  fs::copy_file(kBuild / "kelo.dat", folder.path() / "kelo.dat");
  fs::copy_file(kBuild / "kelo", folder.path() / "kelo");
  Child kelo({(folder.path() / "kelo").string(), "--scale", "2"},
             windowtest::windowEnvironment(x.display(), folder.path()), folder.path() / "run.log");
  GameWindow window{x.display(), ""};
  // The window the window manager lists, once the game has shown it.
  window.id = windowtest::shownWindow(x.display(), kelo.pid());
  ASSERT_FALSE(window.id.empty()) << "the game's window appears";
  // Past the start, when the renderer has been made.
  std::this_thread::sleep_for(std::chrono::seconds(2));

  const std::string hints = capture("DISPLAY=" + x.display() + " xprop -id " + window.id + " WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("program specified minimum size: 320 by 240"), std::string::npos) << hints;

  for (const char* when : {"as it opened", "after full screen and back"}) {
    SCOPED_TRACE(when);
    if (std::string(when) != "as it opened") {
      window.run("windowfocus --sync " + window.id + " key F11");
      std::this_thread::sleep_for(std::chrono::seconds(1));
      EXPECT_NE(capture("DISPLAY=" + x.display() + " xprop -id " + window.id + " _NET_WM_STATE")
                    .find("_NET_WM_STATE_FULLSCREEN"),
                std::string::npos)
          << "F11 made it full screen";
      window.run("windowfocus --sync " + window.id + " key F11");
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    window.run("windowsize " + window.id + " 100 80");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    int width = 0, height = 0;
    window.size(width, height);
    EXPECT_GE(width, 320);
    EXPECT_GE(height, 240);
    // And it can still be made larger.
    window.run("windowsize " + window.id + " 700 500");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    window.size(width, height);
    EXPECT_EQ(width, 700);
    EXPECT_EQ(height, 500);
  }
  kelo.signal(SIGTERM);
  EXPECT_NE(kelo.wait(std::chrono::seconds(30)), -1);
}

}  // namespace
