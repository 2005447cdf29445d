// The keys' focus ring as a desktop player sees it: the built game in a
// real window (Xvfb with openbox, scale 2), driven by real key presses, its pixels read
// back from the X server. On the main menu the ring (yellow) closes round
// the button the pen would press, its first one and the corner button
// alike: it stands wholly inside the window and hugs the button's face on
// every side, a few pixels off at most.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/WindowTestSupport.h"

// Xlib last, and no header of the game (its own Display would meet
// Xlib's): Xlib's macros (None, Bool, Status...) would rewrite the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success

namespace {

namespace fs = std::filesystem;
using windowtest::Child;
using windowtest::Xvfb;

const fs::path kBuild = KELO_BINARY_DIR;
constexpr int kScale = 2;

struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < left; }
  void add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  std::string show() const {
    return "(" + std::to_string(left) + ", " + std::to_string(top) + ")-(" + std::to_string(right) + ", " +
           std::to_string(bottom) + ")";
  }
};

// The window's pixels, as the X server holds them.
class WindowPixels {
 public:
  WindowPixels(const std::string& display, unsigned long window) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, window, &attributes)) {
      width_ = attributes.width;
      height_ = attributes.height;
      if (XImage* image = XGetImage(x, window, 0, 0, width_, height_, AllPlanes, ZPixmap)) {
        rgb_.resize(static_cast<std::size_t>(width_) * height_);
        for (int y = 0; y < height_; ++y)
          for (int x0 = 0; x0 < width_; ++x0) {
            const unsigned long p = XGetPixel(image, x0, y);
            auto channel = [p](unsigned long mask) {
              int shift = 0;
              while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
              }
              return static_cast<int>((p >> shift) & mask) * 255 / static_cast<int>(mask ? mask : 1);
            };
            rgb_[static_cast<std::size_t>(y) * width_ + x0] = {channel(image->red_mask), channel(image->green_mask),
                                                                channel(image->blue_mask)};
          }
        XDestroyImage(image);
      }
    }
    XCloseDisplay(x);
  }
  int width() const { return width_; }
  int height() const { return height_; }
  struct Rgb {
    int r, g, b;
  };
  Rgb at(int x, int y) const { return rgb_[static_cast<std::size_t>(y) * width_ + x]; }

  // The ring's own yellow.
  Box ring() const {
    Box box;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const Rgb c = at(x, y);
        // Through the canvas's 16 bits a channel's full strength may come
        // out one or two steps short.
        if (c.r >= 248 && c.g >= 248 && c.b <= 8) box.add(x, y);
      }
    return box;
  }
  // The buttons' orange face within `inside`.
  Box face(const Box& inside) const {
    Box box;
    for (int y = std::max(inside.top, 0); y <= std::min(inside.bottom, height_ - 1); ++y)
      for (int x = std::max(inside.left, 0); x <= std::min(inside.right, width_ - 1); ++x) {
        const Rgb c = at(x, y);
        if (c.r > 190 && c.g > 100 && c.g < 215 && c.b < 160 && c.r - c.b > 80) box.add(x, y);
      }
    return box;
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<Rgb> rgb_;
};

TEST(DesktopFocusRing, RingsTheMenuButtonsInARealWindow) {
  if (std::system("command -v openbox > /dev/null && command -v xdotool > /dev/null") != 0)
    GTEST_SKIP() << "openbox and xdotool are not installed (scripts/setup.sh installs them)";
  // With a window manager, as on a desktop: it gives the window the keys.
  Xvfb x(true);
  ASSERT_FALSE(x.display().empty()) << "Xvfb starts";
  ASSERT_TRUE(x.managed()) << "openbox takes the screen";
  // A folder of its own: the copy's folder is where it keeps its saves.
  std::string pattern = (fs::temp_directory_path() / "kelo_ring_XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const struct Folder {
    fs::path path_;
    const fs::path& path() const { return path_; }
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path_, ignored);
    }
  } folder{pattern};
  fs::copy_file(kBuild / "kelo.dat", folder.path() / "kelo.dat");
  fs::copy_file(kBuild / "kelo", folder.path() / "kelo");
  Child kelo({(folder.path() / "kelo").string(), "--scale", std::to_string(kScale)},
             windowtest::windowEnvironment(x.display(), folder.path()), folder.path() / "run.log");
  auto xdotool = [&](const std::string& args) { return windowtest::xdotool(x.display(), args); };
  const std::string window = windowtest::shownWindow(x.display(), kelo.pid());
  ASSERT_FALSE(window.empty()) << "the game's window appears";
  const unsigned long id = std::stoul(window);
  auto press = [&](const char* key) { xdotool("windowfocus --sync " + window + " key " + key); };

  // The first key brings the ring into sight once the menu is up (past
  // the logo): on the first button.
  bool shown = false;
  for (int i = 0; i < 60 && !shown; ++i) {
    press("Down");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shown = !WindowPixels(x.display(), id).ring().empty();
  }
  ASSERT_TRUE(shown) << "a key shows the ring";

  struct Place {
    const char* what;
    int downs;  // presses from the place before
  } places[] = {{"the first button (PLAY)", 0}, {"the corner button", 4}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.what);
    for (int i = 0; i < place.downs; ++i) {
      press("Down");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // The buttons at rest.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const WindowPixels pixels(x.display(), id);
    const Box ring = pixels.ring();
    ASSERT_FALSE(ring.empty()) << "the ring is in sight";
    EXPECT_TRUE(ring.left > 0 && ring.top > 0 && ring.right < pixels.width() - 1 && ring.bottom < pixels.height() - 1)
        << "the ring closes inside the " << pixels.width() << " x " << pixels.height() << " window: " << ring.show();
    // The ring's two pixels, its lining and the button's own edge: a few
    // canvas pixels on each side, the same all round.
    const int most = 4 * kScale;
    // Looked for a little past the ring too, so a ring that cuts into its
    // button shows.
    Box around = ring;
    around.left -= 2 * kScale;
    around.top -= 2 * kScale;
    around.right += 2 * kScale;
    around.bottom += 2 * kScale;
    const Box face = pixels.face(around);
    ASSERT_FALSE(face.empty()) << "a button's face within the ring " << ring.show();
    for (const auto& [side, gap] : {std::pair<const char*, int>{"left", face.left - ring.left},
                                    {"top", face.top - ring.top},
                                    {"right", ring.right - face.right},
                                    {"bottom", ring.bottom - face.bottom}}) {
      EXPECT_GE(gap, 0) << side << ": ring " << ring.show() << ", face " << face.show();
      EXPECT_LE(gap, most) << side << ": ring " << ring.show() << ", face " << face.show();
    }
  }
  kelo.signal(SIGTERM);
  EXPECT_NE(kelo.wait(std::chrono::seconds(30)), -1);
}

}  // namespace
