// The game screen's pictures (3xx, besides the tile sheets): the side bar
// with its number windows, the time bar, the column of small buttons, the
// path pieces, the digit strip and the seven panels that slide over the
// board. Positions noted "upright" are in the landscape view of each
// picture; the game's hot rectangles are converted to it where they matter.
#include <array>
#include <cmath>
#include <string>

#include "Icons.h"
#include "Pictures.h"
#include "TileSets.h"

namespace {

// Upright size of a canvas picture w x h is h x w.
constexpr int kPanelW = 237, kPanelH = 105;  // the five large panels, upright

// A small button of the game's column (31 x 31) with an icon.
Raster iconButton(Icon icon) {
  return buttonPicture(31, 31, [icon](Raster& r, Box b, bool) {
    drawIcon(r, icon, b.x + b.w / 2, b.y + b.h / 2, 13.0f, palette::ink);
  });
}

// The six path pieces in canvas directions (they are not turned): a gold
// line with a coral rim through the cell centre.
Raster pathPieces() {
  Raster r(120, 20);
  struct Piece {
    std::vector<float> points;
  };
  const std::array<Piece, 6> pieces = {{
      {{-2, 10, 22, 10}},            // horizontal
      {{10, -2, 10, 22}},            // vertical
      {{-2, 10, 10, 10, 10, 22}},    // west-south
      {{-2, 10, 10, 10, 10, -2}},    // west-north
      {{22, 10, 10, 10, 10, 22}},    // east-south
      {{22, 10, 10, 10, 10, -2}},    // east-north
  }};
  for (int p = 0; p < 6; ++p) {
    Raster cell(20, 20);
    cell.fillShape(polyline(pieces[p].points, 3.0f), hex(0xB8432A));
    cell.fillShape(polyline(pieces[p].points, 1.6f), hex(0xFFE28A));
    r.draw(cell, p * 20, 0);
  }
  return r;
}

// Ten digits of the game's numbers, each cell 13 x 10 in the canvas (10 x 13
// upright): ivory with a dark rim, readable on the dark number windows, on
// panels and on the background.
Raster digitStrip(Kit& kit) {
  const Colour rim = hex(0x0B1626);
  Raster strip(130, 10);
  for (int d = 0; d < 10; ++d) {
    const Raster cell = glyphCell(kit.bold, U'0' + d, 10, 13, 12.0f, 0.86f, palette::ivory, &rim);
    strip.draw(cell.turnedToCanvas(), d * 13, 0);
  }
  return strip;
}

// The side bar, upright 320 x 37 along the top edge: level window on the
// left (the level is drawn centred 51 px from the left), the time bar's
// trough, the score window on the right (centred 288 px from the left).
// Numbers sit in rows 4..16; the time bar in rows 5..17 from x 71 to 213.
Raster sideBar(Kit& kit) {
  Raster body(320, 37);
  const Shape band = roundRect(-12, -12, 344, 44, 10);
  body.fillShape(band, gradient(0, 0, shade(palette::steel, 0.72f), 0, 32, shade(palette::steel, 0.5f)));
  body.fillShape(intersect(band, rect(-12, 30, 344, 1.3f)), withAlpha(palette::gold, 0.9f));
  drawDisplayWell(body, Box{30, 2, 42, 17});
  drawDisplayWell(body, Box{68, 2, 149, 18});
  drawDisplayWell(body, Box{252, 2, 66, 17});
  kit.condensed.setSize(8.5f);
  const Colour label = withAlpha(palette::ivory, 0.85f);
  kit.condensed.drawCentred(body, 51, 28, "LEVEL", label);
  kit.condensed.drawCentred(body, 142, 28, "TIME", label);
  kit.condensed.drawCentred(body, 285, 28, "SCORE", label);
  drawSymbol(body, kit, U'\U0001F319', 8, 4, 15);  // the evening garden's moon
  Raster out = shadowOf(body, 0, 2, 1, 0.6f);
  out.draw(body, 0, 0);
  return out;
}

// The time bar's three colours, upright 142 x 39: full (teal), middle
// (gold), low (red), each 142 x 13; the game shows the left part.
Raster timeBar() {
  Raster r(142, 39);
  const std::array<Colour, 3> colours = {palette::teal, palette::gold, palette::red};
  for (int i = 0; i < 3; ++i) {
    const float y = 13.0f * i;
    const Shape bar = roundRect(0, y + 1, 150, 11, 4);
    r.fillShape(bar, gradient(0, y + 1, shade(colours[i], 1.25f), 0, y + 12, shade(colours[i], 0.8f)));
    r.fillShape(intersect(bar, rect(0, y + 2.5f, 150, 1.5f)), withAlpha(hex(0xFFFFFF), 0.45f));
    // Faint notches every ten units help to judge the time left.
    for (int x = 10; x < 142; x += 10) r.fillShape(rect(static_cast<float>(x), y + 8, 1, 3), withAlpha(palette::deep, 0.25f));
  }
  return r;
}

// A large panel's body, ready for content.
Raster largePanel() { return panelPicture(kPanelW, kPanelH); }

// A heading line across a large panel.
void panelHeading(Raster& r, Kit& kit, const std::string& text, float y, float h, Colour c = palette::ink) {
  drawTitle(r, kit, text, Box{10, y, kPanelW - 20.0f, h}, c, 17.0f);
}

// An amber button drawn inside a panel: body in the box, pressed or not.
void innerButton(Raster& panel, Box box, bool pressed, const std::string& caption, Kit& kit, Icon icon) {
  const FacePainter paint = [&](Raster& r, Box b, bool) {
    const float iconSize = b.h * 0.55f;
    fitSize(kit.bold, caption, b.w - iconSize - 14, 12.0f);
    const int tw = kit.bold.measure(caption);
    const float total = iconSize + 5 + tw;
    const float x0 = b.x + (b.w - total) / 2;
    drawIcon(r, icon, x0 + iconSize / 2, b.y + b.h / 2, iconSize, palette::ink);
    kit.bold.draw(r, static_cast<int>(std::lround(x0 + iconSize + 5)),
                  static_cast<int>(std::lround(b.y + (b.h + kit.bold.capHeight()) / 2)), caption, palette::ink);
  };
  const int w = static_cast<int>(box.w), h = static_cast<int>(box.h);
  // Inset so that neither face's soft shadow reaches the box's upper and
  // left edge: the pressed overlay then meets the panel without a seam.
  const Raster face = buttonFace(w, h, pressed, paint, Box{2, 2, box.w - 7, box.h - 7});
  panel.draw(face, static_cast<int>(box.x), static_cast<int>(box.y));
}

// The pause cover (323).
Raster pauseCover(Kit& kit) {
  Raster r = largePanel();
  r.fillShape(circle(58, 50, 30), withAlpha(palette::steel, 0.18f));
  r.fillShape(ring(58, 50, 30, 27), palette::steel);
  drawIcon(r, Icon::Pause, 58, 50, 30, palette::steel);
  drawTitle(r, kit, "PAUSED", Box{100, 16, 122, 30}, palette::ink, 24.0f);
  kit.condensed.setSize(10.5f);
  drawParagraph(r, kit.condensed, 104, 62, 120, 13, "The clock stands still. Click pause or press P to play on.",
                palette::softInk);
  return r;
}

// The game-over banner (327).
Raster gameOverBanner(Kit& kit) {
  Raster r = largePanel();
  r.fillShape(roundRect(8, 8, kPanelW - 21.0f, 34, 6), withAlpha(palette::red, 0.14f));
  panelHeading(r, kit, "GAME OVER", 9, 32, hex(0xB3242F));
  drawSymbol(r, kit, U'\U0001F342', 16, 52, 30);
  kit.condensed.setSize(11.0f);
  drawParagraph(r, kit.condensed, 56, 60, 165, 14,
                "The garden falls asleep. Your score is kept if it made the table.", palette::softInk);
  return r;
}

// The level-done panel (331) and its pressed inner button (336). The total
// is drawn centred 28 px from the top, 114 px from the left; the inner
// button covers x 66..163, y 65..92 (upright).
Raster levelDonePanel(Kit& kit, bool pressed) {
  Raster r = largePanel();
  drawSymbol(r, kit, U'\U0001F31F', 10, 6, 18);
  drawTitle(r, kit, "LEVEL CLEARED!", Box{30, 4, 178, 22}, palette::ink, 16.0f);
  drawSymbol(r, kit, U'\U0001F31F', 209, 6, 18);
  drawDisplayWell(r, Box{70, 25, 88, 17});
  kit.condensed.setSize(9.5f);
  kit.condensed.draw(r, 24, 37, "TOTAL", palette::softInk);
  drawSymbol(r, kit, U'\U000023F3', 170, 26, 15);
  kit.condensed.setSize(9.5f);
  kit.condensed.drawCentred(r, 114, 58, "Time left flows into your score.", palette::softInk);
  innerButton(r, Box{66, 65, 98, 28}, pressed, "NEXT LEVEL", kit, Icon::ArrowRight);
  return r;
}

// The finish panel (326) and its pressed inner button (343): the button
// covers x 73..157, y 67..94 upright.
Raster finishPanel(Kit& kit, bool pressed) {
  Raster r = largePanel();
  drawSymbol(r, kit, U'\U0001F3C6', 10, 8, 34);
  drawTitle(r, kit, "ALL 11 LEVELS!", Box{48, 6, 176, 24}, palette::ink, 18.0f);
  kit.condensed.setSize(10.5f);
  drawParagraph(r, kit.condensed, 50, 42, 176, 12,
                "You cleared the whole garden. Finish to add the time left to your score.", palette::softInk);
  innerButton(r, Box{73, 67, 85, 28}, pressed, "FINISH", kit, Icon::Tick);
  return r;
}

// The in-game menu (328) and its highlighted choices (329): three rows of
// 133 x 28 upright at x 53, y 9 + 28i: main menu, save and quit, resume.
const std::array<const char*, 3> kMenuChoices = {"MAIN MENU", "SAVE AND QUIT", "RESUME"};
const std::array<Icon, 3> kMenuIcons = {Icon::House, Icon::Disk, Icon::Play};

void menuRow(Raster& r, Kit& kit, int i, float x, float y, bool lit) {
  const Box b{x + 2, y + 2, 129, 24};
  if (lit) {
    r.fillShape(roundRect(b.x, b.y, b.w, b.h, 6), hex(0xB5652C));
    r.fillShape(roundRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 5),
                gradient(0, b.y, shade(palette::gold, 1.1f), 0, b.y + b.h, palette::amber));
  } else {
    r.fillShape(roundRect(b.x, b.y, b.w, b.h, 6), shade(palette::steel, 1.35f));
    r.fillShape(roundRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 5), hex(0xFFFFFF));
  }
  drawIcon(r, kMenuIcons[i], b.x + 14, b.y + b.h / 2, 13, lit ? palette::ink : palette::steel);
  drawCaption(r, kit.bold, kMenuChoices[i], Box{b.x + 26, b.y, b.w - 32, b.h}, palette::ink, 11.5f);
}

