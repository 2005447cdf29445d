// TileSets: the six sets of 28 tile symbols and the painting of one tile,
// shared by the board's tile sheets, the tile-set chooser and the pages.
#pragma once

#include <array>

#include "Style.h"

constexpr int kTileSets = 6;
constexpr int kTileKinds = 28;

struct TileSet {
  const char* name;                        // shown on the pages
  Colour side;                             // the colour of the tiles' sides
  std::array<char32_t, kTileKinds> symbols;  // Noto Color Emoji code points
};

const std::array<TileSet, kTileSets>& tileSets();

// One 20 x 20 tile, upright (landscape), fully drawn with a transparent
// outside corner.
Raster paintTile(Kit& kit, int set, int kind);
// The tile's shadow (its side seen in depth), 23 x 24 upright: the tile
// sits at (0, 0) and its side shows 3 px to the right and 4 px below.
Raster paintTileShadow(int set);
