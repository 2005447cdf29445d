// HighScoreScreen: see HighScoreScreen.h.
#include "scores/HighScoreScreen.h"

HighScoreScreen::HighScoreScreen() = default;
HighScoreScreen::~HighScoreScreen() = default;

int HighScoreScreen::lowestScore() const { return 0; }

void HighScoreScreen::insertScore(const char16_t*, uint32_t) {}
