// PageSwitch: the three pages of the tabbed screen and of the page browser,
// one of which stands at a time. A switch runs in two halves: the shown page
// leaves, and once every page is out the requested one comes in. The screen
// owns the pages (through its child lists) and says when a switch may begin.
#pragma once

#include <array>
#include <cstdint>

class SlideImage;

class PageSwitch {
 public:
  static constexpr int32_t kPageCount = 3;

  // The pages, owned by the screen's child lists.
  explicit PageSwitch(const std::array<SlideImage*, kPageCount>& pages) : pages_(pages) {}

  // Page 0 again, nothing requested (each visit of the screen).
  void reset();
  // The current page leaves and `page` is the one to come next.
  void request(int32_t page);
  // Once every page is out, the requested one starts (a screen's shown step).
  void step();
  // Nothing to do until an event: no requested page waits to come in while
  // every page is out.
  bool atRest() const;
  // No page is entering or leaving.
  bool pagesAtRest() const;

  SlideImage* page(int index) const { return pages_[index]; }
  int32_t currentPage() const { return currentPage_; }
  int32_t requestedPage() const { return requestedPage_; }

 private:
  bool allOut() const;

  std::array<SlideImage*, kPageCount> pages_{};  // not owned
  int32_t currentPage_ = 0;    // the page shown, entering or leaving
  int32_t requestedPage_ = 0;  // the page to show next
};
