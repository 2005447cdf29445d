// The cover page's pictures (4xx): a night-garden cover with a moon in the
// middle of a heart of flying tiles, where each pair of small pictures that
// meet from the top and bottom edges shows one matching pair.
#include <cmath>

#include "Icons.h"
#include "Pictures.h"
#include "TileSets.h"

namespace {

// Upright 320 x 240. The eight tiles rest around the moon (x 90..228,
// y 75..185), under a caption strip at y 55..67; the right side holds the
// title; ribbons cover the top-left and bottom-left corners.
Raster cover(Kit& kit) {
  Raster r(320, 240);
  r.fill(gradient(0, 0, shade(palette::night, 0.85f), 0, 240, palette::dusk));
  // Glow behind the moon.
  for (int i = 10; i >= 1; --i)
    r.fillShape(circle(159, 118, 10.0f + i * 7.0f), withAlpha(palette::gold, 0.018f));
  // Stars: a fixed scatter.
  unsigned seed = 777;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int i = 0; i < 60; ++i) {
    const float x = static_cast<float>(next() % 320), y = static_cast<float>(next() % 190);
    const float s = 0.4f + (next() % 100) / 140.0f;
    r.fillShape(circle(x, y, s), withAlpha(palette::ivory, 0.25f + (next() % 50) / 100.0f));
  }
  // The crescent moon.
  r.fillShape(subtract(circle(159, 118, 19), circle(167, 112, 16)), gradient(140, 100, hex(0xFFF3C4), 170, 140, palette::gold));
  // Rolling hills and a hedge of round bushes.
  r.fillShape(ellipse(60, 262, 170, 70), hex(0x1E4D4A));
  r.fillShape(ellipse(270, 270, 150, 75), hex(0x235B55));
  r.fillShape(ellipse(170, 285, 200, 80), hex(0x16403E));
  // A hedge of round bushes of mixed sizes, with a few blossoms in it.
  for (int i = 0; i < 16; ++i) {
    const float x = 150.0f + i * 11.0f + static_cast<float>(next() % 7);
    const float radius = 7.0f + static_cast<float>(next() % 7);
    const float y = 222.0f - radius * 0.6f + static_cast<float>(next() % 4);
    r.fillShape(circle(x, y, radius), mix(hex(0x1F5A50), hex(0x2E7A66), (next() % 100) / 100.0f));
    r.fillShape(circle(x - radius * 0.3f, y - radius * 0.35f, radius * 0.45f), withAlpha(hex(0x3E8E74), 0.35f));
  }
  for (int i = 0; i < 14; ++i) {
    const float x = 150.0f + static_cast<float>(next() % 170), y = 210.0f + static_cast<float>(next() % 22);
    r.fillShape(circle(x, y, 1.4f), i % 3 ? hex(0xF6C6D0) : palette::ivory);
  }
  // Title on the right.
  kit.bold.setSize(26.0f);
  drawOutlined(r, kit.bold, 242, 74, "kelo", palette::ivory, withAlpha(palette::deep, 0.6f));
  kit.condensed.setSize(10.0f);
  kit.condensed.draw(r, 244, 92, "the picture", withAlpha(palette::gold, 0.95f));
  kit.condensed.draw(r, 244, 104, "book of the", withAlpha(palette::gold, 0.95f));
  kit.condensed.draw(r, 244, 116, "tile garden", withAlpha(palette::gold, 0.95f));
  return r;
}

// A flying tile: 20 x 20 face and a 2 px side, 22 x 22.
Raster flyingTile(Kit& kit, int set, int kind) {
  Raster r(22, 22);
  r.draw(paintTileShadow(set).cropped(0, 0, 22, 22), 0, 0);
  r.draw(paintTile(kit, set, kind), 0, 0);
  return r;
}

Raster captionStrip(Kit& kit) {
  Raster r(142, 13);
  r.fillShape(roundRect(0, 0, 142, 13, 6.5f), hex(0xB5652C));
  r.fillShape(roundRect(1, 1, 140, 11, 5.5f), gradient(0, 1, shade(palette::gold, 1.1f), 0, 12, palette::amber));
  drawCaption(r, kit.bold, "EVERY TILE HAS ITS PAIR", Box{4, 0, 134, 13}, palette::ink, 8.5f);
  return r;
}

}  // namespace

void addCoverPictures(PictureSet& set, Kit& kit) {
  set.addOpaque(416, cover(kit).turnedToCanvas(), palette::night, true);
  set.addKeyed(417, captionStrip(kit).turnedToCanvas(), palette::night);
  // Each pair meets from the top and the bottom edge: the same picture.
  struct Pair {
    uint16_t a, b;
    int set, kind;
  };
  for (const Pair p : {Pair{413, 409, 4, 13}, Pair{411, 405, 0, 0}, Pair{401, 406, 1, 2}, Pair{412, 410, 4, 2}}) {
    const Raster tile = flyingTile(kit, p.set, p.kind).turnedToCanvas();
    set.addKeyed(p.a, tile, palette::night);
    set.addKeyed(p.b, tile, palette::night);
  }
  set.addMasked(407, 408, iconButtonPicture(31, 31, static_cast<int>(Icon::ArrowRight)));
  set.addMasked(414, 415, topRibbon(kit, 170, 27, "PICTURE BOOK", U'\U0001F4D6').turnedToCanvas());
  set.addMasked(402, 403, bottomRibbon(kit, 215, 26, "Click \u25B6 to read the pages").turnedToCanvas());
}
