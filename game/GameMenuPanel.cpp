// GameMenuPanel: see GameMenuPanel.h.
#include "game/GameMenuPanel.h"

#include "game/PenArea.h"
#include "media/Canvas.h"
#include "ui/Screen.h"

namespace {
constexpr int32_t kPicture = 328;
constexpr int32_t kMask = 330;
constexpr int32_t kHighlight = 329;
constexpr int kButtonSound = 1;
// The three choices, each 28 x 133, side by side from x 70 at y 89.
constexpr int kChoicesLeft = 70;
constexpr int kChoicesTop = 89;
constexpr int kChoiceWidth = 28;
constexpr int kChoiceHeight = 133;

bool penOnChoices(Fixed penX, Fixed penY) {
  return penInArea(penX, penY, kChoicesLeft, kChoicesLeft + 3 * kChoiceWidth - 1, kChoicesTop, kChoicesTop + kChoiceHeight - 1);
}

int32_t choiceUnderPen(Fixed penX) { return (fixedToInt(penX) - kChoicesLeft) / kChoiceWidth; }
}  // namespace

GameMenuPanel::GameMenuPanel(GameContext& context, int32_t firstFrame, int32_t lastFrame, Actions actions)
    : Button(context.media(), toFixed(-105), toFixed(38), toFixed(-105), toFixed(38), toFixed(61), toFixed(38), toFixed(105),
             toFixed(237), firstFrame, lastFrame, kPicture, kMask, nullptr, nullptr),
      context_(context),
      highlight_(kHighlight, context.media()),
      actions_(actions) {}

GameMenuPanel::~GameMenuPanel() = default;

void GameMenuPanel::draw(Canvas& canvas) {
  SlideImage::draw(canvas);
  if (choice_ < 0) return;
  canvas.blit(toFixed(kChoicesLeft + kChoiceWidth * choice_), toFixed(kChoicesTop), toFixed(kChoiceWidth),
              toFixed(kChoiceHeight), &highlight_, toFixed(kChoiceWidth * choice_), 0, kBlueKey);
}

void GameMenuPanel::focusTargets(std::vector<FocusTarget>& out) const {
  // Resume first: where the focus lands when the menu opens.
  for (int32_t choice : {kResume, kSaveAndQuit, kMainMenu}) {
    FocusTarget target;
    target.owner = this;
    target.index = choice;
    target.layer = 1;
    target.x = kChoicesLeft + kChoiceWidth * choice;
    target.y = kChoicesTop;
    target.width = kChoiceWidth;
    target.height = kChoiceHeight;
    target.tapX = target.centreX();
    target.tapY = target.centreY();
    out.push_back(target);
  }
}

// The choices are taken only from a menu that stands: a choice made while
// the menu still slides in (or out) would be half carried out, since the
// game screen cannot leave while one of its panels is still entering.
void GameMenuPanel::onPress(Screen*, Fixed penX, Fixed penY) {
  if (state_ != Shown) return;
  if (penOnChoices(penX, penY)) choice_ = choiceUnderPen(penX);
}

void GameMenuPanel::onClick(Screen* screen, Fixed penX, Fixed penY) {
  if (state_ != Shown) {
    choice_ = -1;
    return;
  }
  // Released beside the choices, the choice made at the press stands.
  if (penOnChoices(penX, penY)) choice_ = choiceUnderPen(penX);
  switch (choice_) {
    case kMainMenu:
      // Given up: a window closed while the screen leaves saves nothing.
      if (actions_.giveUp) actions_.giveUp(screen);
      screen->host().requestScreen(ScreenHost::kMainMenu);
      context_.playSound(kButtonSound);
      break;
    case kSaveAndQuit:
      if (actions_.save) actions_.save(screen);
      screen->host().requestScreen(ScreenHost::kQuit);
      context_.playSound(kButtonSound);
      break;
    case kResume:
      leave();
      if (actions_.resume) actions_.resume(screen);
      context_.playSound(kButtonSound);
      break;
    default:
      break;  // nothing chosen: no sound either
  }
  choice_ = -1;
}
