// ScreenManager: owns the seven screens and the frame canvas. Exactly one
// screen is current; it gets the pen, is updated once a game frame and drawn
// over the background picture. Screens ask for a change by index and the
// manager lets the current one leave before starting the next.
#pragma once

#include <cstdint>

class Canvas;

class ScreenManager {
 public:
  ScreenManager();  // canvas 240 x 320, background picture 101 drawn once
  virtual ~ScreenManager();
  void createScreens();
  void tick(uint32_t elapsed);
  void draw();
  void onPenDown();
  void onPenUp();
  void onPenMove();
  bool resumeSavedRound();
  void saveRound();
  void onDeactivate();
  Canvas& canvas();
};

// Forwards callable from anywhere.
void requestScreen(int index);
void saveRound();
void hideBoard();
void showBoard();
int currentScore();
int lowestHighScore();
void addHighScore(const char16_t* name, uint32_t score);
