// WebKeys: the browser's keyboard in the game's key codes. A page hands
// over a key's DOM name (KeyboardEvent.key: "ArrowUp", "Enter", "a", ...);
// the same keys as on the desktop come through, every other key is
// dropped. The page's view turns the arrows (WindowView::canvasKey), as in
// the desktop window.
#pragma once

#include <string_view>

#include "platform/Platform.h"

namespace platform {

class WebKeys {
 public:
  // The key for a DOM key name; Key::None for a key the game has no use
  // for. Ctrl+Q is Quit; Ctrl with any other key is dropped, so the
  // browser's own shortcuts do not reach the game.
  static Key fromDom(std::string_view name, bool ctrl);
  // Held arrows repeat; every other key comes once per press.
  static bool repeats(Key key);
};

}  // namespace platform
