// LevelDonePanel: see LevelDonePanel.h.
#include "game/LevelDonePanel.h"

#include "app/Globals.h"
#include "media/Canvas.h"

LevelDonePanel::LevelDonePanel(int32_t firstFrame, int32_t lastFrame, ClickAction onNext)
    : PrimedPanel(firstFrame, lastFrame, 331, 336, Inner{126, 153, 111, 208}, true, false, onNext),
      total_(316, appMedia(), 1) {}

LevelDonePanel::~LevelDonePanel() = default;

void LevelDonePanel::drawContents(Canvas& canvas) {
  canvas.drawNumber(x_ + toFixed(28), toFixed(160), &total_, kBlueKey, 1);
}
