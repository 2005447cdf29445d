// The board's tile sheets (301-306) and their shadows (307-312): kind k of
// a set at ((k mod 4) x 20, (k div 4) x 20) of the sheet, each tile turned
// into the canvas on its own so the symbols stand upright for the player.
#include "Pictures.h"
#include "TileSets.h"

namespace {

// What a tile's soft edge is blended against: the night background.
Colour tileMatte() { return mix(palette::night, palette::dusk, 0.5f); }

}  // namespace

void addTilePictures(PictureSet& set, Kit& kit) {
  for (int s = 0; s < kTileSets; ++s) {
    Raster sheet(80, 140);
    for (int k = 0; k < kTileKinds; ++k)
      sheet.draw(paintTile(kit, s, k).turnedToCanvas(), (k % 4) * 20, (k / 4) * 20);
    set.addKeyed(static_cast<uint16_t>(301 + s), sheet, tileMatte());
    set.addKeyed(static_cast<uint16_t>(307 + s), paintTileShadow(s).turnedToCanvas(), tileMatte());
  }
}
