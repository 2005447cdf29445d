// ScrollDownButton: see ScrollDownButton.h.
#include "scores/ScrollDownButton.h"

#include "scores/HighScoreScreen.h"
#include "scores/ScoreTable.h"

// Drops from y -31, just above the page, to rest at y 12, at x 173, beside the scroll-up button at
// x 132.
ScrollDownButton::ScrollDownButton(GameContext& context, int32_t firstFrame, int32_t lastFrame)
    : Button(context.media(), toFixed(173), toFixed(-31), toFixed(173), toFixed(-31), toFixed(173), toFixed(12), toFixed(31), toFixed(31),
             firstFrame, lastFrame, 901, 909, nullptr, nullptr),
      context_(context) {}

void ScrollDownButton::onPress(Screen* screen, Fixed, Fixed) {
  // The screen must be the high-score screen. The mode stays set while the button is held, so each
  // scrollStep keeps moving the list until the click stops it.
  static_cast<HighScoreScreen*>(screen)->table().setScrollMode(ScoreTable::ScrollDown);
  context_.playSound(1);
}

void ScrollDownButton::onClick(Screen* screen, Fixed, Fixed) {
  static_cast<HighScoreScreen*>(screen)->table().setScrollMode(ScoreTable::ScrollStop);
}
