// AidButton: see AidButton.h.
#include "game/AidButton.h"

#include "media/Canvas.h"

namespace {
constexpr int32_t kMask = 335;
constexpr int32_t kDigits = 316;

struct Place {
  int32_t picture;
  Fixed restY;
  Fixed countY;  // the count is centred here
};

// The hint gets picture 314, resting at y 222 with its count centred on y 216; every other aid,
// the shuffle, gets picture 313 at y 279 with its count on y 274.
Place placeOf(AidButton::Aid aid) {
  if (aid == AidButton::Aid::Hint) return {314, toFixed(222), toFixed(216)};
  return {313, toFixed(279), toFixed(274)};
}
}  // namespace

// `count` is kept by reference, so the round's counter must outlive the button.
AidButton::AidButton(Media media, Aid aid, int32_t firstFrame, int32_t lastFrame, ClickAction clickAction,
                     PressPredicate pressAllowed, const int32_t& count)
    : Button(media, toFixed(240), placeOf(aid).restY, toFixed(240), placeOf(aid).restY, toFixed(212), placeOf(aid).restY,
             toFixed(31), toFixed(31), firstFrame, lastFrame, placeOf(aid).picture, kMask, clickAction,
             pressAllowed),
      aid_(aid),
      count_(count),
      countImage_(kDigits, media, 1),
      countY_(placeOf(aid).countY) {}

AidButton::~AidButton() = default;

void AidButton::draw(Canvas& canvas) {
  Button::draw(canvas);
  // The count is set from the round at each draw, and drawn at the button's current x, so it
  // slides in with the button.
  countImage_.setValue(count_);
  canvas.drawNumber(x_, countY_, &countImage_, kBlueKey, 1);
}
