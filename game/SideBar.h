// SideBar: the strip along the left edge of the game screen that shows the
// running score and the level number, both turned with the device.
#pragma once

#include <cstdint>

#include "media/NumberImage.h"
#include "ui/SlideImage.h"

class SideBar : public SlideImage {
 public:
  // Picture 321 through mask 334, 37 x 320, sliding in from the left to
  // (0, 0). A new side bar starts a round's count: gLevel 0, level 1 shown.
  SideBar(int32_t firstFrame, int32_t lastFrame);
  ~SideBar() override;

  // The bar, then gScore near its top and the level number near its foot.
  void draw(Canvas& canvas) override;

  NumberImage& levelNumber() { return levelNumber_; }
  const NumberImage& levelNumber() const { return levelNumber_; }

 private:
  NumberImage levelNumber_;  // the level shown to the player: gLevel + 1
};
