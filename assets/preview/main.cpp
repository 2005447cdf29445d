// kelo-preview: composes each screen at rest from a kelo.dat with the
// game's own canvas, the way the screens draw their pictures, and writes
// them upright as the player sees them: a review sheet for the artwork.
//
//   kelo-preview KELO_DAT OUT_DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Png.h"
#include "media/Canvas.h"
#include "media/Image.h"
#include "media/NumberImage.h"
#include "media/VexomZip.h"

namespace {

// Every helper below reads pictures through this pointer, so main must point it at the opened
// archive before it draws anything.
const VexomZip* gData = nullptr;

// One drawing: picture (and mask) at (x, y), the source rectangle's size
// and x offset (a button's pressed face), as the screens do it.
struct Draw {
  // The picture's id in the data file, passed to Image together with gData.
  int picture;
  // A mask id of zero or more selects blitMasked; -1 selects a plain blit with a colour key.
  int mask;  // -1: keyed copy
  int x, y, w, h;
  // The source offsets choose one face of a picture strip. For example, srcX 31 on a 31-wide
  // button takes its second, pressed face.
  int srcX = 0;
  int srcY = 0;
  // Only a keyed copy reads this: true passes kNoKey, false passes kBlueKey.
  bool noKey = false;
};

// Builds the Image objects again on every call, so each drawing reads its pictures from the data
// file with nothing cached between calls.
void draw(Canvas& canvas, const Draw& d) {
  const Image picture(static_cast<uint32_t>(d.picture), gData);
  if (d.mask >= 0) {
    const Image mask(static_cast<uint32_t>(d.mask), gData);
    canvas.blitMasked(toFixed(d.x), toFixed(d.y), toFixed(d.w), toFixed(d.h), &picture, &mask, toFixed(d.srcX),
                      toFixed(d.srcY));
  } else {
    canvas.blit(toFixed(d.x), toFixed(d.y), toFixed(d.w), toFixed(d.h), &picture, toFixed(d.srcX), toFixed(d.srcY),
                d.noKey ? kNoKey : kBlueKey);
  }
}

// Every number uses the same digit picture, 316. It is drawn with the blue key and the same final
// argument of 1.
void number(Canvas& canvas, int value, int x, int y) {
  NumberImage n(316, gData, 1);
  n.setValue(value);
  canvas.drawNumber(toFixed(x), toFixed(y), &n, kBlueKey, 1);
}

// Turns the 240-wide, 320-tall canvas into a 320-wide, 240-tall image. Canvas column x becomes
// output row x, and canvas row y becomes output column 319 - y, so canvas (0, 0) lands at (319, 0)
// and canvas (0, 319) lands at (0, 0).
bool save(const Canvas& canvas, const std::filesystem::path& file) {
  // Upright: canvas (x, y) is seen at (319 - y, x).
  std::vector<uint16_t> up(240 * 320);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) up[static_cast<size_t>(x) * 320 + (319 - y)] = canvas.at(x, y);
  return writePng565(file, up.data(), 320, 240);
}

// Each screen except the logo begins with this unkeyed full-canvas picture, drawn over whatever
// the previous screen left on the reused canvas.
void background(Canvas& c) { draw(c, {101, -1, 0, 0, 240, 320, 0, 0, true}); }

// The board at difficulty 2: 8 x 14 inner cells, some cleared.
void board(Canvas& c, int set, bool withPath) {
  // The set picks consecutive ids: tiles 301 to 306 and shadows 307 to 312 for sets 0 to 5.
  const Image tiles(static_cast<uint32_t>(301 + set), gData);
  const Image shadow(static_cast<uint32_t>(307 + set), gData);
  const int ox = 20, oy = 0;
  // Any cell outside columns 1 to 8 and rows 1 to 14 is the empty ring. Cell (4, 1) has i = 3,
  // which matches i % 11 == 3, so it is shown cleared. Cell (3, 2) has i = 10, which gives kind
  // (50 + 1) % 28 = 23, the face at sheet column 3, row 5.
  auto kindAt = [](int col, int row) {
    if (col < 1 || col > 8 || row < 1 || row > 14) return -1;
    const int i = (row - 1) * 8 + (col - 1);
    if (i % 11 == 3 || i % 17 == 5) return -1;
    return (i * 5 + i / 7) % 28;
  };
  // Rows are walked from the bottom up, so a tile drawn later lies over the 24 by 23 shadow of the
  // tile in the row below, which starts 3 pixels higher.
  for (int col = 0; col < 10; ++col)
    for (int row = 15; row >= 0; --row) {
      const int k = kindAt(col, row);
      if (k < 0) continue;
      const int x = ox + col * 20, y = oy + row * 20;
      c.blitAlpha(toFixed(x), toFixed(y - 3), toFixed(24), toFixed(23), &shadow, 0, 0, 32, kBlueKey);
      // Kinds fill a 4-wide grid of 20-pixel faces: column k % 4, row k / 4.
      c.blitAlpha(toFixed(x), toFixed(y), toFixed(20), toFixed(20), &tiles, toFixed((k % 4) * 20),
                  toFixed((k / 4) * 20), 32, kBlueKey);
    }
  if (withPath) {
    const Image path(315, gData);
    // An L path from (1, 0) east to (3, 0), then south to (3, 1): pieces in the ring.
    struct P {
      int col, row, piece;
    };
    // Each piece index picks a 20-pixel frame along the strip of picture 315. Only the three ring
    // cells of row 0 are drawn here.
    for (const P p : {P{1, 0, 4}, P{2, 0, 0}, P{3, 0, 2}})
      c.blit(toFixed(ox + p.col * 20), toFixed(oy + p.row * 20), toFixed(20), toFixed(20), &path,
             toFixed(p.piece * 20), 0, kBlueKey);
    // These tint two cells with fillRect: cell (2, 1) in blue and cell (5, 3) in red.
    c.fillRect(toFixed(ox + 40), toFixed(oy + 20), toFixed(20), toFixed(20), 0x0000ff, 16);
    c.fillRect(toFixed(ox + 100), toFixed(oy + 60), toFixed(20), toFixed(20), 0xff0000, 15);
  }
}

