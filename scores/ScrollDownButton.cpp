// ScrollDownButton: see ScrollDownButton.h.
#include "scores/ScrollDownButton.h"

#include "app/Globals.h"
#include "app/Sound.h"
#include "scores/HighScoreScreen.h"
#include "scores/ScoreTable.h"

ScrollDownButton::ScrollDownButton(int32_t firstFrame, int32_t lastFrame)
    : Button(appMedia(), toFixed(173), toFixed(-31), toFixed(173), toFixed(-31), toFixed(173), toFixed(12), toFixed(31), toFixed(31),
             firstFrame, lastFrame, 901, 909, nullptr, nullptr) {}

void ScrollDownButton::onPress(Screen* screen, Fixed, Fixed) {
  static_cast<HighScoreScreen*>(screen)->table().setScrollMode(ScoreTable::ScrollDown);
  playSound(1);
}

void ScrollDownButton::onClick(Screen* screen, Fixed, Fixed) {
  static_cast<HighScoreScreen*>(screen)->table().setScrollMode(ScoreTable::ScrollStop);
}
