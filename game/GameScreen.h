// GameScreen: the puzzle itself (screen 5). Owns the board and the displays
// around and over it, runs a round of up to eleven levels with its clock,
// score, hints and shuffles, and ends it with the finish panel or the
// game-over banner. The round can be written to and read back from the
// saved-round file when the program is left in the middle of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "ui/Screen.h"

class Board;
class Button;
class SlideImage;
class ShuffleButton;
class HintButton;
class TileSetPanel;
class SettingsPanel;
class GameMenuPanel;
class LevelDonePanel;
class FinishPanel;
class GameOverBanner;
class SideBar;
class TimeBar;

class GameScreen : public Screen {
 public:
  static constexpr int32_t kLevelCount = 11;
  static constexpr int32_t kStartAids = 5;          // hints and shuffles at the start of a round
  static constexpr int32_t kFullTime = 142;         // time units of a full bar
  static constexpr int32_t kTimePerPair = 5;        // units given back by each removed pair
  static constexpr int32_t kEndFrames = 70;         // game frames the game-over banner stays
  // The saved round after its flag byte: five values, then the board.
  static constexpr std::size_t kRoundSize = 20 + 656;

  GameScreen();
  ~GameScreen() override;

  void start() override;
  void leave() override;
  void onPenDown() override;
  // The Screen's entering; a board hidden on purpose (a resumed round waits
  // paused, or the menu came up as the round began) does not hold it back.
  void stepEntering() override;
  void stepShown() override;
  // Only while the round stands still: paused or covered by a panel, the
  // clock stopped, no burst, no slide, no time being counted into a total.
  bool atRest() const override;

  // The keys: P, Space and Pause the pause button, H the hint, S the
  // shuffle, Escape the menu button (or, while the tile-set chooser or the
  // settings stand, their own button, which closes them); Space on a board
  // cell selects like Enter. Each is a tap where the pen would tap.
  void onKey(platform::Key key, bool down) override;
  // A panel's places while it stands (they take the keys alone), else the
  // cells inside the board's ring while it is in play, then the buttons.
  void collectFocusTargets(std::vector<FocusTarget>& out) override;

  // Runs the round clock by the milliseconds of one game frame.
  void advanceClock(uint32_t elapsed);
  // True while a round can be saved: no end-of-round panel is showing and
  // the round has not been lost, finished or given up.
  bool roundInProgress() const;
  // Just before the round is written: a round caught between two of its
  // steps is carried on to the next point it can be resumed from. A
  // cleared level is counted in full and the next one dealt (after the last
  // level the round is finished, as if the player had tapped through); a
  // shuffle owed is made; time run out or a stuck board with no shuffle
  // left loses the round, which is then not saved.
  void settleForSave();
  // The player chose the main menu: the round is given up and never saved.
  void abandonRound();
  // The window lost the focus or was minimised: the round pauses behind the
  // pause cover, as with the pause button, in the first frame it can; the
  // player resumes it with the pause button.
  void pauseWhileAway();
  // The round after the flag byte of kelo.sav.
  void writeRound(std::ostream& file);
  // Reads that round over the fresh one start() has just set up.
  void readRound(std::istream& file);
  // Why a saved round (the file's bytes after the flag) cannot be played,
  // or empty when it can: the file ends before the whole round, the board
  // has none of the three layouts, or its tiles are not what pairs taken
  // from four of each kind leave behind.
  static std::string savedRoundFault(std::span<const uint8_t> round);
  // Takes the board away at once / brings it back (the in-game menu); it
  // comes back only once no other panel stands over it, and until then the
  // round stays paused.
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

  // The button actions and press predicates of the screen's buttons.
  static void menuAction(Screen* screen);
  static void pauseAction(Screen* screen);
  static void settingsAction(Screen* screen);
  static void tileSetAction(Screen* screen);
  static void hintAction(Screen* screen);
  static void shuffleAction(Screen* screen);
  static bool panelPressAllowed(Screen* screen);
  static bool pausePressAllowed(Screen* screen);
  static bool aidPressAllowed(Screen* screen);

  // The children, for the screen's owner and the tests; owned by the Screen.
  Board* board = nullptr;
  ShuffleButton* shuffleButton = nullptr;  // its count: shuffles left
  HintButton* hintButton = nullptr;        // its count: hints left
  SlideImage* pauseCover = nullptr;        // covers the board while paused
  TileSetPanel* tileSetPanel = nullptr;
  SettingsPanel* settingsPanel = nullptr;
  GameMenuPanel* gameMenuPanel = nullptr;
  LevelDonePanel* levelDonePanel = nullptr;  // its total: the score with the time bonus
  FinishPanel* finishPanel = nullptr;
  GameOverBanner* gameOverBanner = nullptr;
  SideBar* sideBar = nullptr;              // its levelNumber: the level shown to the player
  TimeBar* timeBar = nullptr;              // remaining units, the current unit's milliseconds, flash
  bool playing = true;                     // the board is meant to be in play (read by the pause button)
  int32_t reshufflePending = 0;            // 1: shuffle once the board has left
  int32_t endCountdown = 0;                // game frames left before the game-over banner leaves
  bool roundOver = false;                  // lost, finished or given up: nothing left to save
  bool scoreEntered = false;               // the round's final score has been offered to the table
  bool scoreQualified = false;             // ... and it made the table: the name entry comes next
  int32_t enteredScore = 0;                // the final score offered
  bool awayPausePending = false;           // the window was left; pause at the first chance
  // The four small buttons on the right edge; children without a role of their own.
  Button* menuButton = nullptr;
  Button* tileSetButton = nullptr;
  Button* pauseButton = nullptr;
  Button* settingsButton = nullptr;

 private:
  void loseRound();
  void clearLevel();
  // The round has ended with `finalScore`: it goes into the high-score
  // table at once (once a round), so no way of leaving loses it.
  void enterScore(int32_t finalScore);
  // Where the round's end leads: the name entry when its score made the table.
  int screenAfterRound() const;
  // One time unit moves from the bar to the level-done panel's total.
  void moveUnitToTotal();
  // The rest of the time bonus into the total, the score, then the next
  // level dealt (the level-done panel's button, without its checks).
  void nextLevel();
  // A panel that hides the board is coming or standing: no tile takes a tap
  // and the clock stands.
  bool boardCovered() const;
  // Carries out a pending pause for a window left, when it can.
  void pauseIfAway();
  bool allHidden(std::initializer_list<const Element*> elements) const;
};
