// AppScreenHost: the program's answer to what its screens ask (see
// ScreenHost): a screen request goes to gNextScreen and
// gScreenChangePending, the round is saved and the score table reached
// through gScreenManager, the score read from gScore. The screen manager
// hands one to every screen it builds; a screen built alone may be given one.
#pragma once

#include "ui/ScreenHost.h"

class AppScreenHost : public ScreenHost {
 public:
  void requestScreen(int index) override;
  void saveRound() override;
  int currentScore() const override;
  int lowestHighScore() const override;
  void addHighScore(const char16_t* name, uint32_t score) override;
  bool enterRoundScore(uint32_t score) override;
  bool nameRoundScore(const char16_t* name) override;
  bool roundScoreEntered() const override;
  std::u16string lastPlayerName() const override;
};
