// ScreenHost: all a screen may ask of whoever runs the screens: another
// screen from the next game frame on, the running round saved, the score of
// the round just played, and the high-score table (its lowest entry, a new
// entry, the ended round's entry and its name). Screens hold one and reach
// their runner no other way.
#pragma once

#include <cstdint>
#include <string>

class ScreenHost {
 public:
  // Screen indices; -1 in a request ends the program.
  static constexpr int kQuit = -1;
  static constexpr int kMainMenu = 0;
  static constexpr int kTabs = 1;
  static constexpr int kCover = 2;
  static constexpr int kNameEntry = 3;
  static constexpr int kHighScores = 4;
  static constexpr int kGame = 5;
  static constexpr int kPager = 6;

  virtual ~ScreenHost() = default;
  // The current screen leaves and screen `index` comes next.
  virtual void requestScreen(int index) = 0;
  // Writes the running round to the saved-round file.
  virtual void saveRound() = 0;
  // The running (or just ended) round's score.
  virtual int currentScore() const = 0;
  // The table's lowest score: a round must beat it to enter.
  virtual int lowestHighScore() const = 0;
  // Stores a name with a score in the table.
  virtual void addHighScore(const char16_t* name, uint32_t score) = 0;
  // A round has ended with `score`: into the table at once, under the name
  // used last, when it beats the last entry. True when it did.
  virtual bool enterRoundScore(uint32_t score) = 0;
  // The ended round's entry takes `name`; false when none waits for one.
  virtual bool nameRoundScore(const char16_t* name) = 0;
  // An entry of the ended round waits for its name.
  virtual bool roundScoreEntered() const = 0;
  // The name the player used last.
  virtual std::u16string lastPlayerName() const = 0;
};
