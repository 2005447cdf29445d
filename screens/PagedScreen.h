// PagedScreen: a screen with three pages of which one stands at a time, the
// base of the tabbed screen and the page browser. A switch runs in two
// halves: the shown page leaves, and once every page is out the requested one
// comes in. The screen itself makes the pages, adds them to its child lists
// where they belong (page 0 with the screen, the others later) and says when
// a switch may begin.
#pragma once

#include <array>
#include <cstdint>

#include "ui/Screen.h"

class SlideImage;

class PagedScreen : public Screen {
 public:
  static constexpr int32_t kPageCount = 3;

  ~PagedScreen() override;

  // Page 0 again on every visit.
  void start() override;
  // Runs the children; brings in the requested page once every page is out.
  void stepShown() override;
  // Not while a requested page waits to come in.
  bool atRest() const override;

  // True when no page is entering or leaving.
  bool pagesAtRest() const;

  SlideImage* page(int index) const { return pages_[index]; }
  int32_t currentPage() const { return currentPage_; }
  int32_t requestedPage() const { return requestedPage_; }

 protected:
  // The pages, to be owned through the screen's child lists.
  explicit PagedScreen(const std::array<SlideImage*, kPageCount>& pages);

  // The current page leaves and `page` is the one to come next.
  void requestPage(int32_t page);

 private:
  bool allPagesOut() const;

  std::array<SlideImage*, kPageCount> pages_{};  // owned through the child lists
  int32_t currentPage_ = 0;    // the page shown, entering or leaving
  int32_t requestedPage_ = 0;  // the page to show next
};
