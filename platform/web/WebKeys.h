// WebKeys: the browser's keyboard in the game's key codes. A page hands
// over a key's DOM name (KeyboardEvent.key: "ArrowUp", "Enter", "a", ...);
// the same keys as on the desktop come through, every other key is
// dropped. The arrows are turned with the view, as in the desktop window.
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
  // The key as the canvas sees it: in the landscape view the picture is
  // turned 90 degrees clockwise, so the arrow toward the screen's top
  // points toward the canvas's left edge.
  static Key turned(Key key, bool portrait);
  // Held arrows repeat; every other key comes once per press.
  static bool repeats(Key key);
};

}  // namespace platform
