// ScreenManager: owns the seven screens and the frame canvas. Exactly one
// screen is current; it gets the pen, is updated once a game frame and drawn
// over the background picture. Screens ask for a change by index and the
// manager lets the current one leave before starting the next. Keys go to
// the current screen too; the key focus shows from the first key until the
// pen is used again, on whichever screen comes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppScreenHost.h"
#include "media/Fixed.h"
#include "platform/Platform.h"

class Canvas;
class Image;
class Screen;
class GameScreen;
class HighScoreScreen;
struct ScoreEntry;

class ScreenManager {
 public:
  // Screen indices (the screens' own, see ScreenHost); -1 in a request ends
  // the program.
  static constexpr int kScreenCount = 7;
  static constexpr int kMainMenu = ScreenHost::kMainMenu;
  static constexpr int kTabs = ScreenHost::kTabs;
  static constexpr int kCover = ScreenHost::kCover;
  static constexpr int kNameEntry = ScreenHost::kNameEntry;
  static constexpr int kHighScores = ScreenHost::kHighScores;
  static constexpr int kGame = ScreenHost::kGame;
  static constexpr int kPager = ScreenHost::kPager;

  ScreenManager();  // canvas 240 x 320, background picture 101 drawn once
  virtual ~ScreenManager();
  ScreenManager(const ScreenManager&) = delete;
  ScreenManager& operator=(const ScreenManager&) = delete;

  // Builds the seven screens; resumes a saved round or starts the main menu
  // (or, watching, starts the round to be shown).
  void createScreens();
  // Before createScreens: the program shows a recorded round, the one
  // `seed` deals. The game screen starts it at once; nothing is resumed,
  // saved, entered in the table or paused for the window's sake, and the
  // program ends when the game screen would move on.
  void watchRound(uint64_t seed);
  bool watching() const { return watching_; }
  void tick(uint32_t elapsed);
  // Game frames the loop slept through at rest: a round on the screen
  // counts them.
  void framesSkipped(uint32_t count);
  void draw();
  // The pen at canvas position (x, y), whole pixels as Fixed.
  void onPenDown(Fixed x, Fixed y);
  void onPenUp(Fixed x, Fixed y);
  void onPenMove(Fixed x, Fixed y);
  void onKeyDown(platform::Key key);
  void onKeyUp(platform::Key key);
  // Takes up a round waiting in kelo.sav (read only; the flag is cleared by
  // replacing the file), with its generator and time unit from
  // kelo.sav.round beside it when that file is there and belongs to it,
  // and its recording going on from kelo.sav.replay when that comes to the
  // very round (else the round is unrecorded, and that is said). A
  // kelo.sav too short for a round, or with a board that cannot be played,
  // or anything but a plain file, is left alone and said so on stderr.
  bool resumeSavedRound();
  // Writes kelo.sav with the running round, then kelo.sav.round with what
  // the round needs to go on exactly, then kelo.sav.replay with the round's
  // replay so far, unless the round turns out to be over.
  void saveRound();
  void onDeactivate();
  // The window lost the focus or was minimised: a round in play pauses,
  // and is written as the program's leaving writes it when it stands where
  // nothing needs settling first; whatever the table holds unwritten goes
  // too. The round goes on when the player comes back: the written round
  // is taken up (its flag cleared) once its clock runs again or it ends,
  // so that it is resumed at most once.
  void onFocusLost();
  // A round has ended with `score`: when it beats the table's last entry it
  // goes into the table (and to the disk) at once, under the name the player
  // used last, so that no way of leaving the game loses it. True when it did.
  bool enterRoundScore(uint32_t score);
  // The name entry's OK: the round's entry takes the name. False when no
  // entry of this round waits for a name.
  bool nameRoundScore(const char16_t* name);
  bool roundScoreEntered() const;
  // The name offered on the name entry: the one used last.
  std::u16string lastPlayerName() const;
  // True when the next game frames would change nothing until an event
  // comes: the current screen stands at rest and no change is asked for.
  bool atRest() const;
  Canvas& canvas();

  // The screen now current (null before createScreens) and the screens by
  // index (null before createScreens or out of range).
  Screen* current() const { return current_; }
  Screen* screen(int index) const;
  GameScreen* gameScreen() const;
  HighScoreScreen* highScoreScreen() const;

 private:
  // Replaces the save file `name` whole through a synced temporary file
  // beside it (a link's target, when the name is a link); empty, or why
  // not, with the old file untouched.
  std::string replaceSaveFile(const char* name, const std::vector<uint8_t>& bytes);
  // The round written at a focus loss has gone on: kelo.sav's flag is
  // cleared, as a start that resumes it clears it.
  void takeUpAwaySave();

  std::unique_ptr<Canvas> canvas_;                         // the frame canvas
  std::unique_ptr<Image> background_;                      // picture 101, under every screen
  std::array<std::unique_ptr<Screen>, kScreenCount> screens_;  // by index
  Screen* current_ = nullptr;                              // one of screens_
  AppScreenHost host_;                                     // what every screen asks
  bool keysInUse_ = false;                                 // a key came after the last pen down
  uint32_t gameTime_ = 0;                                  // milliseconds of game frames so far
  ScoreEntry* roundEntry_ = nullptr;                       // the ended round's record in the table, until named
  bool watching_ = false;                                  // a recorded round is shown
  bool awaySaved_ = false;                                 // kelo.sav holds the round as the focus loss left it
  uint64_t watchedSeed_ = 0;                               // ... the one this seed deals
};

// The program's forwards (the shell's and the tests'); the screens ask
// their ScreenHost, which comes here.
void requestScreen(int index);
void saveRound();
void hideBoard();
void showBoard();
int currentScore();
int lowestHighScore();
void addHighScore(const char16_t* name, uint32_t score);
bool enterRoundScore(uint32_t score);
bool nameRoundScore(const char16_t* name);
bool roundScoreEntered();
std::u16string lastPlayerName();
