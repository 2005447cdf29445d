// TabScreen: see TabScreen.h.
#include "screens/TabScreen.h"

TabScreen::TabScreen() = default;
TabScreen::~TabScreen() = default;
