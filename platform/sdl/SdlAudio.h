// The desktop's sound: one effect voice (a new effect cuts off the old one)
// and one looping music voice on an SDL audio device, both scaled by the
// device volume. With no audio device everything is silent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/Platform.h"

namespace platform {

class SdlAudio {
 public:
  SdlAudio();
  ~SdlAudio();
  void playEffect(const std::filesystem::path& file);
  std::unique_ptr<WaveOut> openWaveOut(const WaveFormat& format);
  void setVolume(uint32_t volume);
};

}  // namespace platform
