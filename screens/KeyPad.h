// KeyPad: the name-entry screen's on-screen keyboard of 30 keys in 3 columns
// and 10 rows (A-Z, "_", ".", delete, OK). The key that counts is the one
// under the pen when it is lifted; while pressed, the key first touched is
// lit from the picture of the pressed key field.
#pragma once

#include <cstdint>

#include "game/GameContext.h"
#include "media/Image.h"
#include "screens/KeyPadListener.h"
#include "ui/Button.h"

class KeyPad : public Button {
 public:
  // The key field on the canvas: keys of 22 x 22 from (116, 51).
  static constexpr int kFieldLeft = 116;
  static constexpr int kFieldTop = 51;
  static constexpr int kKeySize = 22;
  static constexpr int kColumns = 3;
  static constexpr int kRows = 10;
  static constexpr int kDeleteCode = 19;  // code 10 column - row of (2, 1)
  static constexpr int kOkCode = 20;      // of (2, 0)

  // Tells `listener` of the keys typed; picture 603 / 604 enters from the
  // right edge within the motion window.
  KeyPad(GameContext& context, KeyPadListener& listener, int32_t firstFrame, int32_t lastFrame);
  ~KeyPad() override;

  // Normal face; while pressed the normal face again with the touched key lit.
  void draw(Canvas& canvas) override;
  void onPress(Screen* screen, Fixed penX, Fixed penY) override;
  void onClick(Screen* screen, Fixed penX, Fixed penY) override;
  // The keys reach the 30 keys; OK comes first.
  void focusTargets(std::vector<FocusTarget>& out) const override;
  // The middle of a key's square on the canvas.
  static int keyCentreX(int32_t column) { return kFieldLeft + kKeySize * column + kKeySize / 2; }
  static int keyCentreY(int32_t row) { return kFieldTop + kKeySize * row + kKeySize / 2; }

  int32_t highlightColumn() const { return highlightColumn_; }
  int32_t highlightRow() const { return highlightRow_; }

 private:
  // The key under the pen at (penX, penY), false when the pen is outside
  // the key field.
  static bool keyUnderPen(Fixed penX, Fixed penY, int32_t& column, int32_t& row);

  GameContext& context_;         // the key's sound
  KeyPadListener* listener_;     // told of every key; not owned
  Image keyHighlights_;          // picture 601: the key field with every key pressed
  int32_t highlightColumn_ = -1; // key lit while pressed, -1 = none
  int32_t highlightRow_ = -1;
};
