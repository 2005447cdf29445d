// ExchangeButton: the high-score screen's button that brings in the
// exchange banner; the screen runs the online exchange once the banner stands.
#pragma once

#include <cstdint>

#include "ui/Button.h"

class ExchangeButton : public Button {
 public:
  // Takes only its motion window; the picture, the path and the size are fixed.
  ExchangeButton(int32_t firstFrame, int32_t lastFrame);
  void onPress(Screen* screen, Fixed penX, Fixed penY) override;
  void onClick(Screen* screen, Fixed penX, Fixed penY) override;
};
