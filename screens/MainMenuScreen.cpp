// MainMenuScreen: see MainMenuScreen.h.
#include "screens/MainMenuScreen.h"

MainMenuScreen::MainMenuScreen() = default;
MainMenuScreen::~MainMenuScreen() = default;
