// Headless sound: records every effect and music call and can mix what
// would be heard into a buffer, so tests can check the game's sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/Platform.h"

namespace platform {

class HeadlessAudio {
 public:
  HeadlessAudio();
  ~HeadlessAudio();
  void playEffect(const std::filesystem::path& file);
  std::unique_ptr<WaveOut> openWaveOut(const WaveFormat& format);
  void setVolume(uint32_t volume);
};

}  // namespace platform