Raster gameMenu(Kit& kit) {
  Raster r = largePanel();
  r.fillShape(circle(28, 40, 17), withAlpha(palette::steel, 0.18f));
  drawIcon(r, Icon::Menu, 28, 40, 16, palette::steel);
  kit.condensed.setSize(10.0f);
  kit.condensed.drawCentred(r, 28, 72, "MENU", palette::steel);
  for (int i = 0; i < 3; ++i) menuRow(r, kit, i, 53, 9 + 28.0f * i, false);
  drawSymbol(r, kit, U'\U000023F8', 197, 30, 26);
  kit.condensed.setSize(9.0f);
  kit.condensed.drawCentred(r, 210, 70, "PAUSED", palette::softInk);
  return r;
}

Raster gameMenuHighlights(Kit& kit) {
  Raster r(133, 84);
  for (int i = 0; i < 3; ++i) menuRow(r, kit, i, 0, 28.0f * i, true);
  return r;
}

// The tile-set chooser (324/325) and its highlighted cells (337). Upright
// 116 x 85; set r x 2 + c shows in the cell at x 71 - 29r, y 10 + 32c
// (29 x 32).
Raster tileChooser(Kit& kit, bool lit) {
  Raster r = panelPicture(116, 85, 6);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 2; ++col) {
      const float x = 71.0f - 29 * row, y = 10.0f + 32 * col;
      const Box cell{x + 1, y + 1, 27, 30};
      if (lit) {
        r.fillShape(roundRect(cell.x, cell.y, cell.w, cell.h, 4), hex(0xB5652C));
        r.fillShape(roundRect(cell.x + 1, cell.y + 1, cell.w - 2, cell.h - 2, 3), palette::gold);
      } else {
        r.fillShape(roundRect(cell.x, cell.y, cell.w, cell.h, 4), shade(palette::steel, 1.4f));
        r.fillShape(roundRect(cell.x + 1, cell.y + 1, cell.w - 2, cell.h - 2, 3), hex(0xFFFFFF));
      }
      const int set = row * 2 + col;
      const Raster shadow = paintTileShadow(set);
      const Raster tile = paintTile(kit, set, 0);
      const int tx = static_cast<int>(x) + 3, ty = static_cast<int>(y) + 4;
      r.draw(shadow, tx, ty);
      r.draw(tile, tx, ty);
    }
  return r;
}

