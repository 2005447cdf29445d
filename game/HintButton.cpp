// HintButton: see HintButton.h.
#include "game/HintButton.h"

#include "app/Globals.h"
#include "media/Canvas.h"

namespace {
constexpr int32_t kPicture = 314;
constexpr int32_t kMask = 335;
constexpr int32_t kDigits = 316;
constexpr Fixed kRestY = toFixed(222);
constexpr Fixed kCountY = toFixed(216);  // the count is centred here
}  // namespace

// The button comes in from x 240, leaves back to x 240 and rests at x 212, all on y 222. The count
// draws its digits from picture 316.
HintButton::HintButton(int32_t firstFrame, int32_t lastFrame, ClickAction clickAction, PressPredicate pressAllowed)
    : Button(appMedia(), toFixed(240), kRestY, toFixed(240), kRestY, toFixed(212), kRestY, toFixed(31), toFixed(31), firstFrame,
             lastFrame, kPicture, kMask, clickAction, pressAllowed),
      count_(kDigits, appMedia(), 1) {}

HintButton::~HintButton() = default;

// The count is drawn at the button's current x_, so it slides along with the button. It goes on
// after Button::draw, so it stays over the face.
void HintButton::draw(Canvas& canvas) {
  Button::draw(canvas);
  canvas.drawNumber(x_, kCountY, &count_, kBlueKey, 1);
}
