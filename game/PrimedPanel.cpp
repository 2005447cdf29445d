// PrimedPanel: see PrimedPanel.h.
#include "game/PrimedPanel.h"

#include "game/PenArea.h"
#include "media/Canvas.h"

namespace {
constexpr int32_t kMask = 330;
constexpr int kButtonSound = 1;
}  // namespace

// Button is handed no click action or predicate. The inner button's work runs through this class's
// onPress and onClick, which read action_.
PrimedPanel::PrimedPanel(GameContext& context, int32_t firstFrame, int32_t lastFrame, int32_t pictureId, int32_t overlayId, Inner inner,
                         bool travels, bool onlyShown, ClickAction action)
    : Button(context.media(), toFixed(-105), toFixed(38), toFixed(240), toFixed(38), toFixed(61), toFixed(38), toFixed(105),
             toFixed(237), firstFrame, lastFrame, pictureId, kMask, nullptr, nullptr),
      context_(context),
      overlay_(overlayId, context.media()),
      inner_(inner),
      travels_(travels),
      onlyShown_(onlyShown),
      action_(action) {}

PrimedPanel::~PrimedPanel() = default;

void PrimedPanel::drawContents(Canvas&) {}

void PrimedPanel::draw(Canvas& canvas) {
  // SlideImage::draw is called rather than Button::draw, so the panel itself never shows a pressed
  // face.
  SlideImage::draw(canvas);
  drawContents(canvas);
  if (!primed_) return;
  // Only x is offset, because all three points share y 38. For example, with the panel at x 0 and
  // resting at 61, the left edge is 126 + (0 - 61) = 65.
  const Fixed left = toFixed(inner_.left) + (travels_ ? x_ - restX_ : 0);
  // Both edges are included, so 126..153 gives 28 pixels.
  canvas.blit(left, toFixed(inner_.top), toFixed(inner_.right - inner_.left + 1),
              toFixed(inner_.bottom - inner_.top + 1), &overlay_, 0, 0, kNoKey);
}

void PrimedPanel::onPress(Screen*, Fixed penX, Fixed penY) {
  if (onlyShown_ && state() != Shown) return;
  // The pen is tested against the rest-point rectangle wherever the panel stands. A press
  // elsewhere leaves an earlier priming in place.
  if (penInArea(penX, penY, inner_.left, inner_.right, inner_.top, inner_.bottom)) primed_ = true;
}

void PrimedPanel::focusTargets(std::vector<FocusTarget>& out) const {
  out.push_back(panelPlace(this, 0, inner_.left, inner_.right, inner_.top, inner_.bottom));
}

void PrimedPanel::onClick(Screen* screen, Fixed, Fixed) {
  if (!primed_) return;
  // Priming is cleared before the action runs, so the next click needs a fresh press on the inner
  // button.
  primed_ = false;
  if (action_) action_(screen);
  context_.playSound(kButtonSound);
}
