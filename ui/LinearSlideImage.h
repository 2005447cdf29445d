// LinearSlideImage: a sliding picture that moves at constant speed instead
// of easing. The main menu's two side strips glide in and out with it. It
// has SlideImage's fields, arguments and behaviour, except that the motion
// is stored as a distance per frame on each axis.
#pragma once

#include <cstdint>
#include <memory>

#include "media/Fixed.h"
#include "media/Image.h"
#include "ui/Element.h"

class LinearSlideImage : public Element {
 public:
  // The SlideImage arguments, in SlideImage's order: the end point comes
  // before the rest point. A negative id means none; a mask is loaded only
  // together with a picture.
  LinearSlideImage(Fixed startX, Fixed startY, Fixed endX, Fixed endY, Fixed restX, Fixed restY, Fixed width,
                   Fixed height, int32_t firstFrame, int32_t lastFrame, int32_t pictureId, int32_t maskId);
  ~LinearSlideImage() override;

  void draw(Canvas& canvas) override;  // masked copy with a mask, else keyed
  void stepEntering() override;
  void stepLeaving() override;
  void stepShown() override;
  // Set x, y and progressDone for frame f of Entering / Leaving.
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
  Fixed enterSpeedX() const { return enterSpeedX_; }
  Fixed enterSpeedY() const { return enterSpeedY_; }
  Fixed leaveSpeedX() const { return leaveSpeedX_; }
  Fixed leaveSpeedY() const { return leaveSpeedY_; }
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
  Fixed startX_ = 0;           // where entering begins
  Fixed startY_ = 0;
  Fixed restX_ = 0;            // where the picture stays while Shown
  Fixed restY_ = 0;
  Fixed endX_ = 0;             // where leaving ends
  Fixed endY_ = 0;
  int32_t firstFrame_ = 0;     // motion window; firstFrame < lastFrame
  int32_t lastFrame_ = 1;
  Fixed enterSpeedX_ = 0;      // (rest - start) / (lastFrame - firstFrame), per frame
  Fixed enterSpeedY_ = 0;
  Fixed leaveSpeedX_ = 0;      // (rest - end) / (lastFrame - firstFrame), per frame
  Fixed leaveSpeedY_ = 0;
  bool progressDone_ = false;  // the frame given was past lastFrame
  std::unique_ptr<Image> picture_;  // null when none or not in the data file
  std::unique_ptr<Image> mask_;     // null when none or not in the data file
  bool hasPicture_ = false;    // a picture id was given
  bool hasMask_ = false;       // a mask id was given with the picture id
  Fixed x_ = 0;                // current top-left corner
  Fixed y_ = 0;
  Fixed width_ = 0;            // drawn rectangle
  Fixed height_ = 0;
};
