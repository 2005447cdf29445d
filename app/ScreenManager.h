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

#include "platform/Platform.h"

class Canvas;
class Image;
class Screen;
class GameScreen;
class HighScoreScreen;
struct ScoreEntry;

class ScreenManager {
 public:
  // Screen indices; -1 in a request ends the program.
  static constexpr int kScreenCount = 7;
  static constexpr int kMainMenu = 0;
  static constexpr int kTabs = 1;
  static constexpr int kCover = 2;
  static constexpr int kNameEntry = 3;
  static constexpr int kHighScores = 4;
  static constexpr int kGame = 5;
  static constexpr int kPager = 6;

  ScreenManager();  // canvas 240 x 320, background picture 101 drawn once
  virtual ~ScreenManager();
  ScreenManager(const ScreenManager&) = delete;
  ScreenManager& operator=(const ScreenManager&) = delete;

  // Builds the seven screens; resumes a saved round or starts the main menu.
  void createScreens();
  void tick(uint32_t elapsed);
  void draw();
  void onPenDown();
  void onPenUp();
  void onPenMove();
  void onKeyDown(platform::Key key);
  void onKeyUp(platform::Key key);
  // Takes up a round waiting in kelo.sav (read only; the flag is cleared by
  // replacing the file). A file too short for a round, or with a board that
  // cannot be played, or anything but a plain file, is left alone and said
  // so on stderr.
  bool resumeSavedRound();
  // Writes kelo.sav with the running round, unless the round turns out to
  // be over.
  void saveRound();
  void onDeactivate();
  // The window lost the focus or was minimised: a round in play pauses.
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
  // Replaces kelo.sav whole through a synced temporary file (a link's
  // target, when kelo.sav is a link); empty, or why not, with the old file
  // untouched.
  std::string replaceSaveFile(const std::vector<uint8_t>& bytes);

  std::unique_ptr<Canvas> canvas_;                         // the frame canvas
  std::unique_ptr<Image> background_;                      // picture 101, under every screen
  std::array<std::unique_ptr<Screen>, kScreenCount> screens_;  // by index
  Screen* current_ = nullptr;                              // one of screens_
  bool keysInUse_ = false;                                 // a key came after the last pen down
  uint32_t gameTime_ = 0;                                  // milliseconds of game frames so far
  ScoreEntry* roundEntry_ = nullptr;                       // the ended round's record in the table, until named
};

// Forwards callable from anywhere.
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
