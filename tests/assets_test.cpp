// The generated kelo.dat against the picture manifest: every picture the
// game loads is there at the size its drawing code expects, masks fit their
// pictures, buttons hold a normal and a pressed face, the digit strips
// divide into their cells, and no visible pixel is the transparent key.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "media/Image.h"
#include "media/VexomZip.h"

namespace {

constexpr uint16_t kKey = 0x001F;

struct Size {
  uint16_t id;
  int width;
  int height;
};

// Every picture with a fixed size (the digit strip 316 is checked apart).
const Size kManifest[] = {
    {1, 30, 188}, {2, 15, 188}, {101, 240, 320},
    // Game.
    {301, 80, 140}, {302, 80, 140}, {303, 80, 140}, {304, 80, 140}, {305, 80, 140}, {306, 80, 140},
    {307, 24, 23}, {308, 24, 23}, {309, 24, 23}, {310, 24, 23}, {311, 24, 23}, {312, 24, 23},
    {313, 62, 31}, {314, 62, 31}, {315, 120, 20}, {317, 62, 31}, {318, 62, 31}, {320, 62, 31},
    {321, 37, 320}, {334, 37, 320}, {322, 39, 142}, {323, 105, 237}, {324, 85, 116}, {325, 85, 116},
    {326, 105, 237}, {327, 105, 237}, {328, 105, 237}, {329, 84, 133}, {330, 105, 237}, {331, 105, 237},
    {333, 62, 31}, {335, 62, 31}, {336, 28, 98}, {337, 64, 87}, {338, 63, 224}, {339, 63, 224},
    {340, 15, 15}, {341, 15, 15}, {342, 12, 12}, {343, 28, 85},
    // Main menu.
    {501, 60, 87}, {502, 60, 87}, {503, 60, 141}, {504, 60, 141}, {505, 60, 99}, {506, 60, 99},
    {507, 60, 118}, {508, 60, 118}, {509, 58, 31}, {510, 58, 31}, {511, 60, 87}, {513, 60, 87},
    {515, 60, 87}, {517, 27, 170}, {518, 27, 170}, {519, 26, 215}, {520, 26, 215},
    // Tabbed pages.
    {201, 60, 85}, {202, 60, 85}, {203, 60, 104}, {204, 60, 104}, {205, 60, 93}, {206, 60, 93},
    {207, 80, 320}, {208, 100, 299}, {209, 100, 299}, {210, 100, 299}, {211, 100, 299}, {212, 62, 31},
    {213, 62, 31}, {214, 100, 55}, {215, 100, 55}, {216, 27, 170}, {217, 27, 170}, {218, 60, 320},
    // Cover page and page browser.
    {401, 22, 22}, {405, 22, 22}, {406, 22, 22}, {409, 22, 22}, {410, 22, 22}, {411, 22, 22},
    {412, 22, 22}, {413, 22, 22}, {402, 26, 215}, {403, 26, 215}, {407, 62, 31}, {408, 62, 31},
    {414, 27, 170}, {415, 27, 170}, {416, 240, 320}, {417, 13, 142},
    {701, 210, 173}, {702, 62, 31}, {703, 62, 31}, {710, 62, 31}, {711, 62, 31}, {704, 26, 215},
    {705, 26, 215}, {706, 173, 139}, {707, 173, 139}, {708, 173, 139}, {709, 173, 139}, {712, 27, 170},
    {713, 27, 170},
    // Name entry.
    {601, 66, 220}, {602, 60, 200}, {603, 94, 269}, {604, 94, 269}, {605, 26, 215}, {606, 26, 215},
    {607, 58, 31}, {608, 58, 31}, {609, 49, 204}, {610, 49, 204}, {611, 27, 170}, {612, 27, 170},
    // High scores.
    {901, 62, 31}, {902, 27, 100}, {903, 26, 215}, {904, 26, 215}, {905, 80, 5}, {906, 169, 279},
    {907, 169, 279}, {908, 62, 31}, {909, 62, 31}, {910, 58, 133}, {911, 58, 133}, {912, 39, 170},
    {913, 39, 170}, {914, 27, 170}, {915, 27, 170}, {916, 62, 31}, {917, 39, 170}, {918, 39, 170}, {919, 39, 170},
};

// Pictures drawn through a mask, with that mask.
const std::pair<uint16_t, uint16_t> kMasked[] = {
    {321, 334}, {323, 330}, {326, 330}, {327, 330}, {328, 330}, {331, 330}, {324, 325}, {313, 335},
    {314, 335}, {317, 335}, {318, 335}, {320, 335}, {333, 335}, {338, 339}, {340, 341}, {501, 502},
    {511, 502}, {513, 502}, {515, 502}, {503, 504}, {505, 506}, {507, 508}, {509, 510}, {517, 518},
    {519, 520}, {201, 202}, {203, 204}, {205, 206}, {208, 211}, {209, 211}, {210, 211}, {212, 213},
    {214, 215}, {216, 217}, {402, 403}, {407, 408}, {414, 415}, {703, 702}, {710, 702}, {711, 702},
    {704, 705}, {706, 709}, {707, 709}, {708, 709}, {712, 713}, {603, 604}, {605, 606}, {607, 608},
    {609, 610}, {611, 612}, {901, 909}, {908, 909}, {916, 909}, {903, 904}, {906, 907}, {910, 911},
    {912, 913}, {914, 915}, {917, 913}, {918, 913}, {919, 913},
};

// Buttons: the picture holds the normal face at x 0 and the pressed face at
// x = face width; the pen only hits a face outside its 9 px dead bands.
struct ButtonFaces {
  uint16_t id;
  uint16_t mask;
  int faceWidth;
};
const ButtonFaces kButtons[] = {
    {313, 335, 31}, {314, 335, 31}, {317, 335, 31}, {318, 335, 31}, {320, 335, 31}, {333, 335, 31},
    {501, 502, 30}, {503, 504, 30}, {505, 506, 30}, {507, 508, 30}, {509, 510, 29}, {511, 502, 30},
    {513, 502, 30}, {515, 502, 30}, {201, 202, 30}, {203, 204, 30}, {205, 206, 30}, {212, 213, 31},
    {407, 408, 31}, {703, 702, 31}, {710, 702, 31}, {711, 702, 31}, {607, 608, 29}, {901, 909, 31},
    {908, 909, 29}, {910, 911, 29}, {916, 909, 31},
};

std::filesystem::path datPath() { return std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat"; }

class AssetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { archive_ = std::make_unique<VexomZip>(datPath()); }
  static void TearDownTestSuite() { archive_.reset(); }
  static Image load(uint16_t id) { return Image(id, archive_.get()); }
  static std::unique_ptr<VexomZip> archive_;
};
std::unique_ptr<VexomZip> AssetsTest::archive_;

TEST_F(AssetsTest, EveryManifestPictureIsThereAtItsSize) {
  ASSERT_TRUE(archive_->isOpen()) << datPath();
  for (const Size& s : kManifest) {
    const Image image = load(s.id);
    ASSERT_FALSE(image.empty()) << "picture " << s.id << " missing";
    EXPECT_EQ(image.width(), s.width) << "picture " << s.id;
    EXPECT_EQ(image.height(), s.height) << "picture " << s.id;
  }
}

TEST_F(AssetsTest, IdsAreUniqueAndNothingElseIsPacked) {
  std::vector<uint32_t> ids;
  for (const DirectoryEntry& e : archive_->directory()) ids.push_back(e.id);
  ASSERT_EQ(ids.size(), std::size(kManifest) + 1);  // and the digit strip
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST_F(AssetsTest, MasksFitTheirPicturesAndHideNoVisibleKey) {
  for (const auto& [pictureId, maskId] : kMasked) {
    const Image picture = load(pictureId), mask = load(maskId);
    ASSERT_FALSE(picture.empty()) << pictureId;
    ASSERT_FALSE(mask.empty()) << maskId;
    ASSERT_EQ(mask.width(), picture.width()) << pictureId << " / " << maskId;
    ASSERT_EQ(mask.height(), picture.height()) << pictureId << " / " << maskId;
    int shown = 0, keyShown = 0;
    for (int y = 0; y < mask.height(); ++y)
      for (int x = 0; x < mask.width(); ++x) {
        const int opacity = mask.at(x, y) & 31;
        if (opacity != 0) ++shown;
        // Pure blue would vanish wherever the picture is drawn with the key.
        if (opacity != 0 && picture.at(x, y) == kKey) ++keyShown;
      }
    EXPECT_GT(shown, 0) << "mask " << maskId << " shows nothing";
    EXPECT_EQ(keyShown, 0) << "picture " << pictureId << " shows the key colour";
  }
}

TEST_F(AssetsTest, ButtonsHoldADistinctPressedFaceOverTheirLiveArea) {
  for (const ButtonFaces& b : kButtons) {
    const Image picture = load(b.id), mask = load(b.mask);
    // The close button of the scores is narrower than the mask it shares.
    ASSERT_GE(picture.width(), 2 * b.faceWidth) << b.id;
    int differing = 0, liveOpaque = 0, live = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < b.faceWidth; ++x) {
        if (picture.at(x, y) != picture.at(x + b.faceWidth, y)) ++differing;
        // The part the pen can hit: all but 9 px at the right and the top.
        if (x < b.faceWidth - 9 && y >= 9) {
          ++live;
          if ((mask.at(x, y) & 31) >= 16 && (mask.at(x + b.faceWidth, y) & 31) >= 16) ++liveOpaque;
        }
      }
    // A pressed face that looks like the normal one tells the player nothing.
    EXPECT_GT(differing, picture.height() * b.faceWidth / 4) << "button " << b.id;
    // The control is where the pen acts on it.
    EXPECT_GT(liveOpaque * 10, live * 7) << "button " << b.id << " live area mostly transparent";
  }
}

TEST_F(AssetsTest, DigitStripsDivideIntoTenDistinctCells) {
  struct Strip {
    uint16_t id;
    int cells;
  };
  for (const Strip s : {Strip{316, 10}, Strip{905, 10}}) {
    const Image strip = load(s.id);
    ASSERT_FALSE(strip.empty()) << s.id;
    ASSERT_EQ(strip.width() % s.cells, 0) << s.id;
    const int cw = strip.width() / s.cells;
    std::vector<std::vector<uint16_t>> cells(s.cells);
    for (int c = 0; c < s.cells; ++c) {
      int ink = 0, touching = 0;
      for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < cw; ++x) {
          const uint16_t p = strip.at(c * cw + x, y);
          cells[c].push_back(p);
          if (p != kKey) ++ink;
          // Digits must not run into the neighbouring cell's edge.
          // Numbers stack along the canvas rows: each cell keeps its last
          // row clear, so neighbouring digits never run together.
          if (y == strip.height() - 1 && p != kKey) ++touching;
        }
      EXPECT_GT(ink, 0) << "strip " << s.id << " digit " << c << " is blank";
      EXPECT_EQ(touching, 0) << "strip " << s.id << " digit " << c << " runs into the next digit";
    }
    for (int a = 0; a < s.cells; ++a)
      for (int b = a + 1; b < s.cells; ++b) EXPECT_NE(cells[a], cells[b]) << "strip " << s.id << " digits " << a << ", " << b;
  }
  // The game's digits are read from the side bar, the buttons and the panels:
  // large enough to read, small enough to fit the 31 px buttons' column.
  const Image game = load(316);
  EXPECT_GE(game.height(), 7);
  EXPECT_LE(game.width() / 10, 14);
}

