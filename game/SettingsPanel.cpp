// SettingsPanel: see SettingsPanel.h.
#include "game/SettingsPanel.h"

#include <algorithm>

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

SettingsPanel::SettingsPanel(GameContext& context, int32_t firstFrame, int32_t lastFrame)
    : Button(context.media(), toFixed(240), toFixed(37), toFixed(240), toFixed(37), toFixed(143), toFixed(37), toFixed(63),
             toFixed(224), firstFrame, lastFrame, kPicture, kMask, nullptr, nullptr),
      context_(context),
      knob_(kKnob, context.media()),
      knobMask_(kKnobMask, context.media()),
      tick_(kTick, context.media()) {}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::draw(Canvas& canvas) {
  // The panel has one face only; a pressed face would not fit the picture.
  drawFace(canvas, 0);
  const GameContext::Settings settings = context_.settings();
  const Fixed knobY = static_cast<Fixed>(kKnobTopAtZero - static_cast<int64_t>(settings.volume) * kTrackPixels);
  canvas.blitMasked(x_ + toFixed(10), knobY, toFixed(15), toFixed(15), &knob_, &knobMask_, 0, 0);
  if (settings.soundOn) canvas.blit(x_ + kSwitchX, toFixed(161), toFixed(12), toFixed(12), &tick_, 0, 0, kBlueKey);
  if (settings.musicOn) canvas.blit(x_ + kSwitchX, toFixed(78), toFixed(12), toFixed(12), &tick_, 0, 0, kBlueKey);
}

void SettingsPanel::volumeStep(Fixed penX, Fixed penY) {
  if (!penInArea(penX, penY, 153, 167, 53, 181)) return;
  // Fixed units divided by 114, truncated toward zero like the device's
  // own arithmetic, then held to the device's range.
  const int64_t v = std::clamp<int64_t>((kSilentPenY - penY) / kTrackPixels, 0, kFullVolume);
  uint32_t& volume = context_.settings().volume;
  volume = static_cast<uint32_t>(v);
  if (platform::Platform* platform = context_.media().platform) platform->setVolume(volume);
}

void SettingsPanel::onPress(Screen*, Fixed penX, Fixed penY) {
  volumeStep(penX, penY);
  const GameContext::Settings settings = context_.settings();
  if (penInArea(penX, penY, 177, 188, 161, 172)) {
    settings.soundOn = !settings.soundOn;
  } else if (penInArea(penX, penY, 177, 188, 78, 89)) {
    settings.musicOn = !settings.musicOn;
    if (MusicPlayer* music = context_.music()) {
      if (settings.musicOn) {
        music->resume();
      } else {
        music->pause();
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
