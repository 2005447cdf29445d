// MainMenuScreen: the main menu with the difficulty choice (screen 0).
// For now an empty screen; its pictures and logic come later.
#pragma once

#include "ui/Screen.h"

class MainMenuScreen : public Screen {
 public:
  MainMenuScreen();
  ~MainMenuScreen() override;
};
