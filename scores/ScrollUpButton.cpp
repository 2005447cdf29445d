// ScrollUpButton: see ScrollUpButton.h.
#include "scores/ScrollUpButton.h"

#include "scores/HighScoreScreen.h"
#include "scores/ScoreTable.h"

// Takes the same path as the scroll-down button, from y -31 down to y 12, but at x 132.
ScrollUpButton::ScrollUpButton(GameContext& context, int32_t firstFrame, int32_t lastFrame)
    : Button(context.media(), toFixed(132), toFixed(-31), toFixed(132), toFixed(-31), toFixed(132), toFixed(12), toFixed(31), toFixed(31),
             firstFrame, lastFrame, 916, 909, nullptr, nullptr),
      context_(context) {}

void ScrollUpButton::onPress(Screen* screen, Fixed, Fixed) {
  // The screen must be the high-score screen. The list keeps moving toward the best scores with
  // each scrollStep until the click below stops it.
  static_cast<HighScoreScreen*>(screen)->table().setScrollMode(ScoreTable::ScrollUp);
  context_.playSound(1);
}

void ScrollUpButton::onClick(Screen* screen, Fixed, Fixed) {
  static_cast<HighScoreScreen*>(screen)->table().setScrollMode(ScoreTable::ScrollStop);
}
