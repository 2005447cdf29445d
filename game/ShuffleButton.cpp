// ShuffleButton: see ShuffleButton.h.
#include "game/ShuffleButton.h"

#include "app/Globals.h"
#include "media/Canvas.h"

namespace {
constexpr int32_t kPicture = 313;
constexpr int32_t kMask = 335;
constexpr int32_t kDigits = 316;
constexpr Fixed kRestY = toFixed(279);
constexpr Fixed kCountY = toFixed(274);  // the count is centred here
}  // namespace

ShuffleButton::ShuffleButton(int32_t firstFrame, int32_t lastFrame, ClickAction clickAction, PressPredicate pressAllowed)
    : Button(appMedia(), toFixed(240), kRestY, toFixed(240), kRestY, toFixed(212), kRestY, toFixed(31), toFixed(31), firstFrame,
             lastFrame, kPicture, kMask, clickAction, pressAllowed),
      count_(kDigits, appMedia(), 1) {}

ShuffleButton::~ShuffleButton() = default;

void ShuffleButton::draw(Canvas& canvas) {
  // The button's face is drawn first so that the count, drawn next, lands on top of it.
  Button::draw(canvas);
  // The count is placed at x_, the button's current slide position, so it travels in with the
  // button; align 1 shifts horizontal digits left by half their total width, e.g. 16 px for two
  // 16-px cells.
  canvas.drawNumber(x_, kCountY, &count_, kBlueKey, 1);
}
