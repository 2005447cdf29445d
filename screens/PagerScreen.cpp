// PagerScreen: see PagerScreen.h.
#include "screens/PagerScreen.h"

PagerScreen::PagerScreen() = default;
PagerScreen::~PagerScreen() = default;
