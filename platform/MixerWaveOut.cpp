// The music device over the mixer; see MixerWaveOut.h.
#include "platform/MixerWaveOut.h"

#include <utility>

namespace platform {

std::unique_ptr<MixerWaveOut> MixerWaveOut::open(std::shared_ptr<AudioMixer> mixer, const WaveFormat& format) {
  if (!mixer || !PcmSound::playable(format)) return nullptr;
  return std::unique_ptr<MixerWaveOut>(new MixerWaveOut(std::move(mixer), format));
}

MixerWaveOut::MixerWaveOut(std::shared_ptr<AudioMixer> mixer, const WaveFormat& format)
    : mixer_(std::move(mixer)), format_(format), device_(mixer_->openMusic()) {}

MixerWaveOut::~MixerWaveOut() { mixer_->closeMusic(device_); }

void MixerWaveOut::write(const uint8_t* data, std::size_t bytes, bool loop) {
  // Played where it lies: the caller keeps the buffer until reset().
  mixer_->writeMusic(device_, PcmSound::borrowWave(format_, data, bytes), loop);
}

void MixerWaveOut::pause() { mixer_->pauseMusic(device_); }

void MixerWaveOut::restart() { mixer_->restartMusic(device_); }

void MixerWaveOut::reset() { mixer_->resetMusic(device_); }

bool MixerWaveOut::stillPlaying() const { return mixer_->musicQueued(device_); }

}  // namespace platform
