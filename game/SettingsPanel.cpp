// SettingsPanel: see SettingsPanel.h.
#include "game/SettingsPanel.h"

#include <algorithm>

#include "app/Globals.h"
#include "game/PenArea.h"
#include "media/Canvas.h"
#include "media/MusicPlayer.h"
#include "platform/Platform.h"

namespace {
constexpr int32_t kPicture = 338;
constexpr int32_t kMask = 339;
constexpr int32_t kKnob = 340;
constexpr int32_t kKnobMask = 341;
constexpr int32_t kTick = 342;
constexpr uint32_t kFullVolume = 0xffff;
// The knob travels 114 px: one pixel of the track is 65536 / 114 volume
// steps. Its top is at y 167 at volume 0, its centre 7.5 px lower, so a
// pen at y 174.5 means silence.
constexpr int64_t kTrackPixels = 114;
constexpr Fixed kKnobTopAtZero = toFixed(167);
constexpr int64_t kSilentPenY = int64_t{174} * 65536 + 32768;
constexpr Fixed kSwitchX = toFixed(34);  // the ticks, from the panel's left edge
}  // namespace

SettingsPanel::SettingsPanel(int32_t firstFrame, int32_t lastFrame)
    : Button(appMedia(), toFixed(240), toFixed(37), toFixed(240), toFixed(37), toFixed(143), toFixed(37), toFixed(63),
             toFixed(224), firstFrame, lastFrame, kPicture, kMask, nullptr, nullptr),
      knob_(kKnob, appMedia()),
      knobMask_(kKnobMask, appMedia()),
      tick_(kTick, appMedia()) {}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::draw(Canvas& canvas) {
  // The panel has one face only; a pressed face would not fit the picture.
  drawFace(canvas, 0);
  const Fixed knobY = static_cast<Fixed>(kKnobTopAtZero - static_cast<int64_t>(gVolume) * kTrackPixels);
  canvas.blitMasked(x_ + toFixed(10), knobY, toFixed(15), toFixed(15), &knob_, &knobMask_, 0, 0);
  if (gSoundOn) canvas.blit(x_ + kSwitchX, toFixed(161), toFixed(12), toFixed(12), &tick_, 0, 0, kBlueKey);
  if (gMusicOn) canvas.blit(x_ + kSwitchX, toFixed(78), toFixed(12), toFixed(12), &tick_, 0, 0, kBlueKey);
}

void SettingsPanel::volumeStep(Fixed penX, Fixed penY) {
  if (!penInArea(penX, penY, 153, 167, 53, 181)) return;
  // Fixed units divided by 114, truncated toward zero like the device's
  // own arithmetic, then held to the device's range.
  const int64_t v = std::clamp<int64_t>((kSilentPenY - penY) / kTrackPixels, 0, kFullVolume);
  gVolume = static_cast<uint32_t>(v);
  if (gInstance) gInstance->setVolume(gVolume);
}

void SettingsPanel::onPress(Screen*, Fixed penX, Fixed penY) {
  volumeStep(penX, penY);
  if (penInArea(penX, penY, 177, 188, 161, 172)) {
    gSoundOn = !gSoundOn;
  } else if (penInArea(penX, penY, 177, 188, 78, 89)) {
    gMusicOn = !gMusicOn;
    if (gMusic) {
      if (gMusicOn) {
        gMusic->resume();
      } else {
        gMusic->pause();
      }
    }
  }
}

void SettingsPanel::onDrag(Screen*, Fixed penX, Fixed penY) { volumeStep(penX, penY); }

void SettingsPanel::focusTargets(std::vector<FocusTarget>& out) const {
  // The switches' 12-pixel boxes, where the pen flips them.
  out.push_back(panelPlace(this, 0, 177, 188, 78, 89));    // music
  out.push_back(panelPlace(this, 1, 177, 188, 161, 172));  // sound
  // Full volume at the top of the track down to silence at its foot, each
  // point the track's width.
  const int kTrackPoints[] = {60, 89, 117, 146, 174};
  for (int i = 0; i < 5; ++i) out.push_back(panelPlace(this, 2 + i, 153, 167, kTrackPoints[i] - 7, kTrackPoints[i] + 7));
}
