// DisplayLossWatch: the last chance to save when the X display goes away
// under the game (the player logs out with the game open, the X server
// dies). Xlib then calls its fatal I/O error handler from inside whatever
// call found the connection gone and ends the process right after; no
// event, no frame and no shutdown follow. While a watch lives, that handler
// first runs the save it was given, synchronously, then hands over to the
// handler that was there before, which says why and lets Xlib end the
// process. Used only when SDL draws through X11.
#pragma once

#include <functional>

namespace platform {

class DisplayLossWatch {
 public:
  // Installs the handler; `save` runs at most once, on the display's loss.
  explicit DisplayLossWatch(std::function<void()> save);
  // Puts back the handler that was there before.
  ~DisplayLossWatch();
  DisplayLossWatch(const DisplayLossWatch&) = delete;
  DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
};

}  // namespace platform
