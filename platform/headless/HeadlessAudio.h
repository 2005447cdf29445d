// Headless sound: records every effect and music call and can mix what
// would be heard into a buffer, so tests can check the game's sound. The
// mixing is the desktop's own (AudioMixer): one effect voice that a new
// effect cuts off, one looping music voice paused and resumed at its place,
// the device volume over both; the effects decoded once each by PcmSound,
// as on the desktop. Nothing plays by itself; a test pulls frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/AudioMixer.h"
#include "platform/EffectBank.h"
#include "platform/Platform.h"

namespace platform {

// One call the game made on the sound device.
struct AudioCall {
  enum class Kind {
    Effect,        // playEffect(file)
    OpenMusic,     // openWaveOut(format); value 1 opened, 0 refused
    WriteMusic,    // value: bytes written; loop as asked
    PauseMusic,
    RestartMusic,
    ResetMusic,
    CloseMusic,    // the device was destroyed
    Volume,        // setVolume(value)
  };
  Kind kind = Kind::Effect;
  std::filesystem::path file;  // Effect only
  WaveFormat format;           // OpenMusic only
  uint32_t value = 0;
  bool loop = false;           // WriteMusic only
};

class HeadlessAudio {
 public:
  HeadlessAudio();
  ~HeadlessAudio();
  void playEffect(const std::filesystem::path& file);
  void loadEffect(const std::filesystem::path& file);
  std::unique_ptr<WaveOut> openWaveOut(const WaveFormat& format);
  void setVolume(uint32_t volume);

  // The calls so far, oldest first: the latest kCallLimit at least, at
  // most twice as many (older ones are dropped).
  static constexpr std::size_t kCallLimit = 4096;
  const std::vector<AudioCall>& calls() const { return *calls_; }
  const EffectBank& effects() const { return effects_; }
  void clearCalls() { calls_->clear(); }
  // The next `frames` frames that would be heard, interleaved stereo at
  // AudioMixer::kRate.
  void mix(int16_t* out, std::size_t frames) { mixer_->mix(out, frames); }
  std::vector<int16_t> mix(std::size_t frames);
  const AudioMixer& mixer() const { return *mixer_; }

 private:
  std::shared_ptr<AudioMixer> mixer_;              // shared with the music devices opened
  std::shared_ptr<std::vector<AudioCall>> calls_;  // shared with the music devices opened
  EffectBank effects_;                             // every effect decoded once
};

}  // namespace platform
