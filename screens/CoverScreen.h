// CoverScreen: the cover page (screen 2), opened from the main menu. A
// full-screen picture fades in, the side strips and a narrow strip slide in
// and eight small pictures fly in pairwise from the top and bottom edges;
// its one button leads on to the page browser. No logic of its own: all of
// it is the Screen's.
#pragma once

#include "game/GameContext.h"
#include "ui/Screen.h"

class CoverScreen : public Screen {
 public:
  // Builds the thirteen children, all entering with the screen.
  explicit CoverScreen(GameContext& context);
  ~CoverScreen() override;

  // Escape goes back to the main menu, the way the cover was opened.
  void onKey(platform::Key key, bool down) override;

  // The program's media, settings and sounds, as handed in.
  GameContext& context() const { return context_; }

 private:
  GameContext& context_;
};
