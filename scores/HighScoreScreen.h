// HighScoreScreen: the 100-entry high-score table and the online exchange
// (screen 4). It holds the score table the rest of the program reaches
// through lowestHighScore and addHighScore.
// For now an empty screen with an empty table; the table and its file come
// later.
#pragma once

#include <cstdint>

#include "ui/Screen.h"

class HighScoreScreen : public Screen {
 public:
  HighScoreScreen();
  ~HighScoreScreen() override;

  // Score of the table's last entry.
  int lowestScore() const;
  // Puts a name and score into the table in score order.
  void insertScore(const char16_t* name, uint32_t score);
};
