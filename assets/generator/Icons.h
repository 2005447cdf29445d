// Icons: the small vector symbols on kelo's buttons, drawn anti-aliased in
// one colour so that every button shares one line weight and style.
#pragma once

#include "Raster.h"

enum class Icon {
  Pause, Menu, Gear, Bulb, Shuffle, TileGrid, ArrowLeft, ArrowRight, ArrowUp, ArrowDown,
  Close, Back, Tick, House, Disk, Play, Globe, Power
};

// The icon centred on (cx, cy), fitting a square of `size` pixels.
void drawIcon(Raster& r, Icon icon, float cx, float cy, float size, Colour c);
