// PagedScreen: see PagedScreen.h.
#include "screens/PagedScreen.h"

#include "ui/SlideImage.h"

PagedScreen::PagedScreen(const std::array<SlideImage*, kPageCount>& pages) : pages_(pages) {}

PagedScreen::~PagedScreen() = default;

void PagedScreen::start() {
  // Reset before Screen::start, so the visit begins on page 0 whatever page the last visit ended
  // on.
  currentPage_ = 0;
  requestedPage_ = 0;
  Screen::start();
}

bool PagedScreen::allPagesOut() const {
  for (const SlideImage* p : pages_) {
    if (p->state() != Hidden) return false;
  }
  return true;
}

void PagedScreen::stepShown() {
  // The children step first, so a page that goes out in this step lets the requested page start in
  // the same step.
  Screen::stepShown();
  if (!allPagesOut() || requestedPage_ == currentPage_) return;
  pages_[requestedPage_]->start();
  currentPage_ = requestedPage_;
}

bool PagedScreen::atRest() const {
  // At rest only if the screen is, and no requested page is ready to start.
  return Screen::atRest() && (requestedPage_ == currentPage_ || !allPagesOut());
}

bool PagedScreen::pagesAtRest() const {
  for (const SlideImage* p : pages_) {
    const int32_t state = p->state();
    if (state != Shown && state != Hidden) return false;
  }
  return true;
}

void PagedScreen::requestPage(int32_t page) {
  requestedPage_ = page;
  // The new page is only recorded here; stepShown starts it once every page is out.
  pages_[currentPage_]->leave();
}
