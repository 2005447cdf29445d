// AppIcon: see AppIcon.h. Laid out on a 256-unit square.
#include "AppIcon.h"

#include "Style.h"

namespace {

// One tile: an ivory face on a steel rim, with the pair's picture, a coral
// disc holding a gold star-like diamond.
void paintTile(Raster& r, float u, float x, float y) {
  const float w = 76, h = 100;
  r.fillShape(roundRect((x + 6) * u, (y + 8) * u, w * u, h * u, 12 * u), withAlpha(palette::deep, 0.55f));
  r.fillShape(roundRect(x * u, y * u, w * u, h * u, 12 * u), palette::steel);
  r.fillShape(roundRect((x + 5) * u, (y + 5) * u, (w - 10) * u, (h - 10) * u, 8 * u),
              gradient(0, y * u, palette::tileFace, 0, (y + h) * u, shade(palette::tileFace, 0.9f)));
  const float cx = x + w / 2, cy = y + h / 2;
  r.fillShape(circle(cx * u, cy * u, 24 * u), palette::coral);
  r.fillShape(polygon({cx * u, (cy - 16) * u, (cx + 11) * u, cy * u, cx * u, (cy + 16) * u, (cx - 11) * u, cy * u}),
              palette::gold);
}

// The 16 px icon, every edge on a pixel edge: the board with cut corners,
// two tiles of 5 x 7 (steel rim, ivory face, a coral mark with a gold
// heart) and the one-pixel golden line joining them.
Raster paintSmallIcon() {
  Raster r(16, 16);
  auto px = [&r](int x, int y, int w, int h, Colour c) { r.fillShape(rect(x, y, w, h), c); };
  for (int y = 0; y < 16; ++y) {
    const int inset = y == 0 || y == 15 ? 1 : 0;  // the cut corners
    px(inset, y, 16 - 2 * inset, 1, mix(palette::night, palette::dusk, y / 15.0f));
  }
  // The line: up from the left tile, across, down to the right one.
  px(4, 2, 1, 5, palette::gold);
  px(4, 2, 8, 1, palette::gold);
  px(11, 2, 1, 6, palette::gold);
  auto tile = [&px](int x, int y) {
    px(x + 1, y + 1, 5, 7, palette::deep);  // its shadow
    px(x, y, 5, 7, palette::steel);
    px(x + 1, y + 1, 3, 5, palette::tileFace);
    px(x + 1, y + 2, 3, 3, palette::coral);
    px(x + 2, y + 3, 1, 1, palette::gold);
  };
  tile(2, 7);
  tile(9, 8);
  return r;
}

}  // namespace

Raster paintAppIcon(int size) {
  if (size == 16) return paintSmallIcon();
  Raster r(size, size);
  const float u = static_cast<float>(size) / 256.0f;
  // The board.
  r.fillShape(roundRect(8 * u, 8 * u, 240 * u, 240 * u, 44 * u),
              gradient(0, 8 * u, palette::night, 0, 248 * u, palette::dusk));
  // The line that joins the pair: up from one, across, down to the other.
  r.fillShape(polyline({70 * u, 120 * u, 70 * u, 44 * u, 186 * u, 44 * u, 186 * u, 140 * u}, 9 * u), palette::gold);
  paintTile(r, u, 32, 112);
  paintTile(r, u, 148, 124);
  return r;
}
