// PagerScreen: the page browser (screen 6), opened from the cover page. One
// of three pages comes in across the top edge of the canvas; next and
// previous step through the pages in a ring and back returns to the main
// menu. Below the page a picture fades in. While any page moves, all three
// buttons are dead.
#pragma once

#include <cstdint>

#include "screens/PageSwitch.h"
#include "ui/Screen.h"

class SlideImage;

class PagerScreen : public Screen {
 public:
  // Builds the nine children; page 0 enters with the screen, pages 1 and 2
  // only when stepped to.
  PagerScreen();
  ~PagerScreen() override;

  // Page 0 again on every visit.
  void start() override;
  // Runs the children; drops in the requested page once every page is out.
  void stepShown() override;
  // Not while a requested page waits to come in.
  bool atRest() const override;

  // The next and previous actions: the page after / before the current one
  // in the ring 0, 1, 2 is the one to come, and the current page lifts out.
  // Neither looks at the screen's state; the buttons' predicate guards them.
  void stepForward();
  void stepBack();

  // True when no page is entering or leaving: the three buttons' predicate.
  bool pagesAtRest() const { return pages_.pagesAtRest(); }

  // Escape: the back button.
  Button* backButton() const override { return buttons_.front(); }

  SlideImage* page(int index) const { return pages_.page(index); }
  int32_t currentPage() const { return pages_.currentPage(); }
  int32_t requestedPage() const { return pages_.requestedPage(); }

 private:
  PageSwitch pages_;  // the three pages, owned through the child lists
};