// The settings panel (338/339), upright 224 x 63: volume track x 79..207,
// y 10..24 (left quiet, right loud); sound switch x 88..99 and music switch
// x 171..182, both y 34..45.
Raster settingsPanel(Kit& kit) {
  Raster r = panelPicture(224, 63, 6);
  const Colour label = palette::ink;
  kit.bold.setSize(10.5f);
  drawIcon(r, Icon::Gear, 14, 17, 11, palette::steel);
  kit.bold.draw(r, 23, 21, "VOLUME", label);
  // The groove, filling from quiet to loud.
  r.fillShape(roundRect(81, 13, 125, 8, 4), hex(0x1F3A5C));
  r.fillShape(roundRect(82, 14, 123, 6, 3), gradient(82, 0, palette::teal, 205, 0, palette::gold));
  for (int i = 0; i <= 4; ++i)
    r.fillShape(rect(86 + 28.5f * i, 23, 1, 2), withAlpha(palette::steel, 0.9f));
  auto box = [&](float x, float y) {
    r.fillShape(roundRect(x - 1, y - 1, 14, 14, 3), palette::steel);
    r.fillShape(roundRect(x, y, 12, 12, 2), hex(0xFFFFFF));
  };
  box(88, 34);
  box(171, 34);
  kit.bold.draw(r, 23, 44, "SOUND", label);
  kit.bold.draw(r, 118, 44, "MUSIC", label);
  kit.condensed.setSize(8.0f);
  kit.condensed.draw(r, 23, 56, "Changes take effect at once.", palette::softInk);
  return r;
}

