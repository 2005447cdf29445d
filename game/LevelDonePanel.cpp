// LevelDonePanel: see LevelDonePanel.h.
#include "game/LevelDonePanel.h"

#include "app/Globals.h"
#include "app/Sound.h"
#include "game/GameScreen.h"
#include "game/PenArea.h"
#include "media/Canvas.h"

namespace {
constexpr int32_t kPicture = 331;
constexpr int32_t kMask = 330;
constexpr int32_t kDigits = 316;
constexpr int32_t kOverlay = 336;
constexpr int kButtonSound = 1;
}  // namespace

LevelDonePanel::LevelDonePanel(int32_t firstFrame, int32_t lastFrame)
    : Button(toFixed(-105), toFixed(38), toFixed(240), toFixed(38), toFixed(61), toFixed(38), toFixed(105),
             toFixed(237), firstFrame, lastFrame, kPicture, kMask, nullptr, nullptr),
      total_(kDigits, gArchive, 1),
      overlay_(kOverlay, gArchive) {}

LevelDonePanel::~LevelDonePanel() = default;

void LevelDonePanel::draw(Canvas& canvas) {
  SlideImage::draw(canvas);
  canvas.drawNumber(x_ + toFixed(28), toFixed(160), &total_, kBlueKey, 1);
  if (primed_) canvas.blit(x_ + toFixed(65), toFixed(111), toFixed(28), toFixed(98), &overlay_, 0, 0, kNoKey);
}

void LevelDonePanel::onPress(Screen*) {
  if (penInArea(126, 153, 111, 208)) primed_ = true;
}

void LevelDonePanel::focusTargets(std::vector<FocusTarget>& out) const {
  out.push_back(panelPlace(this, 0, 126, 153, 111, 208));
}

void LevelDonePanel::onClick(Screen* screen) {
  if (!primed_) return;
  primed_ = false;
  if (auto* game = dynamic_cast<GameScreen*>(screen)) game->continueToNextLevel();
  playSound(kButtonSound);
}
