// GameScreen: see GameScreen.h.
#include "game/GameScreen.h"

GameScreen::GameScreen() = default;
GameScreen::~GameScreen() = default;

void GameScreen::advanceClock(uint32_t) {}

// A started screen counts as a round in play until the round exists.
bool GameScreen::roundInProgress() const { return state() != Hidden; }

void GameScreen::writeRound(std::ostream&) {}
void GameScreen::readRound(std::istream&) {}
void GameScreen::hideBoard() {}
void GameScreen::showBoard() {}
void GameScreen::continueToNextLevel() {}
void GameScreen::finishGame() {}
void GameScreen::applyTileSet() {}
