// MainMenuScreen: the main menu (screen 0), the screen shown after start-up
// and the one most others return to. Four menu buttons slide down from the
// top edge, the quit button and two side strips slide in from the sides;
// the first button opens a pop-up choice of three difficulties that rise
// from the bottom edge, and a difficulty starts a round on the game screen.
#pragma once

#include <array>

#include "game/GameContext.h"
#include "ui/Screen.h"

class Button;

class MainMenuScreen : public Screen {
 public:
  // Builds the ten children: the three difficulty buttons (started only by
  // the choice), the choice, cover, tabs, high-score and quit buttons, and
  // the two strips.
  explicit MainMenuScreen(GameContext& context);
  ~MainMenuScreen() override;

  // The choice button's click: sends a shown choice away or brings a hidden
  // one in; while the difficulty buttons move, or are in mixed states, it
  // does nothing.
  static void toggleDifficultyChoice(Screen* screen);

  // Escape closes an open difficulty choice, through its own button.
  void onKey(platform::Key key, bool down) override;

  // Difficulty button 0 (easy), 1 or 2 (hard).
  Button* difficultyButton(int index) const { return difficultyButtons_[index]; }

  // The program's media, settings and sounds, as handed in.
  GameContext& context() const { return context_; }

 private:
  GameContext& context_;
  // Children of the screen like the others; kept at hand for the choice.
  std::array<Button*, 3> difficultyButtons_{};
  Button* choiceButton_ = nullptr;  // opens and closes the choice
};
