// NameEntryScreen: name entry on the on-screen keyboard (screen 3).
// For now an empty screen; its pictures and logic come later.
#pragma once

#include "ui/Screen.h"

class NameEntryScreen : public Screen {
 public:
  NameEntryScreen();
  ~NameEntryScreen() override;
};
