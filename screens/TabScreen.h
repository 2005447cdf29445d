// TabScreen: the tabbed picture pages (screen 1). One of three full-height
// pages stands between two side strips; three tall tabs on the right switch
// the page and a back button returns to the main menu. A switch runs in two
// halves: the shown page sinks out, and once it is gone the requested one
// rises in.
#pragma once

#include <cstdint>

#include "game/GameContext.h"
#include "screens/PagedScreen.h"

class TabScreen : public PagedScreen {
 public:
  // Builds the eleven children; page 0 enters with the screen, pages 1 and
  // 2 only when their tab asks.
  explicit TabScreen(GameContext& context);
  ~TabScreen() override;

  // The tab action: while the screen is Shown and another page is up, the
  // shown page sinks and `page` is the one to come next.
  void showPage(int32_t page);

  // Escape: the back button.
  Button* backButton() const override { return buttons_.front(); }

  // The program's media, settings and sounds, as handed in.
  GameContext& context() const { return context_; }

 private:
  GameContext& context_;
};
