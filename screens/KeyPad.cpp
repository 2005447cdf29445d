// KeyPad: see KeyPad.h.
#include "screens/KeyPad.h"

#include "media/Canvas.h"

// The keypad enters from x 240 to rest at x 106, so its 94-pixel-wide face puts the 66-pixel key
// field (3 keys of 22) 10 pixels in, at x 116.
KeyPad::KeyPad(GameContext& context, KeyPadListener& listener, int32_t firstFrame, int32_t lastFrame)
    : Button(context.media(), toFixed(240), toFixed(23), toFixed(240), toFixed(23), toFixed(106), toFixed(23), toFixed(94), toFixed(269),
             firstFrame, lastFrame, 603, 604, nullptr, nullptr),
      context_(context),
      listener_(&listener),
      keyHighlights_(601, context.media()) {}

KeyPad::~KeyPad() = default;

bool KeyPad::keyUnderPen(Fixed penX, Fixed penY, int32_t& column, int32_t& row) {
  int x = fixedToInt(penX);
  int y = fixedToInt(penY);
  // The field covers x 116 to 181 and y 51 to 270. For example, a pen at (150, 60) gives column
  // (150 - 116) / 22 = 1 and row (60 - 51) / 22 = 0.
  if (x < kFieldLeft || x >= kFieldLeft + kColumns * kKeySize || y < kFieldTop || y >= kFieldTop + kRows * kKeySize) {
    return false;
  }
  column = (x - kFieldLeft) / kKeySize;
  row = (y - kFieldTop) / kKeySize;
  return true;
}

void KeyPad::focusTargets(std::vector<FocusTarget>& out) const {
  // OK is (2, 0): listed first, then the rest column by column.
  for (int i = 0; i < kColumns * kRows; ++i) {
    // The cell order starts at (20 + i) % 30. So i = 0 gives cell 20, which is column 2, row 0
    // (OK); cells 21 to 29 finish column 2, and cells 0 to 19 follow for columns 0 and 1.
    const int cell = (kColumns * kRows - kRows + i) % (kColumns * kRows);
    const int32_t column = cell / kRows;
    const int32_t row = cell % kRows;
    FocusTarget target;
    target.owner = this;
    // This is the same code onClick computes. For example, column 2, row 1 gives 19, the delete
    // key.
    target.index = 10 * column - row;
    target.x = kFieldLeft + kKeySize * column;
    target.y = kFieldTop + kKeySize * row;
    target.width = kKeySize;
    target.height = kKeySize;
    target.tapX = keyCentreX(column);
    target.tapY = keyCentreY(row);
    out.push_back(target);
  }
}

void KeyPad::onPress(Screen*, Fixed penX, Fixed penY) {
  int32_t column, row;
  // Only the key first touched is lit. A press outside the field leaves the highlight as it was.
  if (keyUnderPen(penX, penY, column, row)) {
    highlightColumn_ = column;
    highlightRow_ = row;
  }
}

void KeyPad::onClick(Screen*, Fixed penX, Fixed penY) {
  int32_t column, row;
  if (!keyUnderPen(penX, penY, column, row)) return;
  // Letter keys reach the listener by cell, not by code. For example, (0, 9) has code -9 and types
  // "A".
  int code = 10 * column - row;
  if (code == kOkCode) {
    listener_->commitName();
  } else if (code == kDeleteCode) {
    listener_->deleteLastKey();
  } else {
    listener_->appendKey(column, row);
  }
  // A release outside the field returned above, with no sound and the highlight kept. A counted
  // key clears the highlight so the next press starts unlit.
  highlightColumn_ = -1;
  highlightRow_ = -1;
  context_.playSound(1);
}

void KeyPad::draw(Canvas& canvas) {
  if (!pressed_) {
    Button::draw(canvas);
    return;
  }
  drawFace(canvas, 0);
  if (highlightColumn_ != -1 && highlightRow_ != -1) {
    // The square is copied from the same offset in picture 601 as the key has in the field. For
    // example, column 1, row 2 copies source (22, 44) to (138, 95).
    canvas.blit(toFixed(kFieldLeft + kKeySize * highlightColumn_), toFixed(kFieldTop + kKeySize * highlightRow_),
                toFixed(kKeySize), toFixed(kKeySize), &keyHighlights_, toFixed(kKeySize * highlightColumn_),
                toFixed(kKeySize * highlightRow_), kNoKey);
  }
}
