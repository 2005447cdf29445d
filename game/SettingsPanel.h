// SettingsPanel: the volume slider and the sound and music switches. It
// acts while the pen is down: the knob follows the pen along the track,
// and a switch flips once at the moment the pen touches it.
#pragma once

#include <cstdint>

#include "game/GameContext.h"
#include "media/Image.h"
#include "ui/Button.h"

class SettingsPanel : public Button {
 public:
  // Picture 338 through mask 339, 63 x 224, from the right edge to rest at
  // (143, 37) and back out to (240, 37).
  SettingsPanel(GameContext& context, int32_t firstFrame, int32_t lastFrame);
  ~SettingsPanel() override;

  // The panel (never a pressed face), the knob at the volume, and a tick on
  // each switch that is on.
  void draw(Canvas& canvas) override;
  // The volume step, then the switches.
  void onPress(Screen* screen, Fixed penX, Fixed penY) override;
  // The volume step only: dragging over the switches changes nothing.
  void onDrag(Screen* screen, Fixed penX, Fixed penY) override;
  // The keys reach the two switches and five points along the volume track, over everything else.
  void focusTargets(std::vector<FocusTarget>& out) const override;

  const Image& knob() const { return knob_; }
  const Image& knobMask() const { return knobMask_; }
  const Image& tick() const { return tick_; }

 private:
  // A pen at (penX, penY) on the track (x 153..167, y 53..181) sets the volume so that the
  // knob's centre lies under it, and hands it to the sound device.
  void volumeStep(Fixed penX, Fixed penY);

  GameContext& context_;  // the settings, the music and the sound device
  Image knob_;      // picture 340, 15 x 15
  Image knobMask_;  // picture 341, its opacity
  Image tick_;      // picture 342, 12 x 12: a switch that is on
};
