// ExchangeButton: the high-score screen's button that brings in the
// exchange banner; the screen runs the online exchange once the banner stands.
#pragma once

#include <cstdint>

#include "game/GameContext.h"
#include "ui/Button.h"

class ExchangeButton : public Button {
 public:
  // Takes only its motion window; the picture, the path and the size are fixed.
  ExchangeButton(GameContext& context, int32_t firstFrame, int32_t lastFrame);
  void onPress(Screen* screen, Fixed penX, Fixed penY) override;
  void onClick(Screen* screen, Fixed penX, Fixed penY) override;

 private:
  GameContext& context_;  // the click's sound
};
