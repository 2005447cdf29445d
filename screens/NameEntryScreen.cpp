// NameEntryScreen: see NameEntryScreen.h.
#include "screens/NameEntryScreen.h"

NameEntryScreen::NameEntryScreen() = default;
NameEntryScreen::~NameEntryScreen() = default;
