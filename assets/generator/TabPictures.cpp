// The tabbed pages (2xx): how to play, the scoring and the eleven levels'
// tile movements, on pages that rise between a header band (with a small
// worked example) and a shelf holding the three tabs and the back button.
#include <array>
#include <cmath>
#include <string>

#include "Icons.h"
#include "Pictures.h"
#include "TileSets.h"

namespace {

// Upright, the pages are 299 x 100 and start one pixel left of the screen;
// their right end (from x 262) would run under the title card, so the page
// body stops short of it.
constexpr float kPageW = 259, kPageH = 97;

Raster pageBody() {
  Raster body(299, 100);
  drawPanelBody(body, Box{2, 1, kPageW, kPageH}, 7.0f);
  Raster out = shadowOf(body, 2, 2, 1, 0.55f);
  out.draw(body, 0, 0);
  return out;
}

void heading(Raster& r, Kit& kit, const std::string& text, int x, int baseline) {
  kit.bold.setSize(12.0f);
  kit.bold.draw(r, x, baseline, text, palette::ink);
  const int w = kit.bold.measure(text);
  r.fillShape(rect(static_cast<float>(x), baseline + 2.0f, static_cast<float>(w), 1.3f), palette::amber);
}

// A small tile (16 px) for the worked examples: the face and its symbol.
void miniTile(Raster& r, Kit& kit, int set, int kind, int x, int y) {
  r.fillShape(roundRect(x + 1.5f, y + 2.0f, 16, 16, 2.5f), shade(tileSets()[set].side, 0.8f));
  r.fillShape(roundRect(static_cast<float>(x), static_cast<float>(y), 16, 16, 2.5f), hex(0xA89878));
  r.fillShape(roundRect(x + 1.0f, y + 1.0f, 14, 14, 2.0f), palette::tileFace);
  drawSymbol(r, kit, tileSets()[set].symbols[kind], x + 2, y + 2, 12);
}

// Page 0: how to play, with an example of a pair joined around a tile.
Raster howToPlayPage(Kit& kit) {
  Raster r = pageBody();
  heading(r, kit, "HOW TO PLAY", 10, 16);
  kit.condensed.setSize(9.0f);
  const int y = drawParagraph(r, kit.condensed, 10, 30, 178, 10,
                              "Click two tiles with the same picture. If a line with at most two turns joins them "
                              "through empty cells, the pair leaves. The ring around the board counts as empty.",
                              palette::ink);
  drawParagraph(r, kit.condensed, 10, y, 178, 10,
                "Clear the board before time runs out; each pair wins back time.", palette::softInk);
  // The example: two apples joined by a two-turn path over a pear.
  const float ox = 196, oy = 22;
  r.fillShape(roundRect(ox - 4, oy - 4, 62, 74, 5), withAlpha(palette::steel, 0.12f));
  miniTile(r, kit, 0, 0, static_cast<int>(ox), static_cast<int>(oy + 36));
  miniTile(r, kit, 0, 1, static_cast<int>(ox + 19), static_cast<int>(oy + 36));
  miniTile(r, kit, 0, 0, static_cast<int>(ox + 38), static_cast<int>(oy + 36));
  const std::vector<float> path = {ox + 8, oy + 36, ox + 8, oy + 12, ox + 46, oy + 12, ox + 46, oy + 36};
  r.fillShape(polyline(path, 2.2f), hex(0xB8432A));
  r.fillShape(polyline(path, 1.0f), hex(0xFFE28A));
  kit.condensed.setSize(8.5f);
  kit.condensed.drawCentred(r, static_cast<int>(ox + 27), static_cast<int>(oy + 65), "two turns", palette::softInk);
  return r;
}

// Page 1: the scoring, as the player counts levels (1 to 11).
Raster scoringPage(Kit& kit) {
  Raster r = pageBody();
  heading(r, kit, "SCORING", 10, 16);
  const std::array<int, 4> cols = {10, 96, 146, 200};
  kit.condensed.setSize(9.5f);
  const std::array<const char*, 3> heads = {"EASY", "NORMAL", "HARD"};
  for (int i = 0; i < 3; ++i) kit.condensed.draw(r, cols[i + 1], 29, heads[i], palette::steel);
  r.fillShape(rect(10, 32, 240, 1), withAlpha(palette::steel, 0.5f));
  const std::array<std::array<const char*, 4>, 2> rows = {{
      {"Each pair", "3", "L + 4", "2L + 13"},
      {"Each time unit", "3", "2L + 8", "4L + 16"},
  }};
  for (int i = 0; i < 2; ++i) kit.condensed.draw(r, cols[0], 43 + 11 * i, rows[i][0], palette::softInk);
  kit.bold.setSize(9.5f);
  for (int i = 0; i < 2; ++i)
    for (int c = 1; c < 4; ++c) kit.bold.draw(r, cols[c], 43 + 11 * i, rows[i][c], palette::ink);
  kit.condensed.setSize(9.0f);
  drawParagraph(r, kit.condensed, 10, 69, 244, 10,
                "L is the level (1 to 11). Hints and shuffles left at a level's end give 10 each; then you get "
                "one more of each. A pair wins back 5 time units.",
                palette::softInk);
  return r;
}

// One level's movement in a small diagram (upright, as the player sees the
// board): arrows show where the tiles slide after each pair.
struct Slide {
  // For each quarter of the board (top-left, top-right, bottom-left,
  // bottom-right): the direction tiles move, as (dx, dy); 0, 0 = still.
  std::array<std::array<float, 2>, 4> quarter;
  int split;  // 0 none, 1 top/bottom halves, 2 left/right halves, 3 both
};

void levelDiagram(Raster& r, Kit& kit, int level, float x, float y) {
  // Movements of the levels, turned into the player's view: on the canvas,
  // east is down, south is left, west is up and north is right.
  static const std::array<Slide, 11> slides = {{
      {{{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, 0},        // 1: still
      {{{{0, 1}, {0, 1}, {0, 1}, {0, 1}}}, 0},        // 2: rows pack east: down
      {{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}}, 0},    // 3: columns pack south: left
      {{{{0, -1}, {0, -1}, {0, 1}, {0, 1}}}, 1},      // 4: west half up, east half down
      {{{{-1, 0}, {1, 0}, {-1, 0}, {1, 0}}}, 2},      // 5: south half left, north half right
      {{{{0, 1}, {0, 1}, {0, -1}, {0, -1}}}, 1},      // 6: halves meet in the middle
      {{{{1, 0}, {-1, 0}, {1, 0}, {-1, 0}}}, 2},      // 7: halves meet in the middle
      {{{{-1, 0}, {-1, 0}, {1, 0}, {1, 0}}}, 1},      // 8: top slides left, bottom right
      {{{{0, -1}, {0, 1}, {0, -1}, {0, 1}}}, 2},      // 9: left goes up, right goes down
      {{{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}}, 3},    // 10: to the four corners
      {{{{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}}, 3},    // 11: to the middle
  }};
  const Slide& s = slides[level];
  const float w = 36, h = 22;
  r.fillShape(roundRect(x, y, w, h, 3), shade(palette::steel, 1.45f));
  r.fillShape(roundRect(x + 1, y + 1, w - 2, h - 2, 2.5f), hex(0xFFFFFF));
  // A faint tile grid.
  for (int i = 1; i < 6; ++i) r.fillShape(rect(x + i * 6.0f, y + 2, 0.7f, h - 4), withAlpha(palette::steel, 0.18f));
  for (int j = 1; j < 4; ++j) r.fillShape(rect(x + 2, y + j * 5.5f, w - 4, 0.7f), withAlpha(palette::steel, 0.18f));
  if (s.split & 1) r.fillShape(rect(x + 2, y + h / 2 - 0.5f, w - 4, 1), withAlpha(palette::steel, 0.8f));
  if (s.split & 2) r.fillShape(rect(x + w / 2 - 0.5f, y + 2, 1, h - 4), withAlpha(palette::steel, 0.8f));
  const Colour arrowColour = hex(0xD1503A);
  auto arrowAt = [&](float cx, float cy, float dx, float dy, float len) {
    const float l = std::sqrt(dx * dx + dy * dy);
    dx /= l, dy /= l;
    const float tx = cx + dx * len / 2, ty = cy + dy * len / 2;
    r.fillShape(capsule(cx - dx * len / 2, cy - dy * len / 2, tx - dx * 2, ty - dy * 2, 0.9f), arrowColour);
    r.fillShape(polygon({tx, ty, tx - dx * 3.5f - dy * 2.8f, ty - dy * 3.5f + dx * 2.8f, tx - dx * 3.5f + dy * 2.8f,
                         ty - dy * 3.5f - dx * 2.8f}),
                arrowColour);
  };
  if (s.split == 0) {
    const auto& d = s.quarter[0];
    if (d[0] == 0 && d[1] == 0) {
      r.fillShape(circle(x + w / 2, y + h / 2, 3.0f), withAlpha(palette::steel, 0.7f));
    } else {
      arrowAt(x + w / 2 - 8 * std::abs(d[1]), y + h / 2 - 6 * std::abs(d[0]), d[0], d[1], 14);
      arrowAt(x + w / 2 + 8 * std::abs(d[1]), y + h / 2 + 6 * std::abs(d[0]), d[0], d[1], 14);
    }
  } else {
    for (int q = 0; q < 4; ++q) {
      const float cx = x + (q % 2 ? 0.75f : 0.25f) * w, cy = y + (q / 2 ? 0.75f : 0.25f) * h;
      const auto& d = s.quarter[q];
      arrowAt(cx, cy, d[0], d[1], s.split == 3 ? 9.0f : 10.0f);
    }
  }
  kit.bold.setSize(8.5f);
  kit.bold.drawCentred(r, static_cast<int>(x + w / 2), static_cast<int>(y + h + 8), std::to_string(level + 1),
                       palette::ink);
}

// Page 2: the levels.
Raster levelsPage(Kit& kit) {
  Raster r = pageBody();
  heading(r, kit, "LEVELS", 10, 16);
  kit.condensed.setSize(9.0f);
  kit.condensed.draw(r, 72, 16, "Where the tiles slide after each pair:", palette::softInk);
  for (int i = 0; i < 11; ++i) {
    const int row = i / 6, col = i % 6;
    const float x = 10 + col * 41.0f + (row ? 20.5f : 0.0f), y = 23 + row * 36.0f;
    levelDiagram(r, kit, i, x, y);
  }
  return r;
}

// The header band (218), upright 320 x 60 along the top: under the corner
// ribbon, a row of garden tiles where one pair is joined by a path.
Raster headerBand(Kit& kit) {
  Raster r(320, 60);
  const Shape band = rect(0, 26, 320, 33);
  r.fillShape(band, gradient(0, 26, shade(palette::dusk, 0.8f), 0, 59, shade(palette::night, 0.85f)));
  r.fillShape(rect(0, 58, 320, 2), palette::gold);
  const std::array<int, 14> kinds = {13, 16, 21, 3, 17, 13, 24, 15, 0, 11, 19, 6, 26, 14};
  for (int i = 0; i < 14; ++i) miniTile(r, kit, 4, kinds[i], 12 + i * 21, 36);
  // The two blossoms (positions 0 and 5) joined over the top.
  const std::vector<float> path = {20, 36, 20, 31, 125, 31, 125, 36};
  r.fillShape(polyline(path, 1.8f), hex(0xB8432A));
  r.fillShape(polyline(path, 0.8f), hex(0xFFE28A));
  return r;
}

// The shelf (207), upright 320 x 80 along the bottom: the tabs stand on it
// (rows 15..44) beside the back button (x 276..306, rows 47..77); below the
// tabs, how to turn the pages and the keys.
Raster shelfBand(Kit& kit) {
  Raster r(320, 80);
  r.fillShape(rect(0, 8, 320, 72), gradient(0, 8, shade(palette::steel, 0.7f), 0, 80, shade(palette::night, 0.9f)));
  r.fillShape(rect(0, 8, 320, 1.5f), palette::gold);
  kit.condensed.setSize(10.0f);
  kit.condensed.draw(r, 12, 57, "Click a tab to turn the page.", withAlpha(palette::ivory, 0.9f));
  // The keys, on every page, for players at a keyboard or with a pad.
  // Two lines that end short of the back button (x 270), as large as fits.
  const std::array<const char*, 2> keys = {"Keys: arrows and Enter pick, Esc menu or back, P or Space pause,",
                                           "H hint, S shuffle, Ctrl+Q quit. Pad: D-pad, A, B back, Start pause."};
  float size = 8.0f;
  for (;; size -= 0.25f) {
    kit.condensed.setSize(size);
    if (size <= 6.0f || (kit.condensed.measure(keys[0]) <= 256 && kit.condensed.measure(keys[1]) <= 256)) break;
  }
  kit.condensed.draw(r, 12, 67, keys[0], withAlpha(palette::ivory, 0.9f));
  kit.condensed.draw(r, 12, 76, keys[1], withAlpha(palette::ivory, 0.9f));
  return r;
}

// The title card (214/215), upright 55 x 100 on the right of the pages: a
// legend of the game's small buttons.
Raster titleCard(Kit& kit) {
  Raster r = panelPicture(55, 100, 6);
  const std::array<std::pair<Icon, const char*>, 4> legend = {
      {{Icon::Bulb, "hint"}, {Icon::Shuffle, "mix"}, {Icon::Pause, "pause"}, {Icon::TileGrid, "tiles"}}};
  kit.condensed.setSize(8.5f);
  for (int i = 0; i < 4; ++i) {
    const float y = 7.0f + 22 * i;
    r.fillShape(roundRect(4, y, 15, 15, 4), hex(0xB5652C));
    r.fillShape(roundRect(5, y + 1, 13, 13, 3), gradient(0, y, shade(palette::amber, 1.2f), 0, y + 15, palette::amber));
    drawIcon(r, legend[i].first, 11.5f, y + 7.5f, 9.0f, palette::ink);
    kit.condensed.draw(r, 21, static_cast<int>(y) + 11, legend[i].second, palette::ink);
  }
  return r;
}

}  // namespace

void addTabPictures(PictureSet& set, Kit& kit) {
  const float size = commonCaptionSize(kit, {{"RULES", 85, 30, false}, {"SCORING", 104, 30, false},
                                             {"LEVELS", 93, 30, false}});
  set.addMasked(201, 202, captionButton(kit, 85, 30, "RULES", -1, 0, size));
  set.addMasked(203, 204, captionButton(kit, 104, 30, "SCORING", -1, 0, size));
  set.addMasked(205, 206, captionButton(kit, 93, 30, "LEVELS", -1, 0, size));
  set.addMasked(212, 213, iconButtonPicture(31, 31, static_cast<int>(Icon::Back)));
  set.addKeyed(207, shelfBand(kit).turnedToCanvas(), palette::night);
  set.addKeyed(218, headerBand(kit).turnedToCanvas(), palette::night);
  set.addMasked(210, 211, howToPlayPage(kit).turnedToCanvas());
  set.addMasked(208, -1, scoringPage(kit).turnedToCanvas());
  set.addMasked(209, -1, levelsPage(kit).turnedToCanvas());
  set.addMasked(214, 215, titleCard(kit).turnedToCanvas());
  set.addMasked(216, 217, topRibbon(kit, 170, 27, "GUIDE", U'\U0001F4D6').turnedToCanvas());
}
