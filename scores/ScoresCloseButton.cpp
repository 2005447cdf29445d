// ScoresCloseButton: see ScoresCloseButton.h.
#include "scores/ScoresCloseButton.h"

#include "ui/Screen.h"

// Slides in from x 240, past the right edge of the 240-wide page, and rests at x 208, y 12.
ScoresCloseButton::ScoresCloseButton(GameContext& context, int32_t firstFrame, int32_t lastFrame)
    : Button(context.media(), toFixed(240), toFixed(12), toFixed(240), toFixed(12), toFixed(208), toFixed(12), toFixed(29), toFixed(31),
             firstFrame, lastFrame, 908, 909, nullptr, nullptr),
      context_(context) {}

// A press alone does nothing; only the click leaves the screen.
void ScoresCloseButton::onPress(Screen*, Fixed, Fixed) {}

void ScoresCloseButton::onClick(Screen* screen, Fixed, Fixed) {
  // The same sound as the cover page's buttons.
  screen->host().requestScreen(ScreenHost::kMainMenu);
  context_.playSound(1);
}
