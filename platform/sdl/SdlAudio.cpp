// The desktop's sound; see SdlAudio.h.
#include "platform/sdl/SdlAudio.h"

namespace platform {

// Placeholder until the sound lands: silent.
SdlAudio::SdlAudio() = default;
SdlAudio::~SdlAudio() = default;
void SdlAudio::playEffect(const std::filesystem::path&) {}
std::unique_ptr<WaveOut> SdlAudio::openWaveOut(const WaveFormat&) { return nullptr; }
void SdlAudio::setVolume(uint32_t) {}

}  // namespace platform
