// Board: the element that shows the round's board and hands the player's
// taps to the round. It fades in and out with the game screen's panels,
// draws tiles, shadows, the line of the last pair, the hint and the
// selection, flashes the hint, bursts the tiles of every pair that leaves
// and plays its sound; every action goes to the round through the round's
// recording. The rules — which taps select, which pairs leave and
// when, what the board holds — are the round's (rules/Round.h).
#pragma once

#include <cstdint>
#include <memory>

#include "game/BlastEffect.h"
#include "game/GameContext.h"
#include "media/Image.h"
#include "rules/BoardModel.h"
#include "rules/CellPos.h"
#include "rules/PathCell.h"
#include "ui/FadeImage.h"

class Round;
class RoundRecording;

class Board : public FadeImage {
 public:
  static constexpr int kCellPixels = BoardModel::kCellPixels;
  // Picture ids: the path pieces, the first tile sheet and the first
  // shadow (one sheet and one shadow per tile set, 0..5).
  static constexpr int32_t kPathPictureId = 315;
  static constexpr int32_t kTilePictureId = 301;
  static constexpr int32_t kShadowPictureId = 307;
  static constexpr int32_t kTileSetCount = 6;
  // Board updates between two flips of the hint's flash.
  static constexpr int32_t kHintFlashUpdates = 10;

  // Fades over frames firstFrame..lastFrame, shows `round` and loads the
  // path picture and the tiles and shadow of the tile set in use. The
  // player's taps and the board's updates reach the round through
  // `recording`.
  Board(GameContext& context, int32_t firstFrame, int32_t lastFrame, Round& round, RoundRecording& recording);
  // A board over a round of its own making, not recorded from a first deal
  // (a board shown alone): its actions still reach `round` through a
  // recording the board keeps.
  Board(GameContext& context, int32_t firstFrame, int32_t lastFrame, Round& round);
  ~Board() override;

  // Starts when Hidden; in every state the round lets go of the selection.
  void start() override;
  // Leaves as leave() does, and a board still fading in fades back out from
  // where it had got to, so a panel can always take the board away.
  void withdraw();
  void draw(Canvas& canvas) override;
  // Hands the cell under the pen's (x, y) to the round's tap rule; only
  // while Shown.
  void onPenDown(Fixed x, Fixed y) override;
  // Hint flash, bursts, then one board update of the round (the next
  // queued pair); a pair that left bursts and sounds.
  void stepShown() override;
  // No hint flashing, no path showing, no burst and no pair waiting.
  bool atRest() const override;
  // Loads the tiles and shadow of the tile set in use (0..5; other values
  // change nothing).
  void applyTileSet();
  // The pen at (x, y) lies on the grid's rectangle, border ring included.
  bool containsPen(Fixed x, Fixed y) const;

  const Round& round() const { return round_; }

  int32_t hintFlashCounter = kHintFlashUpdates;  // updates before the flash flips
  bool hintFlashOn = false;           // the hint is drawn in this phase
  BlastEffect firstBlast;             // bursts of the first and second tile of a pair
  BlastEffect secondBlast;
  Image pathPicture;                  // six 20 x 20 line pieces side by side
  Image tilePicture;                  // 28 kinds, four 20 x 20 tiles a row
  Image shadowPicture;                // 24 x 23, drawn 3 px above each tile

 private:
  Board(GameContext& context, int32_t firstFrame, int32_t lastFrame, Round& round, std::unique_ptr<RoundRecording> own);
  // A hint belongs to the board it was bought for: a new deal starts the
  // flash afresh.
  void followDeals();

  GameContext& context_;    // the tile set in use, the blast's sound
  Round& round_;
  std::unique_ptr<RoundRecording> ownRecording_;  // a board shown alone: its recording
  RoundRecording& recording_;  // hands the round its actions and keeps them
  uint32_t dealsSeen_ = 0;  // the round's deals the flash has followed
};
