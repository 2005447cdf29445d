// SideBar: the strip along the left edge of the game screen that shows the
// round's running score and level number, both turned with the device.
#pragma once

#include <cstdint>

#include "media/NumberImage.h"
#include "ui/SlideImage.h"

class Round;

class SideBar : public SlideImage {
 public:
  // Picture 321 through mask 334, 37 x 320, sliding in from the left to
  // (0, 0); it shows `round`.
  SideBar(Media media, int32_t firstFrame, int32_t lastFrame, const Round& round);
  ~SideBar() override;

  // The bar, then the score near its top and the level number near its foot.
  void draw(Canvas& canvas) override;

  // The numbers as the bar shows the round now (the next draw draws them).
  const NumberImage& score() const;
  const NumberImage& levelNumber() const;

 private:
  const Round& round_;
  mutable NumberImage score_;        // the round's score
  mutable NumberImage levelNumber_;  // the level shown to the player: the round's level index + 1
};
