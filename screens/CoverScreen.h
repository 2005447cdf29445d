// CoverScreen: the cover page (screen 2).
// For now an empty screen; its pictures and logic come later.
#pragma once

#include "ui/Screen.h"

class CoverScreen : public Screen {
 public:
  CoverScreen();
  ~CoverScreen() override;
};
