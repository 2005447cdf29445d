// FinishPanel: see FinishPanel.h.
#include "game/FinishPanel.h"

#include "app/Globals.h"
#include "app/Sound.h"
#include "game/GameScreen.h"
#include "game/PenArea.h"
#include "media/Canvas.h"

namespace {
constexpr int32_t kPicture = 326;
constexpr int32_t kMask = 330;
constexpr int32_t kOverlay = 343;
constexpr int kButtonSound = 1;
}  // namespace

FinishPanel::FinishPanel(int32_t firstFrame, int32_t lastFrame)
    : Button(toFixed(-105), toFixed(38), toFixed(240), toFixed(38), toFixed(61), toFixed(38), toFixed(105),
             toFixed(237), firstFrame, lastFrame, kPicture, kMask, nullptr, nullptr),
      overlay_(kOverlay, gArchive) {}

FinishPanel::~FinishPanel() = default;

void FinishPanel::draw(Canvas& canvas) {
  SlideImage::draw(canvas);
  // The pressed look sits where the inner button is at rest.
  if (primed_) canvas.blit(toFixed(128), toFixed(117), toFixed(28), toFixed(85), &overlay_, 0, 0, kNoKey);
}

void FinishPanel::onPress(Screen*) {
  // Only once the panel stands: the round cannot end while it slides in.
  if (state() == Shown && penInArea(128, 155, 117, 201)) primed_ = true;
}

void FinishPanel::focusTargets(std::vector<FocusTarget>& out) const {
  out.push_back(panelPlace(this, 0, 128, 155, 117, 201));
}

void FinishPanel::onClick(Screen* screen) {
  if (!primed_) return;
  primed_ = false;
  if (auto* game = dynamic_cast<GameScreen*>(screen)) game->finishGame();
  playSound(kButtonSound);
}
