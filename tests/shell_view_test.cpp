// The window view: the canvas turned for landscape (or not), scaled by whole
// numbers and centred, and pen positions mapped back to canvas pixels.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/WindowView.h"

namespace {

using platform::WindowView;

struct Layout {
  bool portrait;
  int outputWidth, outputHeight;
  int scale, offsetX, offsetY;
};

const Layout kLayouts[] = {
    {false, 320, 240, 1, 0, 0},
    {false, 640, 480, 2, 0, 0},
    {false, 1920, 1080, 4, 320, 60},   // full screen: letterboxed left and right
    {false, 1000, 750, 3, 20, 15},
    {true, 240, 320, 1, 0, 0},
    {true, 480, 640, 2, 0, 0},
    {true, 1920, 1080, 3, 600, 60},
    {true, 500, 700, 2, 10, 30},
};

TEST(WindowView, FitsTheLargestWholeScaleCentred) {
  for (const Layout& l : kLayouts) {
    WindowView view(l.portrait);
    view.fit(l.outputWidth, l.outputHeight);
    EXPECT_EQ(view.scale(), l.scale) << l.outputWidth << "x" << l.outputHeight;
    EXPECT_EQ(view.offsetX(), l.offsetX);
    EXPECT_EQ(view.offsetY(), l.offsetY);
  }
}

TEST(WindowView, LandscapeCornersSitWhereThePlayerHeldThem) {
  WindowView view(false);
  view.fit(640, 480);
  // canvas (x, y) -> landscape (319 - y, x), times the scale of 2
  struct Corner {
    int canvasX, canvasY, outX, outY;
  } corners[] = {
      {0, 0, 638, 0},        // the canvas's top-left is the window's top-right
      {239, 0, 638, 478},    // its top-right is the bottom-right
      {0, 319, 0, 0},        // its bottom-left is the top-left
      {239, 319, 0, 478},    // its bottom-right is the bottom-left
  };
  for (const Corner& c : corners) {
    int x = -1, y = -1;
    view.toOutput(c.canvasX, c.canvasY, x, y);
    EXPECT_EQ(x, c.outX) << c.canvasX << "," << c.canvasY;
    EXPECT_EQ(y, c.outY) << c.canvasX << "," << c.canvasY;
    // Every output pixel of the corner's 2 x 2 square maps back to it.
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) {
        int cx = -1, cy = -1;
        view.toCanvas(c.outX + dx, c.outY + dy, cx, cy);
        EXPECT_EQ(cx, c.canvasX);
        EXPECT_EQ(cy, c.canvasY);
      }
  }
}

TEST(WindowView, EveryPixelMapsBothWaysExactly) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(::testing::Message() << (l.portrait ? "portrait " : "landscape ") << l.outputWidth);
    WindowView view(l.portrait);
    view.fit(l.outputWidth, l.outputHeight);
    int s = view.scale();
    for (int cy = 0; cy < 320; ++cy)
      for (int cx = 0; cx < 240; ++cx) {
        int ox = 0, oy = 0;
        view.toOutput(cx, cy, ox, oy);
        ASSERT_GE(ox, 0);
        ASSERT_GE(oy, 0);
        ASSERT_LE(ox + s, l.outputWidth);
        ASSERT_LE(oy + s, l.outputHeight);
        // The square's four corner pixels all come back to the canvas pixel.
        for (int corner = 0; corner < 4; ++corner) {
          int x = ox + (corner & 1) * (s - 1), y = oy + (corner >> 1) * (s - 1);
          int bx = -1, by = -1;
          view.toCanvas(x, y, bx, by);
          ASSERT_EQ(bx, cx) << x << "," << y;
          ASSERT_EQ(by, cy) << x << "," << y;
        }
      }
  }
}

TEST(WindowView, PenOffThePictureLandsOffTheCanvas) {
  WindowView landscape(false);
  landscape.fit(1000, 750);  // scale 3, offset (20, 15)
  int x = 0, y = 0;
  landscape.toCanvas(19, 15, x, y);  // one pixel left of the picture
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 320);
  landscape.toCanvas(20, 14, x, y);  // one pixel above it
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, 319);
  WindowView portrait(true);
  portrait.fit(500, 700);  // scale 2, offset (10, 30)
  portrait.toCanvas(9, 29, x, y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  portrait.toCanvas(490, 670, x, y);
  EXPECT_EQ(x, 240);
  EXPECT_EQ(y, 320);
}

TEST(WindowView, RenderTurnsTheCanvasForLandscape) {
  // Two canvases whose pixels hold their own x and y.
  std::vector<uint16_t> xs(240 * 320), ys(240 * 320);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) {
      xs[y * 240 + x] = static_cast<uint16_t>(x);
      ys[y * 240 + x] = static_cast<uint16_t>(y);
    }
  for (bool portrait : {false, true}) {
    WindowView view(portrait);
    const int pitch = view.viewWidth() + 13;  // textures may pad their rows
    std::vector<uint16_t> outX(pitch * view.viewHeight(), 0xdead), outY(pitch * view.viewHeight(), 0xdead);
    view.render(xs.data(), outX.data(), pitch);
    view.render(ys.data(), outY.data(), pitch);
    for (int vy = 0; vy < view.viewHeight(); ++vy)
      for (int vx = 0; vx < view.viewWidth(); ++vx) {
        int cx = portrait ? vx : vy;
        int cy = portrait ? vy : 319 - vx;
        ASSERT_EQ(outX[vy * pitch + vx], cx) << vx << "," << vy;
        ASSERT_EQ(outY[vy * pitch + vx], cy) << vx << "," << vy;
      }
    // The row padding is left alone.
    EXPECT_EQ(outX[view.viewWidth()], 0xdead);
  }
}

TEST(WindowView, DefaultScaleIsTheLargestThatFitsButAtLeastTwo) {
  struct Case {
    bool portrait;
    int width, height, scale;
  } cases[] = {
      {false, 1920, 1016, 4}, {false, 2560, 1376, 5}, {false, 1366, 704, 2},
      {false, 800, 536, 2},   {false, 300, 200, 2},   {true, 1920, 1016, 3},
      {true, 1366, 704, 2},   {true, 3840, 2096, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowView::defaultScale(c.portrait, c.width, c.height), c.scale) << c.width << "x" << c.height;
}

}  // namespace

// The arrows mean directions on the screen; the canvas gets them turned as
// the picture is (desktop window and page alike).
TEST(WindowViewTest, ArrowsTurnWithTheLandscapeViewOnly) {
  using platform::Key;
  struct Case {
    Key screen;
    Key landscape;  // the canvas's top edge is on the screen's right
  };
  const Case cases[] = {
      {Key::Up, Key::Left},   {Key::Right, Key::Up},      {Key::Down, Key::Right},
      {Key::Left, Key::Down}, {Key::Enter, Key::Enter},   {Key::LetterH, Key::LetterH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.screen));
    EXPECT_EQ(WindowView(false).canvasKey(c.screen), c.landscape);
    EXPECT_EQ(WindowView(true).canvasKey(c.screen), c.screen);
  }
}
