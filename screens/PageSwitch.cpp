// PageSwitch: see PageSwitch.h.
#include "screens/PageSwitch.h"

#include "ui/SlideImage.h"

void PageSwitch::reset() {
  currentPage_ = 0;
  requestedPage_ = 0;
}

void PageSwitch::request(int32_t page) {
  requestedPage_ = page;
  pages_[currentPage_]->leave();
}

bool PageSwitch::allOut() const {
  for (const SlideImage* p : pages_) {
    if (p->state() != Element::Hidden) return false;
  }
  return true;
}

void PageSwitch::step() {
  // Waits until every page is Hidden, so the leaving page has finished before the next one starts.
  if (!allOut() || requestedPage_ == currentPage_) return;
  pages_[requestedPage_]->start();
  currentPage_ = requestedPage_;
}

// False only when a different page is requested and every page is already out, so step would start
// it now.
bool PageSwitch::atRest() const { return requestedPage_ == currentPage_ || !allOut(); }

bool PageSwitch::pagesAtRest() const {
  for (const SlideImage* p : pages_) {
    const int32_t state = p->state();
    // Any state other than Shown or Hidden means the page is entering or leaving.
    if (state != Element::Shown && state != Element::Hidden) return false;
  }
  return true;
}
