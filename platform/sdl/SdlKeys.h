// SdlKeys: which of the game's keys an SDL keyboard key or game controller
// button stands for. The arrows and the D-pad mean directions on the
// screen; the window's view (WindowView::canvasKey) turns them into
// directions on the canvas.
#pragma once

#include <SDL.h>

#include "platform/Platform.h"

namespace platform {

// A keyboard key with its modifiers; Key::None for keys the game ignores.
Key keyFromKeyboard(SDL_Keycode sym, Uint16 modifiers);
// A game controller button; Key::None for buttons the game ignores.
Key keyFromControllerButton(Uint8 button);

}  // namespace platform
