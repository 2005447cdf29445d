// SdlKeys: which of the game's keys an SDL keyboard key or game controller
// button stands for. The arrows and the D-pad mean directions on the
// screen; turnArrow makes them directions on the canvas, which the
// landscape view shows turned 90 degrees clockwise.
#pragma once

#include <SDL.h>

#include "platform/Platform.h"

namespace platform {

// A keyboard key with its modifiers; Key::None for keys the game ignores.
Key keyFromKeyboard(SDL_Keycode sym, Uint16 modifiers);
// A game controller button; Key::None for buttons the game ignores.
Key keyFromControllerButton(Uint8 button);
// An arrow meant on the screen -> the arrow on the canvas. In the landscape
// view the canvas's top edge is on the screen's right, so screen right is
// canvas up, screen down is canvas right, and so on; the portrait view
// leaves every arrow as it is. Other keys pass unchanged.
Key turnArrow(Key key, bool portrait);

}  // namespace platform
