// The desktop's sound: one effect voice (a new effect cuts off the old one)
// and one looping music voice on an SDL audio device, both scaled by the
// device volume. Effects are decoded by PcmSound, as in the headless
// sound, once each. The mixing is AudioMixer's, pulled by SDL's audio thread;
// the device is opened at the mixer's rate and format and SDL converts to
// whatever the hardware wants. With no audio device everything is silent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/AudioMixer.h"
#include "platform/EffectBank.h"
#include "platform/Platform.h"

namespace platform {

class SdlAudio {
 public:
  SdlAudio();
  ~SdlAudio();
  void playEffect(const std::filesystem::path& file);
  void loadEffect(const std::filesystem::path& file);
  std::unique_ptr<WaveOut> openWaveOut(const WaveFormat& format);
  void setVolume(uint32_t volume);

  // True when an audio device is open (false: everything is silent).
  bool hasDevice() const { return device_ != 0; }
  const AudioMixer& mixer() const { return *mixer_; }

 private:
  std::shared_ptr<AudioMixer> mixer_;  // shared with the music devices opened
  EffectBank effects_;                 // every effect decoded once
  bool audioStarted_ = false;          // SDL's audio subsystem was started here
  uint32_t device_ = 0;                // SDL audio device; 0 when none could be opened
};

}  // namespace platform