Raster knob() {
  Raster r(15, 15);
  r.fillShape(circle(7.5f, 8.0f, 7.0f), withAlpha(palette::deep, 0.45f));
  r.fillShape(circle(7.5f, 7.5f, 6.6f), hex(0xB5652C));
  r.fillShape(circle(7.5f, 7.5f, 5.6f), gradient(0, 2, shade(palette::amber, 1.3f), 0, 13, palette::amber));
  r.fillShape(circle(6.0f, 5.5f, 1.8f), withAlpha(hex(0xFFFFFF), 0.7f));
  return r;
}

Raster tick() {
  Raster r(12, 12);
  r.fillShape(polyline({2.2f, 6.0f, 5.0f, 9.0f, 10.0f, 2.5f}, 1.7f), shade(palette::teal, 0.8f));
  return r;
}

}  // namespace

void addGamePictures(PictureSet& set, Kit& kit) {
  const Raster shuffle = iconButton(Icon::Shuffle);
  set.addMasked(313, 335, shuffle);
  set.addMasked(314, -1, iconButton(Icon::Bulb));
  set.addMasked(317, -1, iconButton(Icon::Pause));
  set.addMasked(318, -1, iconButton(Icon::Menu));
  set.addMasked(320, -1, iconButton(Icon::Gear));
  set.addMasked(333, -1, iconButton(Icon::TileGrid));

  set.addKeyed(315, pathPieces(), palette::tileFace);
  set.addKeyed(316, digitStrip(kit), palette::night);
  set.addMasked(321, 334, sideBar(kit).turnedToCanvas());
  set.addKeyed(322, timeBar().turnedToCanvas(), hex(0x152A45));

  set.addMasked(323, 330, pauseCover(kit).turnedToCanvas());
  set.addMasked(326, -1, finishPanel(kit, false).turnedToCanvas());
  set.addOpaque(343, finishPanel(kit, true).cropped(73, 67, 85, 28).turnedToCanvas(), palette::ivory);
  set.addMasked(327, -1, gameOverBanner(kit).turnedToCanvas());
  set.addMasked(328, -1, gameMenu(kit).turnedToCanvas());
  set.addKeyed(329, gameMenuHighlights(kit).turnedToCanvas(), palette::ivory);
  set.addMasked(331, -1, levelDonePanel(kit, false).turnedToCanvas());
  set.addOpaque(336, levelDonePanel(kit, true).cropped(66, 65, 98, 28).turnedToCanvas(), palette::ivory);

  set.addMasked(324, 325, tileChooser(kit, false).turnedToCanvas());
  set.addOpaque(337, tileChooser(kit, true).cropped(13, 10, 87, 64).turnedToCanvas(), palette::ivory);

  set.addMasked(338, 339, settingsPanel(kit).turnedToCanvas());
  set.addMasked(340, 341, knob().turnedToCanvas());
  set.addKeyed(342, tick().turnedToCanvas(), hex(0xFFFFFF), 0.4f);
}
