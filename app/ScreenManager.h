// ScreenManager: owns the seven screens and the frame canvas. Exactly one
// screen is current; it gets the pen, is updated once a game frame and drawn
// over the background picture. Screens ask for a change by index and the
// manager lets the current one leave before starting the next.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class Canvas;
class Image;
class Screen;
class GameScreen;
class HighScoreScreen;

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
  bool resumeSavedRound();
  void saveRound();
  void onDeactivate();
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
  std::unique_ptr<Canvas> canvas_;                         // the frame canvas
  std::unique_ptr<Image> background_;                      // picture 101, under every screen
  std::array<std::unique_ptr<Screen>, kScreenCount> screens_;  // by index
  Screen* current_ = nullptr;                              // one of screens_
};

// Forwards callable from anywhere.
void requestScreen(int index);
void saveRound();
void hideBoard();
void showBoard();
int currentScore();
int lowestHighScore();
void addHighScore(const char16_t* name, uint32_t score);
