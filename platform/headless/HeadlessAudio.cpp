// Headless sound; see HeadlessAudio.h.
#include "platform/headless/HeadlessAudio.h"

namespace platform {

// Placeholder until the sound lands: records nothing.
HeadlessAudio::HeadlessAudio() = default;
HeadlessAudio::~HeadlessAudio() = default;
void HeadlessAudio::playEffect(const std::filesystem::path&) {}
std::unique_ptr<WaveOut> HeadlessAudio::openWaveOut(const WaveFormat&) { return nullptr; }
void HeadlessAudio::setVolume(uint32_t) {}

}  // namespace platform
