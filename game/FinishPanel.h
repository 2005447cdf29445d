// FinishPanel: the panel after the eleventh level. Its inner button counts
// the time left into the score and ends the round.
#pragma once

#include <cstdint>

#include "media/Image.h"
#include "ui/Button.h"

class FinishPanel : public Button {
 public:
  // Picture 326 through mask 330, 105 x 237, from (-105, 38) to rest over
  // the board at (61, 38), leaving to (240, 38).
  FinishPanel(int32_t firstFrame, int32_t lastFrame);
  ~FinishPanel() override;

  // The panel (never a pressed face) and the inner button's pressed look
  // while primed.
  void draw(Canvas& canvas) override;
  // A press on the inner button (x 128..155, y 117..201) primes it.
  void onPress(Screen* screen) override;
  // A release anywhere on the panel once primed: the round ends.
  void onClick(Screen* screen) override;
  // The keys reach the inner button, over everything else.
  void focusTargets(std::vector<FocusTarget>& out) const override;

  const Image& overlay() const { return overlay_; }
  bool primed() const { return primed_; }

 private:
  Image overlay_;        // picture 343: the inner button pressed, 28 x 85
  bool primed_ = false;  // the inner button was pressed; only a click clears it
};
