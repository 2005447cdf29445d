// ExchangeButton: see ExchangeButton.h.
#include "scores/ExchangeButton.h"

#include "scores/HighScoreScreen.h"
#include "scores/ExchangeBanner.h"

ExchangeButton::ExchangeButton(GameContext& context, int32_t firstFrame, int32_t lastFrame)
    : Button(context.media(), toFixed(240), toFixed(63), toFixed(240), toFixed(63), toFixed(207), toFixed(63), toFixed(29), toFixed(133),
             firstFrame, lastFrame, 910, 911, nullptr, nullptr),
      context_(context) {}

void ExchangeButton::onPress(Screen*, Fixed, Fixed) {}

void ExchangeButton::onClick(Screen* screen, Fixed, Fixed) {
  // A banner already on its way or standing ignores the start: one exchange at a time.
  static_cast<HighScoreScreen*>(screen)->exchangeBanner().start();
  context_.playSound(1);
}
