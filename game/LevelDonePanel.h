// LevelDonePanel: the panel between two levels. It shows the running total
// while the time left flows into it, and its inner button takes the player
// on to the next level.
#pragma once

#include <cstdint>

#include "media/Image.h"
#include "media/NumberImage.h"
#include "ui/Button.h"

class LevelDonePanel : public Button {
 public:
  // Picture 331 through mask 330, 105 x 237, from (-105, 38) to rest over
  // the board at (61, 38), leaving to (240, 38).
  LevelDonePanel(int32_t firstFrame, int32_t lastFrame);
  ~LevelDonePanel() override;

  // The panel (never a pressed face), the total, and the inner button's
  // pressed look while primed.
  void draw(Canvas& canvas) override;
  // A press on the inner button (x 126..153, y 111..208) primes it.
  void onPress(Screen* screen) override;
  // A release anywhere on the panel once primed: the next level.
  void onClick(Screen* screen) override;
  // The keys reach the inner button, over everything else.
  void focusTargets(std::vector<FocusTarget>& out) const override;

  NumberImage& total() { return total_; }
  const NumberImage& total() const { return total_; }
  const Image& overlay() const { return overlay_; }
  bool primed() const { return primed_; }

 private:
  NumberImage total_;    // the score with the time bonus counted in so far
  Image overlay_;        // picture 336: the inner button pressed, 28 x 98
  bool primed_ = false;  // the inner button was pressed; only a click clears it
};
