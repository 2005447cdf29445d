// WindowView: see WindowView.h.
#include "platform/sdl/WindowView.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Division rounding toward minus infinity, so a pen one pixel left of the
// picture maps to -1, not 0.
int floorDiv(int a, int b) {
  // C++ division truncates toward zero, so a negative quotient is moved down one when there is a
  // remainder. For example, a = -1 and b = 3 give q = 0 and remainder -1, so the signs differ and
  // -1 is returned; a = 5 and b = 3 give 1.
  int q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

void WindowView::fit(int outputWidth, int outputHeight) {
  // For example, a 1000 x 700 output in landscape (320 x 240) gives min(3, 2) = 2, so offsetX =
  // (1000 - 640) / 2 = 180 and offsetY = (700 - 480) / 2 = 110. An area smaller than the picture
  // still gets scale 1, and its offsets turn negative.
  scale_ = std::max(1, std::min(outputWidth / viewWidth(), outputHeight / viewHeight()));
  offsetX_ = (outputWidth - viewWidth() * scale_) / 2;
  offsetY_ = (outputHeight - viewHeight() * scale_) / 2;
}

void WindowView::toCanvas(int outX, int outY, int& canvasX, int& canvasY) const {
  // With floorDiv, output positions above or left of the picture map to negative view pixels
  // rather than to row or column 0.
  int viewX = floorDiv(outX - offsetX_, scale_);
  int viewY = floorDiv(outY - offsetY_, scale_);
  if (portrait_) {
    canvasX = viewX;
    canvasY = viewY;
  } else {
    // Undo the quarter turn: view (319 - y, x) came from canvas (x, y).
    canvasX = viewY;
    // For example, view (0, 0), the top-left corner on screen, is canvas (0, 319), the canvas's
    // bottom-left pixel.
    canvasY = kCanvasHeight - 1 - viewX;
  }
}

void WindowView::toOutput(int canvasX, int canvasY, int& outX, int& outY) const {
  // This is the inverse of toCanvas, so toCanvas(toOutput(c)) returns c for every canvas pixel.
  int viewX = portrait_ ? canvasX : kCanvasHeight - 1 - canvasY;
  int viewY = portrait_ ? canvasY : canvasX;
  outX = offsetX_ + viewX * scale_;
  outY = offsetY_ + viewY * scale_;
}

void WindowView::render(const uint16_t* canvas, uint16_t* out, int pitch) const {
  if (portrait_) {
    for (int y = 0; y < kCanvasHeight; ++y)
      std::memcpy(out + y * pitch, canvas + y * kCanvasWidth, kCanvasWidth * sizeof(uint16_t));
    return;
  }
  // Canvas row y becomes view column 319 - y, read top to bottom.
  for (int y = 0; y < kCanvasHeight; ++y) {
    const uint16_t* row = canvas + y * kCanvasWidth;
    uint16_t* column = out + (kCanvasHeight - 1 - y);
    // The column starts at view x = 319 - y, and canvas pixel x goes down to view row x, one pitch
    // per step. `out` must hold 240 rows of at least 320 pixels.
    for (int x = 0; x < kCanvasWidth; ++x) column[x * pitch] = row[x];
  }
}

int WindowView::defaultScale(bool portrait, int areaWidth, int areaHeight) {
  WindowView view(portrait);
  // Unlike fittedScale, the result is never below 2, even when the desktop is too small for that
  // window.
  int fits = std::min(areaWidth / view.viewWidth(), areaHeight / view.viewHeight());
  return std::max(2, fits);
}

int WindowView::fittedScale(bool portrait, int requested, int areaWidth, int areaHeight) {
  WindowView view(portrait);
  int fits = std::min(areaWidth / view.viewWidth(), areaHeight / view.viewHeight());
  // For example, asking for 5 on a 1280 x 800 area in landscape gives fits = min(4, 3) = 3, so the
  // result is 3.
  return std::max(1, std::min(requested, fits));
}

Key WindowView::canvasKey(Key screenKey) const {
  if (portrait_) return screenKey;
  switch (screenKey) {
    case Key::Up: return Key::Left;
    case Key::Right: return Key::Up;
    case Key::Down: return Key::Right;
    case Key::Left: return Key::Down;
    default: return screenKey;
  }
}

}  // namespace platform
