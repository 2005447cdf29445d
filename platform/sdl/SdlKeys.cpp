// SdlKeys: see SdlKeys.h.
#include "platform/sdl/SdlKeys.h"

namespace platform {

// Ctrl is tested before anything else, so Ctrl with an arrow or a letter other than Q yields
// Key::None; Shift and the other modifiers are not looked at.
Key keyFromKeyboard(SDL_Keycode sym, Uint16 modifiers) {
  const bool control = (modifiers & KMOD_CTRL) != 0;
  // Ctrl with anything but Q is some desktop shortcut, not a game key.
  if (control) return sym == SDLK_q ? Key::Quit : Key::None;
  // SDL's letter keycodes run in one unbroken span, so the offset gives the letter: SDLK_c is two
  // past SDLK_a, so 'a' + 2 reaches letterKey.
  if (sym >= SDLK_a && sym <= SDLK_z) return letterKey(static_cast<char>('a' + (sym - SDLK_a)));
  switch (sym) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_PAUSE: return Key::Pause;
    // Delete erases like Backspace.
    case SDLK_BACKSPACE:
    case SDLK_DELETE: return Key::Backspace;
    case SDLK_PERIOD:
    case SDLK_KP_PERIOD: return Key::Period;
    // With or without Shift, the same key gives Key::Underscore.
    case SDLK_MINUS:
    case SDLK_UNDERSCORE: return Key::Underscore;
    default: return Key::None;
  }
}

Key keyFromControllerButton(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
    case SDL_CONTROLLER_BUTTON_A: return Key::Enter;
    // Both B and Back back out as Escape; any button not listed is ignored.
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK: return Key::Escape;
    case SDL_CONTROLLER_BUTTON_START: return Key::Pause;
    default: return Key::None;
  }
}


}  // namespace platform
