// Board: the element over the round's board — taps, bursts, drawing. See
// Board.h.
#include "game/Board.h"

#include <algorithm>

#include "media/Canvas.h"
#include "game/RoundRecording.h"
#include "rules/Round.h"

Board::Board(GameContext& context, int32_t firstFrame, int32_t lastFrame, Round& round, RoundRecording& recording)
    : FadeImage(context.media(), firstFrame, lastFrame, 0, 0, 0, 0, -1),
      firstBlast(context.media().platform),
      secondBlast(context.media().platform),
      pathPicture(kPathPictureId, context.media()),
      tilePicture(kTilePictureId, context.media()),
      shadowPicture(kShadowPictureId, context.media()),
      context_(context),
      round_(round),
      recording_(recording),
      dealsSeen_(round.board.deals) {
  applyTileSet();
}

Board::Board(GameContext& context, int32_t firstFrame, int32_t lastFrame, Round& round)
    : Board(context, firstFrame, lastFrame, round, std::make_unique<RoundRecording>(round)) {}

Board::Board(GameContext& context, int32_t firstFrame, int32_t lastFrame, Round& round,
             std::unique_ptr<RoundRecording> own)
    : Board(context, firstFrame, lastFrame, round, *own) {
  ownRecording_ = std::move(own);
}

Board::~Board() = default;

void Board::followDeals() {
  if (dealsSeen_ == round_.board.deals) return;
  dealsSeen_ = round_.board.deals;
  hintFlashOn = false;
  hintFlashCounter = kHintFlashUpdates;
}

void Board::applyTileSet() {
  const int tileSet = context_.settings().tileSet;
  if (tileSet < 0 || tileSet >= kTileSetCount) return;
  tilePicture.reload(static_cast<uint32_t>(kTilePictureId + tileSet), context_.media().archive);
  shadowPicture.reload(static_cast<uint32_t>(kShadowPictureId + tileSet), context_.media().archive);
}

bool Board::containsPen(Fixed x, Fixed y) const {
  const BoardModel& board = round_.board;
  const int64_t cell = toFixed(kCellPixels);
  const int64_t right = static_cast<int64_t>(board.originX) + static_cast<int64_t>(board.columns) * cell;
  const int64_t bottom = static_cast<int64_t>(board.originY) + static_cast<int64_t>(board.rows) * cell;
  return x >= board.originX && x < right && y >= board.originY && y < bottom;
}

void Board::start() {
  FadeImage::start();
  recording_.act(RoundAction::Kind::LetGo);
}

void Board::withdraw() {
  if (state_ != Entering) {
    leave();
    return;
  }
  // The leaving fade at frame first + last - f has the opacity the
  // entering fade had at frame f.
  const int32_t reached = frame_;
  becomeLeaving();
  frame_ = std::max(0, firstFrame_ + lastFrame_ - reached);
}

void Board::onPenDown(Fixed x, Fixed y) {
  if (state_ != Shown) return;
  // Truncating toward zero, as the hit test before it has made sure the
  // pen is not above or left of the grid.
  const int column = (x - round_.board.originX) / toFixed(kCellPixels);
  const int row = (y - round_.board.originY) / toFixed(kCellPixels);
  recording_.act(RoundAction::Kind::Tap, column, row);
}

void Board::stepShown() {
  followDeals();
  if (round_.hintShown) {
    --hintFlashCounter;
    if (hintFlashCounter < 0) {
      hintFlashCounter += kHintFlashUpdates;
      hintFlashOn = !hintFlashOn;
    }
  }
  firstBlast.update();
  secondBlast.update();
  if (!recording_.act(RoundAction::Kind::StepBoard)) return;
  const BoardModel& board = round_.board;
  const Fixed step = toFixed(kCellPixels);
  const CellPos& a = round_.lastPairA;
  const CellPos& b = round_.lastPairB;
  // Each burst looks a little different, and the same at the same moment
  // of the same round: a round shown again shows the same sparks.
  const auto burstSeed = [&](const CellPos& cell) {
    return static_cast<uint32_t>(round_.frame * 2654435761u) + static_cast<uint32_t>(cell.column * 16 + cell.row);
  };
  firstBlast.start(board.originX + a.column * step, board.originY + a.row * step, 8, burstSeed(a));
  secondBlast.start(board.originX + b.column * step, board.originY + b.row * step, 8, burstSeed(b));
  context_.playSound(3);
}

bool Board::atRest() const {
  return FadeImage::atRest() && !round_.hintShown && round_.pathTimer == 0 && firstBlast.life() == 0 &&
         secondBlast.life() == 0 && round_.selection.size() < 2;
}

void Board::draw(Canvas& canvas) {
  followDeals();
  const BoardModel& board = round_.board;
  const Fixed originX = board.originX;
  const Fixed originY = board.originY;
  const Fixed step = toFixed(kCellPixels);
  const int lastColumn = std::min<int>(board.columns, BoardModel::kGridColumns);
  const int lastRow = std::min<int>(board.rows, BoardModel::kGridRows);
  // West to east, and south to north within a column: tiles drawn later
  // cover the shadows of their south and west neighbours, so a shadow shows
  // only along open north and east edges.
  for (int c = 0; c < lastColumn; ++c) {
    for (int r = lastRow - 1; r >= 0; --r) {
      const int32_t kind = board.at(c, r);
      if (kind < 0) continue;
      const Fixed x = originX + c * step;
      const Fixed y = originY + r * step;
      canvas.blitAlpha(x, y - toFixed(3), toFixed(24), toFixed(23), &shadowPicture, 0, 0, alpha_, kBlueKey);
      canvas.blitAlpha(x, y, step, step, &tilePicture, (kind % 4) * step, (kind / 4) * step, alpha_, kBlueKey);
    }
  }
  if (state_ != Shown) return;  // while fading only the tiles appear
  if (round_.pathTimer > 0) {
    for (const PathCell& p : board.path) {
      canvas.blit(originX + p.column * step, originY + p.row * step, step, step, &pathPicture,
                  static_cast<int32_t>(p.piece) * step, 0, kBlueKey);
    }
  }
  if (round_.hintShown && hintFlashOn) {
    const CellPos& a = board.hintA;
    const CellPos& b = board.hintB;
    canvas.fillRect(originX + a.column * step, originY + a.row * step, step, step, 0xff0000, 15);
    canvas.fillRect(originX + b.column * step, originY + b.row * step, step, step, 0xff0000, 15);
  }
  for (const CellPos& p : round_.selection) {
    canvas.fillRect(originX + p.column * step, originY + p.row * step, step, step, 0x0000ff, 16);
  }
  firstBlast.draw(canvas);
  secondBlast.draw(canvas);
}
