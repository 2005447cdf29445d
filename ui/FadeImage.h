// FadeImage: one picture that fades in while entering and out while
// leaving, each during a window of frames. The simplest animated element,
// and the base of the board, which fades the same way.
#pragma once

#include <cstdint>
#include <memory>

#include "media/Fixed.h"
#include "media/Image.h"
#include "media/Media.h"
#include "ui/Element.h"

class FadeImage : public Element {
 public:
  // A window given backwards is turned round; an empty one is widened to
  // one frame. pictureId -1: no picture (the element still animates); the
  // picture comes from `media`.
  FadeImage(const Media& media, int32_t firstFrame, int32_t lastFrame, Fixed x, Fixed y, Fixed width, Fixed height, int32_t pictureId);
  ~FadeImage() override;

  void draw(Canvas& canvas) override;
  void stepEntering() override;
  void stepLeaving() override;
  // Set alpha for frame f of Entering / Leaving; progressDone once f is
  // past lastFrame.
  virtual void enterProgress(int32_t f);
  virtual void leaveProgress(int32_t f);

  bool progressDone() const { return progressDone_; }
  int32_t frameSpan() const { return frameSpan_; }
  int32_t firstFrame() const { return firstFrame_; }
  int32_t lastFrame() const { return lastFrame_; }
  const Image* picture() const { return picture_.get(); }
  bool hasPicture() const { return hasPicture_; }
  Fixed x() const { return x_; }
  Fixed y() const { return y_; }
  Fixed width() const { return width_; }
  Fixed height() const { return height_; }
  int32_t alpha() const { return alpha_; }

 protected:
  bool progressDone_ = false;
  int32_t frameSpan_ = 1;         // lastFrame - firstFrame, at least 1
  int32_t firstFrame_ = 0;        // fade window, in frames of the state
  int32_t lastFrame_ = 1;
  std::unique_ptr<Image> picture_;
  bool hasPicture_ = false;
  Fixed x_ = 0;                   // top-left corner on the canvas
  Fixed y_ = 0;
  Fixed width_ = 0;               // 0 and 0 draw the whole picture
  Fixed height_ = 0;
  int32_t alpha_ = 0;             // 0..32; the canvas takes 32 as 31
};
