// TileSetPanel: see TileSetPanel.h.
#include "game/TileSetPanel.h"

#include "app/Globals.h"
#include "game/GameScreen.h"
#include "game/PenArea.h"
#include "media/Canvas.h"

namespace {
constexpr int32_t kPicture = 324;
constexpr int32_t kMask = 325;
constexpr int32_t kCells = 337;
// The cells, 32 x 29, two columns and three rows from (128, 99).
constexpr int kCellsLeft = 128;
constexpr int kCellsTop = 99;
constexpr int kCellWidth = 32;
constexpr int kCellHeight = 29;
}  // namespace

TileSetPanel::TileSetPanel(int32_t firstFrame, int32_t lastFrame)
    : Button(toFixed(240), toFixed(83), toFixed(240), toFixed(83), toFixed(118), toFixed(83), toFixed(85),
             toFixed(116), firstFrame, lastFrame, kPicture, kMask, nullptr, nullptr),
      cells_(kCells, gArchive) {}

TileSetPanel::~TileSetPanel() = default;

void TileSetPanel::draw(Canvas& canvas) {
  SlideImage::draw(canvas);
  if (choice_ < 0) return;
  const int column = choice_ % 2;
  const int row = choice_ / 2;
  canvas.blit(toFixed(kCellsLeft + kCellWidth * column), toFixed(kCellsTop + kCellHeight * row), toFixed(kCellWidth),
              toFixed(kCellHeight), &cells_, toFixed(kCellWidth * column), toFixed(kCellHeight * row), kNoKey);
}

void TileSetPanel::focusTargets(std::vector<FocusTarget>& out) const {
  const int inUse = gTileSet >= 0 && gTileSet < 6 ? gTileSet : 0;
  for (int i = 0; i < 6; ++i) {
    const int cell = (inUse + i) % 6;
    const int left = kCellsLeft + kCellWidth * (cell % 2);
    const int top = kCellsTop + kCellHeight * (cell / 2);
    out.push_back(panelPlace(this, cell, left, left + kCellWidth - 1, top, top + kCellHeight - 1));
  }
}

void TileSetPanel::onPress(Screen*) {
  // The cells are fixed places on the screen: a chooser on its way in or
  // out does not lie under them.
  if (state_ != Shown) return;
  if (!penInArea(kCellsLeft, kCellsLeft + 2 * kCellWidth - 1, kCellsTop, kCellsTop + 3 * kCellHeight - 1)) return;
  choice_ = ((penPixelY() - kCellsTop) / kCellHeight) * 2 + (penPixelX() - kCellsLeft) / kCellWidth;
}

void TileSetPanel::onClick(Screen* screen) {
  if (state_ != Shown || !penInArea(118, 202, 83, 198)) return;
  auto* game = dynamic_cast<GameScreen*>(screen);
  if (choice_ >= 0) {
    gTileSet = choice_;
    if (game) game->applyTileSet();
  }
  choice_ = -1;
  // Gone first, so that the board sees nothing left over it.
  leave();
  if (game) game->showBoard();
}
