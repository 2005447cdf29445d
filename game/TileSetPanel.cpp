// TileSetPanel: see TileSetPanel.h.
#include "game/TileSetPanel.h"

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

// Button gets no click action or press predicate; the panel's own onPress and onClick do that work
// and call applied_ and closed_ themselves.
TileSetPanel::TileSetPanel(GameContext& context, int32_t firstFrame, int32_t lastFrame, ClickAction applied, ClickAction closed)
    : Button(context.media(), toFixed(240), toFixed(83), toFixed(240), toFixed(83), toFixed(118), toFixed(83), toFixed(85),
             toFixed(116), firstFrame, lastFrame, kPicture, kMask, nullptr, nullptr),
      context_(context),
      cells_(kCells, context.media()),
      applied_(applied),
      closed_(closed) {}

TileSetPanel::~TileSetPanel() = default;

void TileSetPanel::draw(Canvas& canvas) {
  // This calls SlideImage::draw directly and passes over Button::draw.
  SlideImage::draw(canvas);
  if (choice_ < 0) return;
  // For example, choice_ 3 gives column 1 and row 1, so the cells picture's piece at (32, 29) is
  // copied to (160, 128).
  const int column = choice_ % 2;
  const int row = choice_ / 2;
  canvas.blit(toFixed(kCellsLeft + kCellWidth * column), toFixed(kCellsTop + kCellHeight * row), toFixed(kCellWidth),
              toFixed(kCellHeight), &cells_, toFixed(kCellWidth * column), toFixed(kCellHeight * row), kNoKey);
}

void TileSetPanel::focusTargets(std::vector<FocusTarget>& out) const {
  const int tileSet = context_.settings().tileSet;
  // A stored set outside 0..5 falls back to 0, but only for the ordering below.
  const int inUse = tileSet >= 0 && tileSet < 6 ? tileSet : 0;
  for (int i = 0; i < 6; ++i) {
    // The order starts at the set in use and wraps round: with set 4 in use it is cells 4, 5, 0,
    // 1, 2, 3.
    const int cell = (inUse + i) % 6;
    const int left = kCellsLeft + kCellWidth * (cell % 2);
    const int top = kCellsTop + kCellHeight * (cell / 2);
    out.push_back(panelPlace(this, cell, left, left + kCellWidth - 1, top, top + kCellHeight - 1));
  }
}

void TileSetPanel::onPress(Screen*, Fixed penX, Fixed penY) {
  // The cells are fixed places on the screen: a chooser on its way in or
  // out does not lie under them.
  if (state_ != Shown) return;
  // Rejecting presses outside the grid keeps the index computed below within 0..5.
  if (!penInArea(penX, penY, kCellsLeft, kCellsLeft + 2 * kCellWidth - 1, kCellsTop, kCellsTop + 3 * kCellHeight - 1))
    return;
  // For example, a pen at (170, 140) gives row (140 - 99) / 29 = 1 and column (170 - 128) / 32 =
  // 1, so cell 3.
  choice_ = ((fixedToInt(penY) - kCellsTop) / kCellHeight) * 2 + (fixedToInt(penX) - kCellsLeft) / kCellWidth;
}

void TileSetPanel::onClick(Screen* screen, Fixed penX, Fixed penY) {
  if (state_ != Shown || !penInArea(penX, penY, 118, 202, 83, 198)) return;
  if (choice_ >= 0) {
    // tileSet is written before applied_ runs, so the action already sees the new set.
    context_.settings().tileSet = choice_;
    if (applied_) applied_(screen);
  }
  // Every release on the shown panel resets the pick, whether or not one was applied, so the next
  // opening starts with no cell highlighted.
  choice_ = -1;
  // Gone first, so that the board sees nothing left over it.
  leave();
  if (closed_) closed_(screen);
}
