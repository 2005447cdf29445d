// ScrollDownButton: the high-score screen's button that scrolls the list
// toward the lowest scores while it is held down; releasing it over the
// button stops the list.
#pragma once

#include <cstdint>

#include "game/GameContext.h"
#include "ui/Button.h"

class ScrollDownButton : public Button {
 public:
  // Takes only its motion window; the picture, the path and the size are fixed.
  ScrollDownButton(GameContext& context, int32_t firstFrame, int32_t lastFrame);
  void onPress(Screen* screen, Fixed penX, Fixed penY) override;
  void onClick(Screen* screen, Fixed penX, Fixed penY) override;

 private:
  GameContext& context_;  // the click's sound
};
