// AppIcon: kelo's icon for the desktop's menus, its launchers and the
// window: two matching tiles on the night-blue board, joined by the golden
// line the game draws between a pair. Painted from shapes at each size, so
// the small sizes stay sharp instead of being shrunk from a large one.
#pragma once

#include "Raster.h"

// The icon at size x size pixels (with transparent corners).
Raster paintAppIcon(int size);
