// AidButton: one of the two round buttons on the right edge that spend an
// aid, the hint or the shuffle; it shows how many of that aid the round has
// left. What a click does is the game screen's business (its click action
// and press predicate); the count is read from the round at every draw.
#pragma once

#include <cstdint>

#include "media/NumberImage.h"
#include "ui/Button.h"

class AidButton : public Button {
 public:
  enum class Aid {
    Hint,     // picture 314 at (212, 222), the count centred on y 216
    Shuffle,  // picture 313 at (212, 279), the count centred on y 274
  };

  // Through mask 335, 31 x 31, sliding in from the right to its rest;
  // `count` is the round's number of that aid left.
  AidButton(Media media, Aid aid, int32_t firstFrame, int32_t lastFrame, ClickAction clickAction, PressPredicate pressAllowed,
            const int32_t& count);
  ~AidButton() override;

  // The button (its pressed face while pressed), then the count above it.
  void draw(Canvas& canvas) override;

  Aid aid() const { return aid_; }
  const NumberImage& countImage() const { return countImage_; }

 private:
  Aid aid_;
  const int32_t& count_;     // the round's count of this aid
  NumberImage countImage_;   // the count as drawn
  Fixed countY_;             // where the count is centred
};
