// CoverScreen: see CoverScreen.h.
#include "screens/CoverScreen.h"

CoverScreen::CoverScreen() = default;
CoverScreen::~CoverScreen() = default;
