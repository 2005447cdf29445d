// The window starts as the player left it: its size, its scale and full
// screen are kept in kelo.conf beside the saves (written when they change,
// whole and atomically, keeping what else the player wrote there) and read
// at the next start, under a real window manager (openbox on Xvfb). A
// scale asked for on the command line wins over what was kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "platform/SettingsFile.h"
#include "tests/WindowTestSupport.h"
#include "tests/ui_fixtures.h"

namespace {

namespace fs = std::filesystem;
using windowtest::capture;
using windowtest::Child;
using windowtest::shellValue;
using windowtest::Xvfb;

const fs::path kBuild = KELO_BINARY_DIR;

std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether `holds` comes true within `seconds`: the window manager and a
// loaded machine take their time, the test waits for what it looks for.
template <typename Check>
bool eventually(Check holds, int seconds = 20) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return holds();
}

// One start of the game in its folder, its window found by its process.
class Start {
 public:
  Start(const Xvfb& x, const fs::path& folder, const std::vector<std::string>& args) : display_(x.display()) {
    std::vector<std::string> argv{(folder / "kelo").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    child_ = std::make_unique<Child>(argv, windowtest::windowEnvironment(x.display(), folder), folder / "run.log");
    window_ = windowtest::shownWindow(display_, child_->pid());
    // Past the start, with the window as it is going to stay.
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  ~Start() { end(); }

  bool shown() const { return !window_.empty(); }
  std::string xdotool(const std::string& args) const {
    return windowtest::xdotool(display_, args);
  }
  void size(int& width, int& height) const {
    const std::string shell = xdotool("getwindowgeometry --shell " + window_);
    width = shellValue(shell, "WIDTH");
    height = shellValue(shell, "HEIGHT");
  }
  bool fullScreen() const {
    return capture("DISPLAY=" + display_ + " xprop -id " + window_ + " _NET_WM_STATE 2>/dev/null")
               .find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
  }
  void resize(int width, int height) const { xdotool("windowsize " + window_ + " " + std::to_string(width) + " " + std::to_string(height)); }
  // As a player presses the key: the window takes the focus, the key goes
  // to it through the X server's own input (a sent event would be ignored).
  void toggleFullScreen() const { xdotool("windowfocus --sync " + window_ + " key F11"); }
  // Closed as a player closes it; the exit status.
  int end() {
    if (!child_ || !child_->running()) return 0;
    child_->signal(SIGTERM);
    const int status = child_->wait(std::chrono::seconds(30));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string display_;
  std::unique_ptr<Child> child_;
  std::string window_;
};

TEST(DesktopWindowSettings, TheNextStartIsAsThePlayerLeftIt) {
  if (std::system("command -v openbox > /dev/null && command -v xdotool > /dev/null") != 0)
    GTEST_SKIP() << "openbox and xdotool are not installed (scripts/setup.sh installs them)";
  Xvfb x(true);
  ASSERT_TRUE(x.managed()) << "openbox takes the screen";
  uitest::TempFolder folder;
  fs::copy_file(kBuild / "kelo.dat", folder.path() / "kelo.dat");
  fs::copy_file(kBuild / "kelo", folder.path() / "kelo");
  const fs::path conf = folder.path() / "kelo.conf";
  // A line of the player's own, kept through every write.
  std::ofstream(conf) << "# mine\nscore-server = 127.0.0.1:9\n";

  {
    Start first(x, folder.path(), {});
    ASSERT_TRUE(first.shown()) << readText(folder.path() / "run.log");
    EXPECT_FALSE(first.fullScreen());
    first.resize(800, 600);
    EXPECT_TRUE(eventually([&] {
      int width = 0, height = 0;
      first.size(width, height);
      return width == 800 && height == 600;
    })) << "the window takes the size";
    // The game notes the size a moment after the last resize.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    first.toggleFullScreen();
    EXPECT_TRUE(eventually([&] { return first.fullScreen(); }));
    EXPECT_EQ(first.end(), 0);
  }
  platform::SettingsFile kept(conf);
  ASSERT_TRUE(kept.load()) << "kelo.conf is written beside the saves";
  EXPECT_EQ(kept.get("full-screen").value_or(""), "yes");
  EXPECT_EQ(kept.get("window").value_or(""), "800x600");
  EXPECT_EQ(kept.get("scale").value_or(""), "2") << "800 x 600 holds the 320 x 240 picture twice";
  EXPECT_EQ(kept.get("score-server").value_or(""), "127.0.0.1:9") << readText(conf);
  EXPECT_NE(readText(conf).find("# mine\n"), std::string::npos) << readText(conf);
  EXPECT_FALSE(fs::exists(folder.path() / "kelo.conf.tmp"));

  {
    // Full screen again; out of it, the size it had.
    Start second(x, folder.path(), {});
    ASSERT_TRUE(second.shown());
    EXPECT_TRUE(eventually([&] { return second.fullScreen(); }));
    second.toggleFullScreen();
    EXPECT_TRUE(eventually([&] { return !second.fullScreen(); }));
    int width = 0, height = 0;
    EXPECT_TRUE(eventually([&] {
      second.size(width, height);
      return width == 800 && height == 600;
    })) << width << " x " << height;
    EXPECT_EQ(second.end(), 0);
  }
  kept.load();
  EXPECT_EQ(kept.get("full-screen").value_or(""), "no");

  {
    // The command line's scale wins over the kept size.
    Start third(x, folder.path(), {"--scale", "1"});
    ASSERT_TRUE(third.shown());
    int width = 0, height = 0;
    third.size(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(third.end(), 0);
  }
}

// What the player may write there: the game's values in any order, spaces
// and comments, lines it does not know; a later line wins.
TEST(SettingsFile, ReadsWhatAPlayerWritesAndKeepsTheRest) {
  uitest::TempFolder folder;
  const fs::path file = folder.path() / "sub" / "kelo.conf";
  platform::SettingsFile missing(file);
  EXPECT_FALSE(missing.load());
  EXPECT_FALSE(missing.get("scale"));
  missing.set("scale", "3");
  EXPECT_EQ(missing.save(), "") << "the folder is made";
  EXPECT_EQ(readText(file).substr(0, 1), "#") << "a new file says what it is";

  std::ofstream(file) << "  # a comment = not a value\nscale=2\n  window   =  640x480  \ncolour = blue\nscale = 4\nbroken line\n";
  platform::SettingsFile settings(file);
  ASSERT_TRUE(settings.load());
  EXPECT_EQ(settings.get("scale").value_or(""), "4");
  EXPECT_EQ(settings.get("window").value_or(""), "640x480");
  EXPECT_FALSE(settings.get("# a comment"));
  EXPECT_FALSE(settings.get("full-screen"));
  settings.set("scale", "5");
  settings.set("full-screen", "yes");
  EXPECT_EQ(settings.save(), "");
  EXPECT_EQ(readText(file),
            "  # a comment = not a value\nscale=2\n  window   =  640x480  \ncolour = blue\nscale = 5\nbroken line\n"
            "full-screen = yes\n");
}

}  // namespace
