// WindowView: where and how the 240 x 320 canvas lies in the window. In
// the landscape view (the default) the canvas is turned 90 degrees
// clockwise, as the player held the handheld, so captions read upright:
// canvas pixel (x, y) is view pixel (319 - y, x). The portrait view shows
// it unturned. The view is scaled by a whole number and centred; pen
// positions are mapped back through exactly the same arithmetic, and the
// arrow keys are turned with the picture.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

namespace platform {

class WindowView {
 public:
  static constexpr int kCanvasWidth = 240;
  static constexpr int kCanvasHeight = 320;

  explicit WindowView(bool portrait = false) : portrait_(portrait) {}

  bool portrait() const { return portrait_; }
  // Size of the (turned) picture in unscaled pixels: 320 x 240 landscape.
  int viewWidth() const { return portrait_ ? kCanvasWidth : kCanvasHeight; }
  int viewHeight() const { return portrait_ ? kCanvasHeight : kCanvasWidth; }

  // Lays the picture out in an output area: the largest whole scale that
  // fits (at least 1), centred.
  void fit(int outputWidth, int outputHeight);
  int scale() const { return scale_; }
  int offsetX() const { return offsetX_; }
  int offsetY() const { return offsetY_; }

  // Output pixel -> the canvas pixel shown there. Outside the picture the
  // answer lies off the canvas (signed), as a pen dragged off it would.
  void toCanvas(int outX, int outY, int& canvasX, int& canvasY) const;
  // Canvas pixel -> top-left output pixel of its scale x scale square.
  void toOutput(int canvasX, int canvasY, int& outX, int& outY) const;

  // Writes a canvas (240 x 320, rows from the top) into a picture of
  // viewWidth() x viewHeight() pixels, `pitch` pixels a row, turned as the
  // view is.
  void render(const uint16_t* canvas, uint16_t* out, int pitch) const;

  // An arrow meant on the screen -> the arrow on the canvas. In the
  // landscape view the canvas's top edge is on the screen's right, so
  // screen right is canvas up, screen down is canvas right, and so on; the
  // portrait view leaves every arrow as it is. Other keys pass unchanged.
  Key canvasKey(Key screenKey) const;

  // Scale for a new window on a desktop area: the largest whole number at
  // which the window fits, but at least 2.
  static int defaultScale(bool portrait, int areaWidth, int areaHeight);
  // A scale asked for, lowered until the window fits the area (at least 1).
  static int fittedScale(bool portrait, int requested, int areaWidth, int areaHeight);

 private:
  bool portrait_ = false;
  int scale_ = 1;    // output pixels per view pixel, each way
  int offsetX_ = 0;  // output position of the view's top-left corner
  int offsetY_ = 0;
};

}  // namespace platform
