// ScrollUpButton: see ScrollUpButton.h.
#include "scores/ScrollUpButton.h"

#include "app/Globals.h"
#include "app/Sound.h"
#include "scores/HighScoreScreen.h"
#include "scores/ScoreTable.h"

ScrollUpButton::ScrollUpButton(int32_t firstFrame, int32_t lastFrame)
    : Button(appMedia(), toFixed(132), toFixed(-31), toFixed(132), toFixed(-31), toFixed(132), toFixed(12), toFixed(31), toFixed(31),
             firstFrame, lastFrame, 916, 909, nullptr, nullptr) {}

void ScrollUpButton::onPress(Screen* screen, Fixed, Fixed) {
  static_cast<HighScoreScreen*>(screen)->table().setScrollMode(ScoreTable::ScrollUp);
  playSound(1);
}

void ScrollUpButton::onClick(Screen* screen, Fixed, Fixed) {
  static_cast<HighScoreScreen*>(screen)->table().setScrollMode(ScoreTable::ScrollStop);
}
