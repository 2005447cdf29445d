// TabScreen: the tabbed picture pages (screen 1).
// For now an empty screen; its pictures and logic come later.
#pragma once

#include "ui/Screen.h"

class TabScreen : public Screen {
 public:
  TabScreen();
  ~TabScreen() override;
};