void gameChrome(Canvas& c, bool pressedHint) {
  draw(c, {321, 334, 0, 0, 37, 320});
  // Two counters sit on the left strip, at y 31 and y 268.
  number(c, 12345, 4, 31);
  number(c, 7, 4, 268);
  const Image bar(322, gData);
  // Shows a 100-pixel-tall slice of picture 322, taken from source row 42 (142 - 100), and ends it
  // at y 248.
  c.blit(toFixed(5), toFixed(248 - 100), toFixed(13), toFixed(100), &bar, 0, toFixed(142 - 100), kBlueKey);
  // Every button is 31 by 31 at x 212. Only picture 314 switches to its pressed face, at srcX 31,
  // when pressedHint is true.
  for (const Draw& d : {Draw{320, 335, 212, 137, 31, 31}, Draw{317, 335, 212, 114, 31, 31},
                        Draw{333, 335, 212, 91, 31, 31}, Draw{318, 335, 212, 5, 31, 31},
                        Draw{314, 335, 212, 222, 31, 31, pressedHint ? 31 : 0},
                        Draw{313, 335, 212, 279, 31, 31}})
    draw(c, d);
  number(c, 4, 212, 216);
  number(c, 12, 212, 274);
}

}  // namespace

int main(int argc, char** argv) {
  // KELO_VERSION comes from outside this file, as a build definition.
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("kelo-preview %s\n", KELO_VERSION);
    return 0;
  }
  // A wrong argument count exits with 2, and an archive that fails to open exits with 1.
  if (argc != 3) {
    std::fprintf(stderr, "usage: kelo-preview KELO_DAT OUT_DIR\n");
    return 2;
  }
  VexomZip data(argv[1]);
  if (!data.isOpen()) return 1;
  gData = &data;
  const std::filesystem::path out = argv[2];
  std::filesystem::create_directories(out);
  // A single canvas serves every screen. Each save reads it as it stands at that moment.
  Canvas c(toFixed(240), toFixed(320));

  // Logo.
  c.clear(0xffffff);
  // The two halves sit side by side: 30 wide at x 90, then 15 wide at x 120.
  draw(c, {1, -1, 90, 66, 30, 188});
  draw(c, {2, -1, 120, 66, 15, 188});
  save(c, out / "0-logo.png");

  // Game in play.
  background(c);
  gameChrome(c, true);
  // Only set 0 is shown with the path and the pressed hint button. Sets 1 to 5 follow without
  // them.
  board(c, 0, true);
  save(c, out / "1-game.png");
  for (int s = 1; s < 6; ++s) {
    background(c);
    gameChrome(c, false);
    board(c, s, false);
    save(c, out / ("1-game-set" + std::to_string(s) + ".png"));
  }

  // Panels.
  struct Panel {
    const char* name;
    int picture;
  };
  for (const Panel p : {Panel{"pause", 323}, Panel{"gameover", 327}, Panel{"finish", 326}, Panel{"leveldone", 331},
                        Panel{"menu", 328}}) {
    background(c);
    gameChrome(c, false);
    // Every panel shares mask 330 and the same place.
    draw(c, {p.picture, 330, 61, 38, 105, 237});
    // Picture 331 gets a total and picture 336. Picture 326 gets 343, and picture 328 gets 329
    // with its face at srcX 28.
    if (p.picture == 331) {
      NumberImage total(316, gData, 1);
      total.setValue(2468);
      c.drawNumber(toFixed(61 + 28), toFixed(160), &total, kBlueKey, 1);
      draw(c, {336, -1, 61 + 65, 111, 28, 98, 0, 0, true});
    }
    if (p.picture == 326) draw(c, {343, -1, 128, 117, 28, 85, 0, 0, true});
    if (p.picture == 328) draw(c, {329, -1, 70 + 28, 89, 28, 133, 28});
    save(c, out / (std::string("2-panel-") + p.name + ".png"));
  }
  // Tile-set chooser, with the cell of set 3 highlighted.
  background(c);
  gameChrome(c, false);
  draw(c, {324, 325, 118, 83, 85, 116});
  // The source offset (32, 29) and the destination offset from (128, 99) are equal, so one 32 by
  // 29 cell of picture 337 covers the matching cell of the chooser.
  draw(c, {337, -1, 128 + 32, 99 + 29, 32, 29, 32, 29, true});
  save(c, out / "2-panel-tileset.png");
  // Settings: volume at half, sound on, music off.
  background(c);
  gameChrome(c, false);
  draw(c, {338, 339, 143, 37, 63, 224});
  {
    const Image knob(340, gData), knobMask(341, gData), tick(342, gData);
    // The knob's y is computed in fixed units: toFixed(167) less 114 steps of 32768.
    c.blitMasked(toFixed(143 + 10), toFixed(167) - 32768 * 114, toFixed(15), toFixed(15), &knob, &knobMask, 0, 0);
    c.blit(toFixed(143 + 34), toFixed(161), toFixed(12), toFixed(12), &tick, 0, 0, kBlueKey);
  }
  save(c, out / "2-panel-settings.png");

  // Main menu with the difficulty choice open, "normal" pressed.
  background(c);
  // Here the 30 at the end of picture 513's entry is a source x offset, so that button shows its
  // second face.
  for (const Draw& d : {Draw{501, 502, 60, 14, 30, 87}, Draw{505, 506, 100, 14, 30, 99},
                        Draw{507, 508, 140, 14, 30, 118}, Draw{503, 504, 180, 14, 30, 141},
                        Draw{509, 510, 208, 12, 29, 31}, Draw{517, 518, 0, 151, 27, 170},
                        Draw{519, 520, 214, 105, 26, 215}, Draw{511, 502, 60, 120, 30, 87},
                        Draw{513, 502, 92, 129, 30, 87, 30}, Draw{515, 502, 122, 145, 30, 87}})
    draw(c, d);
  save(c, out / "3-menu.png");

  // Tabbed pages.
  for (int page = 0; page < 3; ++page) {
    background(c);
    // Page 0 uses picture 210, page 1 uses 208, and page 2 uses 209. Only the current page's tab
    // takes source x 30.
    const int pageId = page == 0 ? 210 : page == 1 ? 208 : 209;
    for (const Draw& d : {Draw{218, -1, 0, 1, 60, 320}, Draw{207, -1, 160, 0, 80, 320}, Draw{214, 215, 60, 0, 100, 55},
                          Draw{212, 213, 207, 13, 31, 31}, Draw{201, 202, 175, 226, 30, 85, page == 0 ? 30 : 0},
                          Draw{203, 204, 175, 121, 30, 104, page == 1 ? 30 : 0},
                          Draw{205, 206, 175, 27, 30, 93, page == 2 ? 30 : 0}, Draw{216, 217, 0, 150, 27, 170},
                          Draw{pageId, 211, 60, 22, 100, 299}})
      draw(c, d);
    save(c, out / ("4-tabs-" + std::to_string(page) + ".png"));
  }

  // Cover page.
  background(c);
  for (const Draw& d :
       {Draw{416, -1, 0, 0, 240, 320}, Draw{414, 415, 0, 151, 27, 170}, Draw{402, 403, 214, 105, 26, 215},
        Draw{417, -1, 55, 89, 13, 142}, Draw{413, -1, 75, 196, 22, 22}, Draw{409, -1, 75, 103, 22, 22},
        Draw{411, -1, 104, 208, 22, 22}, Draw{405, -1, 104, 91, 22, 22}, Draw{401, -1, 134, 196, 22, 22},
        Draw{406, -1, 135, 103, 22, 22}, Draw{412, -1, 164, 172, 22, 22}, Draw{410, -1, 164, 128, 22, 22},
        Draw{407, 408, 208, 12, 31, 31}})
    draw(c, d);
  save(c, out / "5-cover.png");

  // Page browser.
  for (int page = 0; page < 3; ++page) {
    background(c);
    // Each page brings its own picture, 706 + page, and button 703 shows its pressed face only on
    // page 1.
    for (const Draw& d : {Draw{706 + page, 709, 39, 3, 173, 139}, Draw{701, -1, 0, 148, 210, 173},
                          Draw{710, 702, 207, 9, 31, 31}, Draw{704, 705, 214, 105, 26, 215},
                          Draw{712, 713, 0, 151, 27, 170}, Draw{703, 702, 207, 103, 31, 31, page == 1 ? 31 : 0},
                          Draw{711, 702, 207, 53, 31, 31}})
      draw(c, d);
    save(c, out / ("6-pager-" + std::to_string(page) + ".png"));
  }

  // Name entry: "KELO" typed, the key "E" held down.
  background(c);
  for (const Draw& d : {Draw{611, 612, 0, 151, 27, 170}, Draw{605, 606, 214, 105, 26, 215},
                        Draw{607, 608, 208, 12, 29, 31}, Draw{609, 610, 44, 56, 49, 204},
                        Draw{603, 604, 106, 23, 94, 269}})
    draw(c, d);
  {
    const Image letters(602, gData), keys(601, gData);
    // Each entry is {index / 10, 9 - index % 10} for a letter's alphabet index. K is 10, giving
    // {1, 9}, and E is 4, giving {0, 5}.
    const int typed[][2] = {{1, 9 - 0}, {0, 9 - 4}, {1, 9 - 1}, {1, 9 - 4}};  // K E L O
    for (int i = 0; i < 4; ++i)
      c.blit(toFixed(44 + 11), toFixed(221 - 20 * i), toFixed(20), toFixed(20), &letters, toFixed(20 * typed[i][0]),
             toFixed(20 * typed[i][1]), kBlueKey);
    // Row 5 of the key sheet is copied unkeyed, 22 pixels per row.
    c.blit(toFixed(116), toFixed(51 + 22 * 5), toFixed(22), toFixed(22), &keys, 0, toFixed(22 * 5), kNoKey);
  }
  save(c, out / "7-name.png");

  // High scores with a few rows.
  background(c);
  for (const Draw& d : {Draw{906, 907, 36, 21, 169, 279}, Draw{914, 915, 0, 151, 27, 170},
                        Draw{903, 904, 214, 105, 26, 215}, Draw{916, 909, 132, 12, 31, 31},
                        Draw{901, 909, 173, 12, 31, 31, 31}, Draw{910, 911, 207, 63, 29, 133},
                        Draw{908, 909, 208, 12, 29, 31}})
    draw(c, d);
  {
    const Image digits(905, gData), letters(902, gData);
    const char* names[] = {"KELO", "ANNA_B.", "MOONLIT", "ZED", "QUINN", "XAVIER", "JO", "PIXEL", "WREN", "YUKI"};
    const unsigned scores[] = {98765, 54321, 40960, 33333, 21870, 12000, 9050, 720, 64, 3};
    for (int r = 0; r < 10; ++r) {
      // Rows are 11 pixels apart, from x 66 for the first to x 165 for the tenth.
      const int x = (r + 6) * 11;
      const int n = r + 1;
      int y = 227;
      for (int d : {n / 10, n % 10}) {
        // The tens digit is skipped only for ranks below 10. Rank 3 shows a single 3 at y 227,
        // while rank 10 shows 1 at y 227 and 0 at y 222.
        if (d == 0 && n < 10 && y == 227) continue;
        c.blit(toFixed(x), toFixed(y), toFixed(8), toFixed(5), &digits, toFixed(8 * d), 0, kBlueKey);
        y -= 5;
      }
      y = 195;
      for (const char* p = names[r]; *p; ++p) {
        int col = -1, row = -1;
        // Letters use the same mapping as the name entry, in 9 by 10 cells. Characters other than
        // A to Z, '_' and '.' leave col and row at -1.
        if (*p >= 'A' && *p <= 'Z') col = (*p - 'A') / 10, row = 9 - (*p - 'A') % 10;
        if (*p == '_') col = 2, row = 3;
        if (*p == '.') col = 2, row = 2;
        c.blit(toFixed(x), toFixed(y), toFixed(9), toFixed(10), &letters, toFixed(9 * col), toFixed(10 * row), kBlueKey);
        y -= 10;
      }
      y = 91;
      // The ones digit is drawn first at y 91, and later digits step 5 pixels up the screen. For
      // 720 that puts 0 at y 91, 2 at y 96 and 7 at y 101; a score of 0 draws nothing.
      for (unsigned s = scores[r]; s; s /= 10) {
        c.blit(toFixed(x), toFixed(y), toFixed(8), toFixed(5), &digits, toFixed(8 * (s % 10)), 0, kBlueKey);
        y += 5;
      }
    }
    // This is drawn after the rows, so it covers any of them it overlaps.
    draw(c, {912, 913, 136, 71, 39, 170});
  }
  save(c, out / "8-scores.png");
  return 0;
}
