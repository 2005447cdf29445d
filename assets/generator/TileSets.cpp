// TileSets: the six symbol sets and the tile face; see TileSets.h.
//
// Within a set every symbol differs from the others by outline as well as
// colour, so that a player who cannot tell red from green, or sees the
// board in grey, still tells every pair apart (the tile test checks this).
#include "TileSets.h"

#include <algorithm>
#include <cmath>

const std::array<TileSet, kTileSets>& tileSets() {
  static const std::array<TileSet, kTileSets> sets = {{
      {"Fruit and vegetables", hex(0x2A9D8F),
       {U'\U0001F34E', U'\U0001F350', U'\U0001F34A', U'\U0001F34B', U'\U0001F34C', U'\U0001F349', U'\U0001F347',
        U'\U0001F353', U'\U0001F352', U'\U0001F351', U'\U0001F34D', U'\U0001F965', U'\U0001F95D', U'\U0001F346',
        U'\U0001F951', U'\U0001F966', U'\U0001F955', U'\U0001F33D', U'\U0001F336', U'\U0001F952', U'\U0001F9C4',
        U'\U0001F9C5', U'\U0001F954', U'\U0001F344', U'\U0001F95C', U'\U0001FAD0', U'\U0001F348', U'\U0001F345'}},
      {"Animals", hex(0xB7773C),
       {U'\U0001F418', U'\U0001F992', U'\U0001F422', U'\U0001F40D', U'\U0001F419', U'\U0001F980', U'\U0001F420',
        U'\U0001F42C', U'\U0001F427', U'\U0001F989', U'\U0001F41D', U'\U0001F98B', U'\U0001F40C', U'\U0001F41E',
        U'\U0001F438', U'\U0001F437', U'\U0001F98A', U'\U0001F430', U'\U0001F424', U'\U0001F43C', U'\U0001F981',
        U'\U0001F428', U'\U0001F993', U'\U0001F9A9', U'\U0001F42A', U'\U0001F994', U'\U0001F433', U'\U0001F99C'}},
      {"Food and sweets", hex(0xD1603F),
       {U'\U0001F355', U'\U0001F354', U'\U0001F35F', U'\U0001F32D', U'\U0001F968', U'\U0001F950', U'\U0001F9C0',
        U'\U0001F95A', U'\U0001F373', U'\U0001F95E', U'\U0001F357', U'\U0001F364', U'\U0001F363', U'\U0001F359',
        U'\U0001F35C', U'\U0001F366', U'\U0001F369', U'\U0001F36A', U'\U0001F382', U'\U0001F370', U'\U0001F9C1',
        U'\U0001F36B', U'\U0001F36C', U'\U0001F36D', U'\U0001F36E', U'\U0001F36F', U'\U0001F37F', U'\U00002615'}},
      {"Vehicles and travel", hex(0x6FA8C8),
       {U'\U0001F697', U'\U0001F695', U'\U0001F68C', U'\U0001F691', U'\U0001F692', U'\U0001F69C', U'\U0001F6B2',
        U'\U0001F6F5', U'\U0001F682', U'\U0001F681', U'\U00002708', U'\U0001F680', U'\U0001F6F8', U'\U000026F5',
        U'\U0001F6A2', U'\U00002693', U'\U0001F6A6', U'\U000026FD', U'\U0001F5FD', U'\U0001F5FC', U'\U0001F3F0',
        U'\U000026FA', U'\U0001F3A1', U'\U0001F3A2', U'\U0001F9ED', U'\U0001F6A0', U'\U0001F6F6', U'\U0001FA82'}},
      {"Nature and weather", hex(0x5E8C4A),
       {U'\U00002600', U'\U0001F319', U'\U00002B50', U'\U00002601', U'\U0001F327', U'\U000026A1', U'\U0001F308',
        U'\U00002744', U'\U000026C4', U'\U0001F525', U'\U0001F4A7', U'\U0001F30A', U'\U0001F32A', U'\U0001F338',
        U'\U0001F339', U'\U0001F33B', U'\U0001F337', U'\U0001F335', U'\U0001F334', U'\U0001F332', U'\U0001F341',
        U'\U0001F340', U'\U0001F33E', U'\U0001F30D', U'\U0001F30B', U'\U0001F41A', U'\U0001F331', U'\U0001F3D4'}},
      {"Sports and objects", hex(0x8A6A9E),
       {U'\U000026BD', U'\U0001F3C0', U'\U0001F3C8', U'\U0001F3BE', U'\U0001F3B1', U'\U0001F3D3', U'\U0001F6F9',
        U'\U0001F94A', U'\U0001F3AF', U'\U000026F3', U'\U0001F3B3', U'\U0001F3C6', U'\U0001F947', U'\U0001F3B8',
        U'\U0001F3BA', U'\U0001F941', U'\U0001F3A8', U'\U0001F3B2', U'\U0001F9E9', U'\U0001FA81', U'\U0001F388',
        U'\U0001F381', U'\U0001F511', U'\U0001F514', U'\U0001F4A1', U'\U0000270F', U'\U000023F0', U'\U0001F451'}},
  }};
  return sets;
}

namespace {

// The tile's outline: the same rounded square for face and side.
Shape tileOutline(float dx, float dy) { return roundRect(dx, dy, 20, 20, 3.0f); }

}  // namespace

Raster paintTile(Kit& kit, int set, int kind) {
  Raster t(20, 20);
  t.fillShape(tileOutline(0, 0), hex(0xA89878));
  const Shape face = roundRect(1, 1, 18, 18, 2.2f);
  t.fillShape(face, gradient(1, 1, hex(0xFFFBF0), 19, 19, hex(0xE9DDC3)));
  // Bevel: light along the top and left, shade along the bottom and right.
  t.fillShape(subtract(face, translated(face, 1, 1)), withAlpha(hex(0xFFFFFF), 0.85f));
  t.fillShape(subtract(face, translated(face, -1, -1)), withAlpha(hex(0xC9B994), 0.8f));
  const Raster symbol = kit.emoji.render(tileSets()[set].symbols[kind], 16);
  // A thin dark rim around the symbol's outline: light symbols (clouds,
  // lemons, stars) keep their shape against the ivory face even for a
  // player who sees little or no colour.
  Raster rim(20, 20);
  const Raster silhouette = symbol.tinted(hex(0x4A3B2A));
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) rim.draw(silhouette, 2 + dx, 2 + dy);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      Pixel& p = rim.at(x, y);
      const float a = std::min(1.0f, p.a) * 0.75f;
      const Colour c = hex(0x4A3B2A);
      p = Pixel{c.r * a, c.g * a, c.b * a, a};
    }
  t.draw(rim, 0, 0);
  t.draw(symbol, 2, 2);
  return t;
}

Raster paintTileShadow(int set) {
  Raster s(23, 24);
  const Colour side = tileSets()[set].side;
  // The slab under the face, stepped out to (3, 4): the tile's thickness.
  for (int i = 4; i >= 1; --i) {
    const float dx = 3.0f * i / 4.0f, dy = static_cast<float>(i);
    s.fillShape(tileOutline(dx, dy), i == 4 ? shade(side, 0.55f) : shade(side, 0.8f + 0.05f * i));
  }
  // Where the face meets the slab: a thin dark seam.
  s.fillShape(tileOutline(0.6f, 0.8f), shade(side, 0.45f));
  return s;
}
