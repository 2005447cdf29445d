// HintButton: the round button on the right edge that shows a pair the
// player may take; it carries the number of hints left. What a click does
// is the game screen's business (its click action and press predicate).
#pragma once

#include <cstdint>

#include "media/NumberImage.h"
#include "ui/Button.h"

class HintButton : public Button {
 public:
  // Picture 314 through mask 335, 31 x 31, sliding in from the right to
  // (212, 222).
  HintButton(int32_t firstFrame, int32_t lastFrame, ClickAction clickAction, PressPredicate pressAllowed);
  ~HintButton() override;

  // The button (its pressed face while pressed), then the count above it.
  void draw(Canvas& canvas) override;

  NumberImage& count() { return count_; }
  const NumberImage& count() const { return count_; }

 private:
  NumberImage count_;  // hints left
};
