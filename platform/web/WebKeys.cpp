// WebKeys: see WebKeys.h.
#include "platform/web/WebKeys.h"

namespace platform {

Key WebKeys::fromDom(std::string_view name, bool ctrl) {
  // One printable character: a letter in either case, or a sign.
  if (name.size() == 1) {
    const char c = name[0];
    if (ctrl) return c == 'q' || c == 'Q' ? Key::Quit : Key::None;
    if (const Key letter = letterKey(c); letter != Key::None) return letter;
    switch (c) {
      case ' ': return Key::Space;
      case '.': return Key::Period;
      case '-':
      case '_': return Key::Underscore;
      default: return Key::None;
    }
  }
  // Ctrl with anything but Q is one of the browser's shortcuts.
  if (ctrl) return Key::None;
  struct Named {
    std::string_view name;
    Key key;
  };
  static constexpr Named kNamed[] = {
      {"ArrowUp", Key::Up},         {"ArrowDown", Key::Down},     {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right},   {"Enter", Key::Enter},        {"Escape", Key::Escape},
      {"GoBack", Key::Escape},      {"BrowserBack", Key::Escape}, {"Pause", Key::Pause},
      {"Backspace", Key::Backspace}, {"Delete", Key::Backspace},
  };
  for (const Named& named : kNamed) {
    if (named.name == name) return named.key;
  }
  return Key::None;
}


bool WebKeys::repeats(Key key) {
  return key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right;
}

}  // namespace platform
