// ScoresCloseButton: see ScoresCloseButton.h.
#include "scores/ScoresCloseButton.h"

#include "app/Globals.h"
#include "app/Sound.h"
#include "ui/Screen.h"

ScoresCloseButton::ScoresCloseButton(int32_t firstFrame, int32_t lastFrame)
    : Button(appMedia(), toFixed(240), toFixed(12), toFixed(240), toFixed(12), toFixed(208), toFixed(12), toFixed(29), toFixed(31),
             firstFrame, lastFrame, 908, 909, nullptr, nullptr) {}

void ScoresCloseButton::onPress(Screen*, Fixed, Fixed) {}

void ScoresCloseButton::onClick(Screen* screen, Fixed, Fixed) {
  screen->host().requestScreen(ScreenHost::kMainMenu);
  playSound(1);
}
