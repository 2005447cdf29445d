// PrimedPanel: a panel over the board with one inner button, the base of the
// level-done and finish panels. A press on the inner button primes it (its
// pressed look shows); a release anywhere on the panel once primed carries
// out the panel's action and sounds the button. The panel itself never shows
// a pressed face.
#pragma once

#include <cstdint>

#include "game/GameContext.h"
#include "media/Image.h"
#include "ui/Button.h"

class PrimedPanel : public Button {
 public:
  // The inner button's hot spot at the panel's rest point, edges included.
  struct Inner {
    int left, right, top, bottom;
  };

  // Picture `pictureId` through mask 330, 105 x 237, from (-105, 38) to rest
  // over the board at (61, 38), leaving to (240, 38). `overlayId`: the inner
  // button pressed, as large as its hot spot. `travels`: the pressed look
  // rides along with the panel, else it stays where the inner button rests.
  // `onlyShown`: a press primes only once the panel stands. `action` runs on
  // the primed click, with the owning screen; none: the click only sounds.
  PrimedPanel(GameContext& context, int32_t firstFrame, int32_t lastFrame, int32_t pictureId, int32_t overlayId, Inner inner, bool travels,
              bool onlyShown, ClickAction action);
  ~PrimedPanel() override;

  // The panel, what it shows over itself, then the pressed look while primed.
  void draw(Canvas& canvas) override;
  void onPress(Screen* screen, Fixed penX, Fixed penY) override;
  void onClick(Screen* screen, Fixed penX, Fixed penY) override;
  // The keys reach the inner button, over everything else.
  void focusTargets(std::vector<FocusTarget>& out) const override;

  const Image& overlay() const { return overlay_; }
  bool primed() const { return primed_; }

 protected:
  // Drawn over the panel, under the pressed look; nothing here.
  virtual void drawContents(Canvas& canvas);

 private:
  GameContext& context_;            // the sound of the click
  Image overlay_;                   // the inner button pressed
  Inner inner_;                     // the inner button's hot spot at rest
  bool travels_ = false;            // the pressed look moves with the panel
  bool onlyShown_ = false;          // a press primes only while Shown
  ClickAction action_ = nullptr;    // the primed click's work; may be null
  bool primed_ = false;             // the inner button was pressed; only a click clears it
};
