// ScoresCloseButton: the high-score screen's button back to the main menu.
#pragma once

#include <cstdint>

#include "game/GameContext.h"
#include "ui/Button.h"

class ScoresCloseButton : public Button {
 public:
  // Takes only its motion window; the picture, the path and the size are fixed.
  ScoresCloseButton(GameContext& context, int32_t firstFrame, int32_t lastFrame);
  void onPress(Screen* screen, Fixed penX, Fixed penY) override;
  void onClick(Screen* screen, Fixed penX, Fixed penY) override;

 private:
  GameContext& context_;  // the click's sound
};
