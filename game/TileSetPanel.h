// TileSetPanel: the chooser of the tile pictures, six cells in two columns
// and three rows (cell = row x 2 + column is tile set row x 2 + column).
// A release on the panel applies the cell pressed, if any, and closes it.
#pragma once

#include <cstdint>

#include "game/GameContext.h"
#include "media/Image.h"
#include "ui/Button.h"

class TileSetPanel : public Button {
 public:
  // Picture 324 through mask 325, 85 x 116, from the right edge to rest at
  // (118, 83) and back out to (240, 83).
  // `applied` runs once a picked cell is the tile set in use, `closed` as the
  // chooser closes, each with the owning screen; a missing one does nothing.
  TileSetPanel(GameContext& context, int32_t firstFrame, int32_t lastFrame, ClickAction applied = nullptr,
               ClickAction closed = nullptr);
  ~TileSetPanel() override;

  // The panel (never a pressed face) and the chosen cell highlighted.
  void draw(Canvas& canvas) override;
  // Only while Shown: a press on a cell (x 128..191, y 99..185) picks it.
  void onPress(Screen* screen, Fixed penX, Fixed penY) override;
  // Only while Shown and on the panel (x 118..202, y 83..198): applies the
  // cell picked, if any, brings the board back and closes the chooser.
  void onClick(Screen* screen, Fixed penX, Fixed penY) override;
  // The keys reach the six cells, over everything else; the set in use comes first.
  void focusTargets(std::vector<FocusTarget>& out) const override;

  const Image& cells() const { return cells_; }
  int32_t choice() const { return choice_; }

 private:
  GameContext& context_;  // the tile set in use
  Image cells_;          // picture 337: the six cells highlighted, 32 x 29 each
  int32_t choice_ = -1;  // the cell picked so far, -1 none
  ClickAction applied_ = nullptr;  // the tiles are to change
  ClickAction closed_ = nullptr;   // the board is to come back
};
