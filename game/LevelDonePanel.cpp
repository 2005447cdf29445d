// LevelDonePanel: see LevelDonePanel.h.
#include "game/LevelDonePanel.h"

#include "media/Canvas.h"

// `travels` is true, so the pressed look slides with the panel. `onlyShown` is false, so a press
// primes even while the panel is still moving.
LevelDonePanel::LevelDonePanel(GameContext& context, int32_t firstFrame, int32_t lastFrame, ClickAction onNext)
    : PrimedPanel(context, firstFrame, lastFrame, 331, 336, Inner{126, 153, 111, 208}, true, false, onNext),
      total_(316, context.media(), 1) {}

LevelDonePanel::~LevelDonePanel() = default;

void LevelDonePanel::drawContents(Canvas& canvas) {
  // The offset is taken from x_, so the total moves with the panel.
  canvas.drawNumber(x_ + toFixed(28), toFixed(160), &total_, kBlueKey, 1);
}
