// Button: press, drag and click handling of one push button.
#include "ui/Button.h"


namespace {
// A masked button does not respond in a band this wide at its right and top.
constexpr Fixed kDeadBand = toFixed(9);
}  // namespace

Button::Button(const Media& media, Fixed startX, Fixed startY, Fixed endX, Fixed endY, Fixed restX, Fixed restY, Fixed width,
               Fixed height, int32_t firstFrame, int32_t lastFrame, int32_t pictureId, int32_t maskId,
               ClickAction clickAction, PressPredicate pressAllowed)
    : SlideImage(media, startX, startY, endX, endY, restX, restY, width, height, firstFrame, lastFrame, pictureId, maskId),
      clickAction_(clickAction),
      pressAllowed_(pressAllowed) {}

Button::~Button() = default;

void Button::draw(Canvas& canvas) { drawFace(canvas, pressed_ ? width_ : 0); }

void Button::onDrag(Screen*, Fixed, Fixed) {}
void Button::onPress(Screen*, Fixed, Fixed) {}
void Button::onClick(Screen*, Fixed, Fixed) {}

bool Button::containsPen(Fixed x, Fixed y) const {
  // The state does not matter: a moving button can be hit where it stands.
  // Taken in 64 bits so that no rectangle overflows.
  const int64_t penX = x;
  const int64_t penY = y;
  const int64_t left = x_;
  const int64_t top = y_;
  const int64_t right = left + width_;
  const int64_t bottom = top + height_;
  if (mask_) return left <= penX && penX < right - kDeadBand && top + kDeadBand <= penY && penY < bottom;
  return left <= penX && penX < right && top <= penY && penY < bottom;
}

void Button::focusTargets(std::vector<FocusTarget>& out) const {
  // The ring goes round what the pen can press: a masked button's picture
  // holds its shadow in the dead band along its right and top edges, so
  // the ring leaves that band out and sits on the button the player sees.
  const int band = mask_ ? fixedToInt(kDeadBand) : 0;
  FocusTarget target;
  target.owner = this;
  target.x = fixedToInt(x_);
  target.y = fixedToInt(y_) + band;
  target.width = fixedToInt(width_) - band;
  target.height = fixedToInt(height_) - band;
  target.tapX = target.centreX();
  target.tapY = target.centreY();
  out.push_back(target);
}

void Button::tryPress(Screen* screen, Fixed penX, Fixed penY) {
  if (!containsPen(penX, penY)) return;
  if (pressAllowed_ && !pressAllowed_(screen)) return;
  pressed_ = true;
  onPress(screen, penX, penY);
}

void Button::tryClick(Screen* screen, Fixed penX, Fixed penY) {
  if (!containsPen(penX, penY) || !pressed_) return;
  if (clickAction_) {
    clickAction_(screen);
  } else {
    onClick(screen, penX, penY);
  }
}

void Button::tryDrag(Screen* screen, Fixed penX, Fixed penY) {
  // Moving off the button changes nothing: it stays pressed and still
  // clicks if the pen comes back before it is lifted.
  if (containsPen(penX, penY) && pressed_) onDrag(screen, penX, penY);
}