TEST_F(AssetsTest, LetterCellsHoldEveryTypedCharacter) {
  // Name entry's large letters (20 x 20) and the table's small ones (9 x 10)
  // share one cell order: three columns, A at the bottom of the first.
  struct Font {
    uint16_t id;
    int cw, ch;
  };
  for (const Font f : {Font{602, 20, 20}, Font{902, 9, 10}}) {
    const Image font = load(f.id);
    ASSERT_FALSE(font.empty()) << f.id;
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 10; ++r) {
        const bool used = c < 2 || r >= 2;  // column 2, rows 1 and 0: delete and OK, never typed
        int ink = 0;
        for (int y = 0; y < f.ch; ++y)
          for (int x = 0; x < f.cw; ++x)
            if (font.at(c * f.cw + x, r * f.ch + y) != kKey) ++ink;
        if (used) {
          EXPECT_GT(ink, 2) << "font " << f.id << " cell (" << c << ", " << r << ") is blank";
        }
      }
  }
}

// The game draws pressed or highlighted parts as pictures of their own over
// a panel at rest, at fixed canvas positions. Each must fit its panel there:
// the same pixels along its outer edge (no seam) and a clearly different
// inside (it shows the press).
TEST_F(AssetsTest, PressedOverlaysFitTheirPanels) {
  struct Overlay {
    uint16_t overlay, panel;
    int x, y;  // the overlay's place on the panel at rest
  };
  const Overlay overlays[] = {
      {336, 331, 65, 73},  // level-done inner button, at (panel x + 65, 111)
      {343, 326, 67, 79},  // finish inner button, at (128, 117)
      {601, 603, 10, 28},  // the key field pressed, at (116, 51)
      {337, 324, 10, 16},  // the six tile-set cells lit, at (128, 99)
  };
  for (const Overlay& o : overlays) {
    const Image overlay = load(o.overlay), panel = load(o.panel);
    ASSERT_LE(o.x + overlay.width(), panel.width()) << o.overlay;
    ASSERT_LE(o.y + overlay.height(), panel.height()) << o.overlay;
    int seam = 0, edge = 0, differing = 0;
    for (int y = 0; y < overlay.height(); ++y)
      for (int x = 0; x < overlay.width(); ++x) {
        const bool same = overlay.at(x, y) == panel.at(o.x + x, o.y + y);
        if (!same) ++differing;
        // Upright, the overlay's top row and left column: no button reaches them.
        if (x == 0 || y == overlay.height() - 1) {
          ++edge;
          if (!same) ++seam;
        }
      }
    EXPECT_EQ(seam, 0) << "overlay " << o.overlay << " leaves a seam on panel " << o.panel << " (" << seam << " of "
                       << edge << " edge pixels)";
    EXPECT_GT(differing * 5, overlay.width() * overlay.height()) << "overlay " << o.overlay << " shows no press";
  }
  // The in-game menu's highlighted choices (keyed) lie on the panel's body.
  const Image lit = load(329), mask = load(330);
  for (int y = 0; y < lit.height(); ++y)
    for (int x = 0; x < lit.width(); ++x)
      if (lit.at(x, y) != kKey) {
        ASSERT_EQ(mask.at(9 + x, 51 + y) & 31, 31) << "highlight pixel (" << x << ", " << y << ") off the panel";
      }
}

}  // namespace
