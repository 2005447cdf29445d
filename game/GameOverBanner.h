// GameOverBanner: the panel that slides over the board when the round is
// lost. A SlideImage whose constructor fixes its picture and path.
#pragma once

#include <cstdint>

#include "ui/SlideImage.h"

class GameOverBanner : public SlideImage {
 public:
  // Picture 327 through mask 330, 105 x 237, from (-105, 38) to rest at
  // (61, 38), leaving to (240, 38).
  GameOverBanner(Media media, int32_t firstFrame, int32_t lastFrame);
};
