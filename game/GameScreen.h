// GameScreen: the puzzle itself (screen 5): the board, its displays and
// panels, and the round flow with its clock.
// For now an empty screen; the round comes later. The screen manager
// relies on the operations below.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "ui/Screen.h"

class GameScreen : public Screen {
 public:
  GameScreen();
  ~GameScreen() override;

  // Runs the round clock by the milliseconds of one game frame.
  void advanceClock(uint32_t elapsed);
  // True while a round can be saved: no end-of-round panel is showing.
  bool roundInProgress() const;
  // The round after the flag byte of kelo.sav.
  void writeRound(std::ostream& file);
  // Reads that round over the fresh one start() has just set up.
  void readRound(std::istream& file);
  // Takes the board away at once / brings it back (the in-game menu).
  void hideBoard();
  void showBoard();
  // The level-done panel's button: the rest of the time bonus at once, then
  // the next level.
  void continueToNextLevel();
  // The finish panel's button: the rest of the time bonus, then the round
  // ends.
  void finishGame();
  // The tile-set chooser picked gTileSet: the board reloads its tiles.
  void applyTileSet();
};
