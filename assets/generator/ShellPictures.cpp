// The shell's pictures: the maker's wordmark of the start-up logo (1, 2)
// and the evening-garden background under every screen (101).
#include <cmath>

#include "Pictures.h"
#include "TileSets.h"

namespace {

// The night sky of the garden: a calm vertical gradient with a faint
// lattice of tile outlines and a few fireflies, dark at the corners.
Raster background(int w, int h) {
  Raster r(w, h);
  r.fill(gradient(0, 0, palette::night, 0, static_cast<float>(h), palette::dusk));
  // A lattice of large faint tiles: texture without busy detail.
  for (int y = -10; y < h; y += 40)
    for (int x = -20 + ((y / 40) % 2) * 20; x < w; x += 40)
      r.fillShape(subtract(roundRect(x + 2.0f, y + 2.0f, 36, 36, 6), roundRect(x + 3.0f, y + 3.0f, 34, 34, 5)),
                  withAlpha(hex(0xFFFFFF), 0.035f));
  // Fireflies: a fixed scatter from a small linear congruential sequence.
  unsigned seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int i = 0; i < 26; ++i) {
    const float x = static_cast<float>(next() % w), y = static_cast<float>(next() % h);
    const float size = 0.6f + (next() % 100) / 100.0f;
    r.fillShape(circle(x, y, size * 2.6f), withAlpha(palette::gold, 0.05f));
    r.fillShape(circle(x, y, size * 0.9f), withAlpha(palette::gold, 0.28f));
  }
  // Vignette: the corners sink into the night.
  const float cx = w / 2.0f, cy = h / 2.0f, maxD = std::sqrt(cx * cx + cy * cy);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / maxD;
      r.blendPixel(x, y, palette::deep, std::max(0.0f, d - 0.55f) * 0.7f);
    }
  return r;
}

}  // namespace

void addShellPictures(PictureSet& set, Kit& kit) {
  // The wordmark, 188 x 45 upright on white: "kelo" with a little stack of
  // tiles above the cut at row 30, the maker's line below it.
  Raster mark(188, 45);
  kit.bold.setSize(30);
  const std::string name = "kelo";
  const int nameWidth = kit.bold.measure(name);
  const int tileSize = 22;
  const int startX = (188 - (nameWidth + tileSize + 8)) / 2;
  // Two overlapping tiles as the emblem.
  for (int i = 0; i < 2; ++i) {
    const float x = static_cast<float>(startX + i * 7), y = static_cast<float>(3 + (1 - i) * 4);
    mark.fillShape(roundRect(x + 2, y + 2, 15, 17, 3), tileSets()[0].side);
    mark.fillShape(roundRect(x, y, 15, 17, 3), hex(0xA89878));
    mark.fillShape(roundRect(x + 1, y + 1, 13, 15, 2.2f), i ? palette::amber : palette::tileFace);
  }
  kit.bold.draw(mark, startX + tileSize + 8, 27, name, palette::night);
  mark.fillShape(rect(startX + tileSize + 8.0f, 28, static_cast<float>(nameWidth), 1.2f), palette::amber);
  kit.condensed.setSize(10.5f);
  const std::string maker = "TILE GARDEN GAMES";
  std::string spaced;
  for (char c : maker) (spaced += c) += "\u2009";
  kit.condensed.drawCentred(mark, 94, 41, spaced, palette::steel);
  const Colour white = hex(0xFFFFFF);
  set.addKeyed(1, mark.cropped(0, 0, 188, 30).turnedToCanvas(), white, 0.35f);
  set.addKeyed(2, mark.cropped(0, 30, 188, 15).turnedToCanvas(), white, 0.35f);

  set.addOpaque(101, background(320, 240).turnedToCanvas(), palette::night, true);
}
