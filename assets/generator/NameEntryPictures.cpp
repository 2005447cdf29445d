// The name entry's pictures (6xx): the keypad of 30 keys, its pressed key
// field, the large letters typed into the name display, and the display.
#include <string>

#include "Icons.h"
#include "Pictures.h"

namespace {

// The character of key (column c, row r) as the game reads it: column 0
// holds A (row 9) to J (row 0), column 1 K to T, column 2 U to Z, then "_"
// (row 3), "." (row 2), delete (row 1) and OK (row 0).
std::string keyLabel(int c, int r) {
  if (c < 2 || r >= 4) return std::string(1, static_cast<char>('A' + 10 * c + (9 - r)));
  if (r == 3) return "_";
  if (r == 2) return ".";
  return "";
}

// Upright, key (c, r) of the keypad (269 x 94) covers x 219 - 22r .. 240 - 22r,
// y 10 + 22c .. 31 + 22c.
void drawKey(Raster& r, Kit& kit, int c, int row, bool pressed) {
  const float x = 219.0f - 22 * row, y = 10.0f + 22 * c;
  const bool ok = c == 2 && row == 0, del = c == 2 && row == 1;
  const Colour face = ok ? palette::teal : del ? palette::amber : palette::tileFace;
  const float d = pressed ? 1.0f : 0.0f;
  if (!pressed) r.fillShape(roundRect(x + 2, y + 2, 20, 20, 3), withAlpha(palette::deep, 0.45f));
  r.fillShape(roundRect(x + 1 + d, y + 1 + d, 20, 20, 3), pressed ? hex(0x9E3D27) : hex(0xA89878));
  const Colour top = pressed ? shade(palette::coral, 1.1f) : shade(face, 1.12f);
  const Colour bottom = pressed ? palette::coral : shade(face, 0.92f);
  r.fillShape(roundRect(x + 2 + d, y + 2 + d, 18, 18, 2.2f), gradient(0, y + 2, top, 0, y + 20, bottom));
  const Colour ink = ok ? palette::ivory : palette::ink;
  const float cx = x + 11 + d, cy = y + 11 + d;
  if (ok) {
    kit.bold.setSize(10.0f);
    kit.bold.drawCentred(r, static_cast<int>(cx), static_cast<int>(cy + 4), "OK", pressed ? palette::ink : ink);
  } else if (del) {
    drawIcon(r, Icon::ArrowLeft, cx, cy, 12, palette::ink);
  } else {
    kit.bold.setSize(13.0f);
    kit.bold.drawCentred(r, static_cast<int>(cx), static_cast<int>(cy + 5), keyLabel(c, row), palette::ink);
  }
}

Raster keypad(Kit& kit, bool allPressed) {
  Raster r = panelPicture(269, 94, 7);
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 10; ++row) drawKey(r, kit, c, row, allPressed);
  kit.condensed.setSize(9.0f);
  kit.condensed.draw(r, 24, 86, "Type up to 8 letters, then OK.", palette::softInk);
  return r;
}

// The large letters: cell (c, r) 20 x 20, same order as the keys; ink on
// the name display's white field.
Raster largeLetters(Kit& kit) {
  Raster sheet(60, 200);
  for (int c = 0; c < 3; ++c)
    for (int row = 0; row < 10; ++row) {
      const std::string label = keyLabel(c, row);
      if (label.empty()) continue;
      const Raster cell = glyphCell(kit.bold, static_cast<char32_t>(label[0]), 20, 20, 17.0f, 1.0f, palette::ink, nullptr);
      sheet.draw(cell.turnedToCanvas(), 20 * c, 20 * row);
    }
  return sheet;
}

// The name display, upright 204 x 49: letter i is drawn at x 19 + 20i,
// y 11 (20 x 20) on a white field with eight slots.
Raster nameDisplay(Kit& kit) {
  Raster r = panelPicture(204, 49, 7);
  r.fillShape(roundRect(12, 7, 172, 29, 4), shade(palette::steel, 1.3f));
  r.fillShape(roundRect(13, 8, 170, 27, 3.5f), hex(0xFFFFFF));
  for (int i = 0; i < 8; ++i) r.fillShape(rect(21.0f + 20 * i, 32, 16, 1.5f), withAlpha(palette::steel, 0.55f));
  drawSymbol(r, kit, U'\U0000270F', 186, 15, 11);
  return r;
}

}  // namespace

void addNameEntryPictures(PictureSet& set, Kit& kit) {
  set.addMasked(603, 604, keypad(kit, false).turnedToCanvas());
  set.addOpaque(601, keypad(kit, true).cropped(21, 10, 220, 66).turnedToCanvas(), palette::ivory);
  set.addKeyed(602, largeLetters(kit), hex(0xFFFFFF), 0.3f);
  set.addMasked(609, 610, nameDisplay(kit).turnedToCanvas());
  set.addMasked(605, 606, bottomRibbon(kit, 215, 26, "Your score made the table!").turnedToCanvas());
  set.addMasked(607, 608, iconButtonPicture(31, 29, static_cast<int>(Icon::Close)));
  set.addMasked(611, 612, topRibbon(kit, 170, 27, "NEW HIGH SCORE", U'\U0001F3C6').turnedToCanvas());
}
