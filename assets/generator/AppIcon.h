// AppIcon: kelo's icon for the desktop's menus, its launchers and the
// window: two matching tiles on the night-blue board, joined by the golden
// line the game draws between a pair. Painted from shapes at each size, so
// the small sizes stay sharp instead of being shrunk from a large one; the
// 16 px icon is drawn pixel by pixel for its size (at 16 px the shapes'
// rims and line would fall between pixels and blur).
#pragma once

#include "Raster.h"

// The icon at size x size pixels (with transparent corners).
Raster paintAppIcon(int size);
