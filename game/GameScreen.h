// GameScreen: the puzzle itself (screen 5). Owns the round (rules/Round.h)
// and shows it: the board and the displays around and over it read the
// round, and the screen hands the player's actions to it at the moments its
// panels allow — the level's end with the level-done or finish panel, the
// loss with the game-over banner, the shuffle once the board has left. The
// round can be written to and read back from the saved-round file when the
// program is left in the middle of it. Every action reaches the round
// through its recording, so the round is its own replay from the first deal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <istream>
#include <ostream>
#include <span>
#include <vector>

#include "game/GameContext.h"
#include "game/RoundRecording.h"
#include "rules/Round.h"
#include "ui/Screen.h"

class Board;
class Button;
class SlideImage;
class AidButton;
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
  static constexpr int32_t kLevelCount = Round::kLevelCount;
  static constexpr int32_t kStartAids = Round::kStartAids;
  static constexpr int32_t kFullTime = Round::kFullTime;
  static constexpr int32_t kEndFrames = 70;         // game frames the game-over banner stays
  // The saved round after its flag byte: five values, then the board.
  static constexpr std::size_t kRoundSize = Round::kRoundSize;

  // Everything it shows and plays comes through `context`.
  explicit GameScreen(GameContext& context);
  ~GameScreen() override;

  void start() override;
  void leave() override;
  void onPenDown(Fixed x, Fixed y) override;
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

  // Game frames pass for the round: each frame the loop runs, after the
  // screen's update, and the frames it slept through at rest. Its clock runs
  // through them while the board is in play; the milliseconds they took do
  // not count.
  void passFrames(uint32_t frames);
  // Where each new round takes its seed from; without one, 1, 2, 3 ...
  void setSeedSource(std::function<uint64_t()> source);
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
  // True while the round stands where it can be written just as it is:
  // in progress, between none of its steps (settleForSave would change
  // nothing), so writing it takes nothing away from the round going on.
  bool standsResumable() const;
  // The player chose the main menu: the round is given up and never saved.
  void abandonRound();
  // The window lost the focus or was minimised: the round pauses behind the
  // pause cover, as with the pause button, in the first frame it can; the
  // player resumes it with the pause button.
  void pauseWhileAway();

  // The controls a round's replay keeps beside the round's own actions, so
  // that a round shown again shows the panels this one showed: each press
  // is kept as it is carried out, with its choice.
  enum class Control : int32_t {
    MenuButton,
    PauseButton,
    SettingsButton,
    TileSetButton,
    MenuResume,
    MenuSave,       // the round kept and the game left
    MenuGiveUp,
    TileSetChosen,  // choice: the tile set
    TileSetClosed,
    Left,           // the window closed with the round kept
  };
  // A kept press made again, for a round shown again: what the control did.
  // Leaving with the round kept leaves nothing: the round goes on as the
  // next start took it up, paused behind the cover.
  void pressAgain(Control control, int32_t choice);
  // The window is closing and the round will be kept: noted in its replay.
  void noteLeft();
  // The round after the flag byte of kelo.sav.
  void writeRound(std::ostream& file);
  // What the round needs beside kelo.sav to go on exactly (its generator
  // and the current time unit), tied to the round writeRound writes now.
  std::vector<uint8_t> resumeRecord() const;
  // Reads that round over the fresh one start() has just set up, with the
  // record resumeRecord gave when it was saved (missing or not fitting: the
  // fresh round's seed and a whole time unit), and shows it paused. With
  // the replay saved beside it (recording.replay()), when that comes to
  // this very round, the recording goes on; else the round is no longer
  // recorded (recording.fault() says why).
  void readRound(std::istream& file, std::span<const uint8_t> resume = {}, std::span<const uint8_t> replay = {});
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
  // The tile-set chooser picked a tile set: the board reloads its tiles.
  void applyTileSet();

  // The round being played; everything the screen shows of it is read here.
  Round round;
  // Where the round's actions go: to the round, and into its replay.
  RoundRecording recording{round};

  // The button actions and press predicates of the screen's buttons.
  static void menuAction(Screen* screen);
  static void pauseAction(Screen* screen);
  static void settingsAction(Screen* screen);
  static void tileSetAction(Screen* screen);
  static void hintAction(Screen* screen);
  static void shuffleAction(Screen* screen);
  static void nextLevelAction(Screen* screen);  // the level-done panel's
  static void finishAction(Screen* screen);     // the finish panel's
  static void giveUpAction(Screen* screen);     // the in-game menu's
  static void saveAction(Screen* screen);
  static void resumeAction(Screen* screen);
  static void tileSetAppliedAction(Screen* screen);  // the tile-set chooser's
  static void tileSetClosedAction(Screen* screen);
  static bool panelPressAllowed(Screen* screen);
  static bool pausePressAllowed(Screen* screen);
  static bool aidPressAllowed(Screen* screen);

  // The children, for the screen's owner and the tests; owned by the Screen.
  Board* board = nullptr;
  AidButton* shuffleButton = nullptr;      // shows the round's shuffles left
  AidButton* hintButton = nullptr;         // shows the round's hints left
  SlideImage* pauseCover = nullptr;        // covers the board while paused
  TileSetPanel* tileSetPanel = nullptr;
  SettingsPanel* settingsPanel = nullptr;
  GameMenuPanel* gameMenuPanel = nullptr;
  LevelDonePanel* levelDonePanel = nullptr;  // its total: the round's total with the time bonus
  FinishPanel* finishPanel = nullptr;
  GameOverBanner* gameOverBanner = nullptr;
  SideBar* sideBar = nullptr;              // the round's score and level
  TimeBar* timeBar = nullptr;              // the round's time
  bool playing = true;                     // the board is meant to be in play (read by the pause button)
  int32_t endCountdown = 0;                // game frames left before the game-over banner leaves
  bool givenUp = false;                    // the player left for the main menu: nothing left to save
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
  // Lost, finished and gone on from, or given up: nothing left to save.
  bool roundOver() const;
  // A press of `control` kept in the round's replay.
  void note(Control control, int32_t choice = 0);
  // Where a round kept as the game was left stands at the next start:
  // panels gone, the board hidden, the pause cover coming.
  void showAsTakenUp();
  void loseRound();
  void clearLevel();
  // The displays that copy a value of the round: the level-done panel's
  // total and the program's copy of the score, which the name entry takes.
  void showTotal();
  void mirrorScore();
  // The round has ended with `finalScore`: it goes into the high-score
  // table at once (once a round), so no way of leaving loses it.
  void enterScore(int32_t finalScore);
  // Where the round's end leads: the name entry when its score made the table.
  int screenAfterRound() const;
  // The rest of the time bonus into the total, the score, then the next
  // level dealt (the level-done panel's button, without its checks).
  void nextLevel();
  // A panel that hides the board is coming or standing: no tile takes a tap
  // and the clock stands.
  bool boardCovered() const;
  // Carries out a pending pause for a window left, when it can.
  void pauseIfAway();
  bool allHidden(std::initializer_list<const Element*> elements) const;
  void pauseMusic();
  // Only while the music is on.
  void resumeMusicIfOn();

  GameContext& context_;                  // the program's media, settings, sounds and music
  std::function<uint64_t()> seedSource_;  // empty: nextSeed_
  uint64_t nextSeed_ = 1;
};
