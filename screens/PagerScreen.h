// PagerScreen: the page browser (screen 6).
// For now an empty screen; its pictures and logic come later.
#pragma once

#include "ui/Screen.h"

class PagerScreen : public Screen {
 public:
  PagerScreen();
  ~PagerScreen() override;
};
