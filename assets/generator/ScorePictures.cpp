// The high-score screen's pictures (9xx): the table panel with its column
// heads, the small letter and digit fonts the rows are drawn with, the
// scroll, exchange and close buttons and the exchange banner with its two
// endings.
#include <string>

#include "Icons.h"
#include "Pictures.h"

namespace {

const Colour kRowLight = hex(0xFFFFFF);
const Colour kRowShade = hex(0xE6EEF2);

// Upright 279 x 169; rows k = 0..9 at y 30 + 11k (9 high); rank from
// x 68, names x 95..174, scores end at x 208. The body stops at x 252 so
// the scroll buttons stand beside it.
Raster tablePanel(Kit& kit) {
  Raster body(279, 169);
  drawPanelBody(body, Box{1, 1, 251, 163}, 8.0f);
  Raster r = shadowOf(body, 2, 2, 1, 0.55f);
  r.draw(body, 0, 0);
  for (int k = 0; k < 10; ++k)
    r.fillShape(roundRect(63, 29.0f + 11 * k, 150, 11, 2), k % 2 ? kRowShade : kRowLight);
  kit.condensed.setSize(9.0f);
  kit.condensed.draw(r, 64, 24, "RANK", palette::steel);
  kit.condensed.draw(r, 95, 24, "NAME", palette::steel);
  const int w = kit.condensed.measure("SCORE");
  kit.condensed.draw(r, 209 - w, 24, "SCORE", palette::steel);
  drawSymbol(r, kit, U'\U0001F3C6', 14, 40, 34);
  kit.bold.setSize(11.0f);
  kit.bold.drawCentred(r, 31, 92, "TOP", palette::ink);
  kit.bold.drawCentred(r, 31, 105, "100", palette::ink);
  drawSymbol(r, kit, U'\U0001F338', 224, 40, 18);
  drawSymbol(r, kit, U'\U0001F33F', 229, 110, 16);
  return r;
}

// Small letters: cell (c, w) 9 x 10 in the canvas (10 x 9 upright).
Raster smallLetters(Kit& kit) {
  Raster sheet(27, 100);
  for (int c = 0; c < 3; ++c)
    for (int w = 0; w < 10; ++w) {
      char ch = 0;
      if (c < 2 || w >= 4) ch = static_cast<char>('A' + 10 * c + (9 - w));
      else if (w == 3) ch = '_';
      else if (w == 2) ch = '.';
      if (!ch) continue;
      const Raster cell = glyphCell(kit.bold, static_cast<char32_t>(ch), 10, 9, 11.0f, 0.8f, palette::ink, nullptr);
      sheet.draw(cell.turnedToCanvas(), 9 * c, 10 * w);
    }
  return sheet;
}

// Small digits: 8 x 5 in the canvas (5 x 8 upright). A font shrunk into
// five pixels of width would stand half as tall as the names' capitals;
// these are drawn pixel by pixel, 4 wide and 7 tall, the capitals' height,
// with a column between digits: the cell's first upright column, which is
// the last canvas row the numbers stack along.
Raster smallDigits() {
  static const char* const kGlyphs[10][7] = {
      {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."}, {"..#.", ".##.", "..#.", "..#.", "..#.", "..#.", ".###"},
      {".##.", "#..#", "...#", "..#.", ".#..", "#...", "####"}, {"###.", "...#", "...#", ".##.", "...#", "...#", "###."},
      {"..#.", ".##.", "#.#.", "#.#.", "####", "..#.", "..#."}, {"####", "#...", "###.", "...#", "...#", "#..#", ".##."},
      {".##.", "#...", "#...", "###.", "#..#", "#..#", ".##."}, {"####", "...#", "..#.", "..#.", ".#..", ".#..", ".#.."},
      {".##.", "#..#", "#..#", ".##.", "#..#", "#..#", ".##."}, {".##.", "#..#", "#..#", ".###", "...#", "...#", ".##."}};
  Raster strip(80, 5);
  for (int d = 0; d < 10; ++d) {
    Raster cell(5, 8);
    for (int row = 0; row < 7; ++row)
      for (int column = 0; column < 4; ++column)
        if (kGlyphs[d][row][column] == '#') cell.fillShape(rect(column + 1, row + 1, 1, 1), palette::ink);
    strip.draw(cell.turnedToCanvas(), 8 * d, 0);
  }
  return strip;
}

// The banner of the exchange, upright 170 x 39: while scores travel, and
// the two endings, shared or not. All three share one outline, so they share
// the one mask (913).
Raster exchangeBanner(Kit& kit, Colour edge, Colour top, Colour bottom, Icon icon, Colour iconColour,
                      const std::string& caption, Colour captionColour) {
  Raster body(170, 39);
  body.fillShape(roundRect(1, 1, 164, 33, 8), edge);
  body.fillShape(roundRect(2, 2, 162, 31, 7), gradient(0, 2, top, 0, 33, bottom));
  drawIcon(body, icon, 20, 17.5f, 20, iconColour);
  drawCaption(body, kit.bold, caption, Box{34, 3, 126, 29}, captionColour, 13.0f);
  Raster r = shadowOf(body, 2, 2, 1, 0.6f);
  r.draw(body, 0, 0);
  return r;
}

Raster sharingBanner(Kit& kit) {
  return exchangeBanner(kit, hex(0xB5652C), shade(palette::gold, 1.15f), palette::amber, Icon::Globe, palette::ink,
                        "SHARING SCORES\u2026", palette::ink);
}

Raster sharedBanner(Kit& kit) {
  return exchangeBanner(kit, shade(palette::teal, 0.6f), shade(palette::teal, 1.25f), palette::teal, Icon::Tick,
                        palette::ivory, "SCORES SHARED", palette::ivory);
}

Raster notReachedBanner(Kit& kit) {
  return exchangeBanner(kit, shade(palette::red, 0.6f), shade(palette::coral, 1.1f), palette::red, Icon::Close,
                        palette::ivory, "SERVER NOT REACHED", palette::ivory);
}

Raster noServerBanner(Kit& kit) {
  return exchangeBanner(kit, hex(0x3A4A5C), shade(palette::steel, 1.2f), palette::steel, Icon::Globe, palette::ivory,
                        "NO SCORE SERVER SET", palette::ivory);
}

// The close button's two faces are 29 wide but share the 31-wide buttons'
// mask: its pressed face is placed where that mask opens (see below).
Raster closeButton() {
  const FacePainter paint = [](Raster& r, Box b, bool) {
    drawIcon(r, Icon::Close, b.x + b.w / 2, b.y + b.h / 2, 13.0f, palette::ink);
  };
  // Upright the faces are 31 x 29; the mask's pressed body lies 2 px lower
  // than a 29-wide face would put it, so this face is moved down to match.
  const Raster normal = buttonFace(31, 29, false, paint, Box{1, 1, 22, 22}).turnedToCanvas();
  // Painted 31 deep so that its shadow also fills the mask's last columns,
  // which the game never reads for this button.
  const Raster pressed = buttonFace(31, 31, true, paint, Box{1, 3, 22, 22}).turnedToCanvas();
  Raster out(62, 31);
  out.draw(normal, 0, 0);
  out.draw(pressed, 29, 0);
  return out;
}

}  // namespace

void addScorePictures(PictureSet& set, Kit& kit) {
  set.addMasked(906, 907, tablePanel(kit).turnedToCanvas());
  set.addKeyed(902, smallLetters(kit), mix(kRowLight, kRowShade, 0.5f), 0.3f);
  set.addKeyed(905, smallDigits(), mix(kRowLight, kRowShade, 0.5f), 0.3f);
  set.addMasked(901, 909, iconButtonPicture(31, 31, static_cast<int>(Icon::ArrowDown)));
  set.addMasked(916, -1, iconButtonPicture(31, 31, static_cast<int>(Icon::ArrowUp)));
  set.addMasked(908, -1, closeButton());
  set.addMasked(910, 911, captionButton(kit, 133, 29, "SHARE ONLINE", static_cast<int>(Icon::Globe)));
  set.addMasked(912, 913, sharingBanner(kit).turnedToCanvas());
  set.addMasked(917, -1, sharedBanner(kit).turnedToCanvas());
  set.addMasked(918, -1, notReachedBanner(kit).turnedToCanvas());
  set.addMasked(919, -1, noServerBanner(kit).turnedToCanvas());
  set.addMasked(914, 915, topRibbon(kit, 170, 27, "HIGH SCORES", U'\U0001F3C6').turnedToCanvas());
  set.addMasked(903, 904, bottomRibbon(kit, 215, 26, "Hold \u25B2 or \u25BC to scroll").turnedToCanvas());
}
