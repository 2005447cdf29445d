// The page browser's pictures (7xx): a board in play fading in on the left,
// three pages (about, tips, credits with the fonts' licences) on the right,
// the previous / next / back buttons below them.
#include <array>

#include "Icons.h"
#include "Pictures.h"
#include "TileSets.h"

namespace {

// Upright 173 x 210 at the screen's left edge; the top 27 rows lie under
// the title ribbon. A framed little board: tiles, a gap, a found pair.
Raster boardPicture(Kit& kit) {
  // The frame is painted on its own raster so that shadowOf can lay its shadow on r first and the
  // frame then covers it; the panel body starts at y 32, below the 27 rows the title ribbon hides.
  Raster r(173, 210);
  Raster frame(173, 210);
  drawPanelBody(frame, Box{8, 32, 158, 172}, 8.0f);
  r.draw(shadowOf(frame, 2, 2, 1, 0.55f), 0, 0);
  r.draw(frame, 0, 0);
  // The board's inner field, 146 x 160 at (14, 38), shades from night along its top edge (y 38) to
  // dusk along its bottom edge (y 198).
  r.fillShape(roundRect(14, 38, 146, 160, 5), gradient(0, 38, palette::night, 0, 198, palette::dusk));
  // 6 x 7 cells of 20 px, some already cleared.
  const int ox = 27, oy = 48;
  // Row-major, six cells a row, read as kinds[row * 6 + col]; -1 is a cleared cell that gets
  // neither shadow nor tile, and any other value is passed to paintTile as the tile kind.
  static const std::array<int, 42> kinds = {
      3, 7, 12, -1, 5, 9,  //
      14, 0, -1, -1, -1, 2,  //
      6, 18, 21, 25, 0, 8,  //
      -1, 10, 4, 16, 19, -1,  //
      22, 1, -1, 13, 26, 15,  //
      17, 23, 20, 24, 27, 4,  //
      9, -1, 5, 6, 12, 3};
  // Every shadow is drawn before any tile, so no shadow falls across a neighbouring tile. Cell
  // (col, row) sits at x 27 + 20 col, y 48 + 20 row; (5, 6), for example, lands at (127, 168).
  for (int col = 0; col < 6; ++col)
    for (int row = 6; row >= 0; --row) {
      const int k = kinds[row * 6 + col];
      if (k < 0) continue;
      r.draw(paintTileShadow(0), ox + col * 20, oy + row * 20);
    }
  // The second pass puts the tiles over the finished shadow layer, in the same order and at the
  // same positions.
  for (int col = 0; col < 6; ++col)
    for (int row = 6; row >= 0; --row) {
      const int k = kinds[row * 6 + col];
      if (k >= 0) r.draw(paintTile(kit, 0, k), ox + col * 20, oy + row * 20);
    }
  // The two apples at (1, 1) and (4, 2) are joined with one turn.
  r.fillShape(rect(ox + 20.0f, oy + 20.0f, 20, 20), withAlpha(palette::red, 0.35f));
  r.fillShape(rect(ox + 80.0f, oy + 40.0f, 20, 20), withAlpha(palette::red, 0.35f));
  // The path runs from the centre of (1, 1) at (57, 78) right to (117, 78), then down to the
  // centre of (4, 2) at (117, 98). The horizontal leg crosses (2, 1), (3, 1) and (4, 1), all of
  // which are -1 in the table.
  const std::vector<float> join = {ox + 30.0f, oy + 30.0f, ox + 90.0f, oy + 30.0f, ox + 90.0f, oy + 50.0f};
  // The wide dark stroke is drawn first and the narrow light one over it, which leaves a dark edge
  // around a light line; swapping them would hide the light line.
  r.fillShape(polyline(join, 2.6f), hex(0xB8432A));
  r.fillShape(polyline(join, 1.3f), hex(0xFFE28A));
  return r;
}

// A page, upright 139 x 173; its lowest rows stay clear of the buttons.
Raster page(Kit& kit, const std::string& title, char32_t symbol) {
  Raster body(139, 173);
  // The panel fills 134 x 162 of the 139 x 173 raster, leaving the right and bottom margin free
  // for the shadow.
  drawPanelBody(body, Box{1, 1, 134, 162}, 7.0f);
  // r begins as the shadow, so it takes the shadow's raster, and the body is then drawn on top of
  // it.
  Raster r = shadowOf(body, 2, 2, 1, 0.55f);
  r.draw(body, 0, 0);
  drawSymbol(r, kit, symbol, 9, 7, 16);
  kit.bold.setSize(12.0f);
  kit.bold.draw(r, 30, 20, title, palette::ink);
  // The underline's width is measured after setSize(12), so it matches the title as drawn; it sits
  // 3 px below the title's y.
  r.fillShape(rect(30, 23, static_cast<float>(kit.bold.measure(title)), 1.3f), palette::amber);
  return r;
}

Raster aboutPage(Kit& kit) {
  Raster r = page(kit, "ABOUT KELO", U'\U0001F338');
  kit.condensed.setSize(9.5f);
  // drawParagraph's returned y, plus a 4 px gap, places the second paragraph below the first
  // whatever the number of wrapped lines.
  int y = drawParagraph(r, kit.condensed, 9, 40, 120, 11,
                        "kelo is a calm puzzle set in an evening garden. Find two equal tiles and join them with a "
                        "line of at most two turns.",
                        palette::ink);
  drawParagraph(r, kit.condensed, 9, y + 4, 120, 11,
                "Eleven levels, three board sizes and six sets of pictures to choose from.",
                palette::softInk);
  return r;
}

Raster tipsPage(Kit& kit) {
  Raster r = page(kit, "TIPS", U'\U0001F4A1');
  kit.condensed.setSize(9.5f);
  const std::array<const char*, 4> tips = {
      "Start at the edges: outer tiles join most easily.",
      "Unused hints and shuffles score 10 each.",
      "From level 2 tiles slide: watch the gaps.",
      "Leaving mid-round saves it for next time.",
  };
  int y = 40;
  for (const char* tip : tips) {
    // Each bullet sits 3.5 px above the y its tip is drawn at, beside the tip's first line.
    r.fillShape(circle(12, y - 3.5f, 2.0f), palette::amber);
    // The next tip starts 3 px below wherever this one ended.
    y = drawParagraph(r, kit.condensed, 18, y, 112, 11, tip, palette::ink) + 3;
  }
  return r;
}

Raster creditsPage(Kit& kit) {
  Raster r = page(kit, "CREDITS", U'\U0001F3A8');
  kit.condensed.setSize(9.0f);
  int y = drawParagraph(r, kit.condensed, 9, 40, 122, 10,
                        "Every picture and sound is made by kelo's own generator.", palette::ink);
  y = drawParagraph(r, kit.condensed, 9, y + 4, 122, 10,
                    "Text: DejaVu Sans fonts, a Bitstream Vera derivative, free under the DejaVu fonts licence.",
                    palette::softInk);
  y = drawParagraph(r, kit.condensed, 9, y + 4, 122, 10,
                    "Symbols: Noto Color Emoji, under the SIL Open Font License 1.1.", palette::softInk);
  kit.bold.setSize(10.0f);
  // The closing line goes 8 px below the last paragraph.
  kit.bold.draw(r, 9, y + 8, "Thanks for playing!", palette::ink);
  return r;
}

}  // namespace

void addPagerPictures(PictureSet& set, Kit& kit) {
  // Keyed against night: pixels under half opacity become the key, and the rest are composited
  // over night, the colour at the field's top edge.
  set.addKeyed(701, boardPicture(kit).turnedToCanvas(), palette::night);
  // The previous button's colours go under 703 and its mask under 702; the -1 on the other buttons
  // means no mask is stored for them.
  set.addMasked(703, 702, iconButtonPicture(31, 31, static_cast<int>(Icon::ArrowLeft)));
  set.addMasked(710, -1, iconButtonPicture(31, 31, static_cast<int>(Icon::Back)));
  set.addMasked(711, -1, iconButtonPicture(31, 31, static_cast<int>(Icon::ArrowRight)));
  set.addMasked(706, 709, aboutPage(kit).turnedToCanvas());
  set.addMasked(707, -1, tipsPage(kit).turnedToCanvas());
  set.addMasked(708, -1, creditsPage(kit).turnedToCanvas());
  set.addMasked(704, 705, bottomRibbon(kit, 215, 26, "Turn the pages with \u25C0 and \u25B6").turnedToCanvas());
  set.addMasked(712, 713, topRibbon(kit, 170, 27, "ABOUT", U'\U0001F319').turnedToCanvas());
}
