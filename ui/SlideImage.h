// SlideImage: the workhorse of every screen. Draws one picture from the data
// file and moves it along a quadratic path: while entering it glides from
// its start point to its rest point, slowing down as it arrives; while shown
// it stays at rest; while leaving it moves on to its end point, speeding up
// as it goes. Title strips, pages, panels and every button are built on it.
#pragma once

#include <cstdint>
#include <memory>

#include "media/Fixed.h"
#include "media/Image.h"
#include "media/Media.h"
#include "ui/Element.h"

class SlideImage : public Element {
 public:
  // Note the order: the end point comes before the rest point. Points and
  // sizes are Fixed; frames are plain counts; a negative id means none. The
  // pictures come from `media`.
  SlideImage(const Media& media, Fixed startX, Fixed startY, Fixed endX, Fixed endY, Fixed restX, Fixed restY, Fixed width, Fixed height,
             int32_t firstFrame, int32_t lastFrame, int32_t pictureId, int32_t maskId);
  ~SlideImage() override;

  void draw(Canvas& canvas) override;  // at x, y whatever the state
  void stepEntering() override;
  void stepLeaving() override;
  void stepShown() override;
  // Set x, y and progressDone for frame f of Entering / Leaving: outside
  // the motion window the picture waits (before) or is done (after); inside
  // it the progress curve places it.
  virtual void enterProgress(int32_t f);
  virtual void leaveProgress(int32_t f);

  Fixed startX() const { return startX_; }
  Fixed startY() const { return startY_; }
  Fixed restX() const { return restX_; }
  Fixed restY() const { return restY_; }
  Fixed endX() const { return endX_; }
  Fixed endY() const { return endY_; }
  int32_t firstFrame() const { return firstFrame_; }
  int32_t lastFrame() const { return lastFrame_; }
  int32_t enterAccelX() const { return enterAccelX_; }
  int32_t enterAccelY() const { return enterAccelY_; }
  int32_t leaveAccelX() const { return leaveAccelX_; }
  int32_t leaveAccelY() const { return leaveAccelY_; }
  bool progressDone() const { return progressDone_; }
  const Image* picture() const { return picture_.get(); }
  const Image* mask() const { return mask_.get(); }
  bool hasPicture() const { return hasPicture_; }
  bool hasMask() const { return hasMask_; }
  Fixed x() const { return x_; }
  Fixed y() const { return y_; }
  Fixed width() const { return width_; }
  Fixed height() const { return height_; }

 protected:
  // The progress curve: x, y at frame f, firstFrame <= f <= lastFrame, of
  // Entering / Leaving. Here the eased path; LinearSlideImage's is straight.
  virtual void moveEntering(int32_t f);
  virtual void moveLeaving(int32_t f);
  // Draws the width x height rectangle of the picture (and mask) that
  // starts at source x srcX: 0 for the picture itself, a button's pressed
  // face lies to its right.
  void drawFace(Canvas& canvas, Fixed srcX) const;

  Fixed startX_ = 0;           // where entering begins
  Fixed startY_ = 0;
  Fixed restX_ = 0;            // where the picture stays while Shown
  Fixed restY_ = 0;
  Fixed endX_ = 0;             // where leaving ends
  Fixed endY_ = 0;
  int32_t firstFrame_ = 0;     // motion window; firstFrame < lastFrame
  int32_t lastFrame_ = 1;
  int32_t enterAccelX_ = 0;    // 2 (rest - start) / (lastFrame - firstFrame)^2
  int32_t enterAccelY_ = 0;
  int32_t leaveAccelX_ = 0;    // 2 (rest - end) / (lastFrame - firstFrame)^2
  int32_t leaveAccelY_ = 0;
  bool progressDone_ = false;  // the frame given was past lastFrame
  std::unique_ptr<Image> picture_;  // null when none or not in the data file
  std::unique_ptr<Image> mask_;     // null when none or not in the data file
  bool hasPicture_ = false;    // a picture id was given
  bool hasMask_ = false;       // a mask id was given with the picture id
  Fixed x_ = 0;                // current top-left corner
  Fixed y_ = 0;
  Fixed width_ = 0;            // drawn rectangle; for a button also the hit rectangle
  Fixed height_ = 0;
};
