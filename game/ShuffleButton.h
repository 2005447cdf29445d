// ShuffleButton: the round button on the right edge that deals the tiles
// left on the board anew; it carries the number of shuffles left. What a
// click does is the game screen's business (its click action and press
// predicate).
#pragma once

#include <cstdint>

#include "media/NumberImage.h"
#include "ui/Button.h"

class ShuffleButton : public Button {
 public:
  // Picture 313 through mask 335, 31 x 31, sliding in from the right to
  // (212, 279).
  ShuffleButton(int32_t firstFrame, int32_t lastFrame, ClickAction clickAction, PressPredicate pressAllowed);
  ~ShuffleButton() override;

  // The button (its pressed face while pressed), then the count above it.
  void draw(Canvas& canvas) override;

  NumberImage& count() { return count_; }
  const NumberImage& count() const { return count_; }

 private:
  NumberImage count_;  // shuffles left
};
