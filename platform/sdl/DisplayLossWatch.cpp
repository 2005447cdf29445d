// DisplayLossWatch: see DisplayLossWatch.h. The handler calls nothing of
// Xlib's on the dead connection; the save touches files only.
#include "platform/sdl/DisplayLossWatch.h"

#include <X11/Xlib.h>

#include <atomic>
#include <utility>

namespace platform {

namespace {

// One watch at a time: the handler is process-wide.
std::function<void()>* pendingSave = nullptr;
XIOErrorHandler previousHandler = nullptr;
std::atomic<bool> saved{false};

extern "C" int displayLost(Display* display) {
  // Once, even if the save itself or a second thread meets the dead
  // connection again.
  if (!saved.exchange(true) && pendingSave && *pendingSave) (*pendingSave)();
  // The handler before ours (Xlib's own: a line saying the connection is
  // gone, then the exit); a handler that returns ends the process too.
  return previousHandler ? previousHandler(display) : 0;
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(std::function<void()> save) {
  pendingSave = new std::function<void()>(std::move(save));
  saved = false;
  previousHandler = XSetIOErrorHandler(displayLost);
}

DisplayLossWatch::~DisplayLossWatch() {
  XSetIOErrorHandler(previousHandler);
  previousHandler = nullptr;
  delete pendingSave;
  pendingSave = nullptr;
}

}  // namespace platform
