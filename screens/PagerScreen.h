// PagerScreen: the page browser (screen 6), opened from the cover page. One
// of three pages comes in across the top edge of the canvas; next and
// previous step through the pages in a ring and back returns to the main
// menu. Below the page a picture fades in. While any page moves, all three
// buttons are dead.
#pragma once

#include <cstdint>

#include "game/GameContext.h"
#include "screens/PagedScreen.h"

class PagerScreen : public PagedScreen {
 public:
  // Builds the nine children; page 0 enters with the screen, pages 1 and 2
  // only when stepped to.
  explicit PagerScreen(GameContext& context);
  ~PagerScreen() override;

  // The next and previous actions: the page after / before the current one
  // in the ring 0, 1, 2 is the one to come, and the current page lifts out.
  // Neither looks at the screen's state; the buttons' predicate guards them.
  void stepForward();
  void stepBack();

  // Escape: the back button.
  Button* backButton() const override { return buttons_.front(); }

  // The program's media, settings and sounds, as handed in.
  GameContext& context() const { return context_; }

 private:
  GameContext& context_;
};
