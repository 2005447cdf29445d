// PauseCover: the panel that hides the board while the round is paused. It
// is a plain SlideImage; the game screen builds it with picture 323 through
// mask 330, 105 x 237, from (-105, 38) over the board at (61, 38) and away
// to (240, 38), frames 0..40.
#pragma once

#include "ui/SlideImage.h"

using PauseCover = SlideImage;
