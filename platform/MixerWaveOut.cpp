// The music device over the mixer; see MixerWaveOut.h.
#include "platform/MixerWaveOut.h"

#include <utility>

namespace platform {

std::unique_ptr<MixerWaveOut> MixerWaveOut::open(std::shared_ptr<AudioMixer> mixer, const WaveFormat& format,
                                                 MusicStream::Pace pace) {
  if (!mixer || !PcmSound::playable(format)) return nullptr;
  return std::unique_ptr<MixerWaveOut>(new MixerWaveOut(std::move(mixer), format, pace));
}

MixerWaveOut::MixerWaveOut(std::shared_ptr<AudioMixer> mixer, const WaveFormat& format, MusicStream::Pace pace)
    : mixer_(std::move(mixer)), format_(format), pace_(pace), device_(mixer_->openMusic()) {}

MixerWaveOut::~MixerWaveOut() { mixer_->closeMusic(device_); }

void MixerWaveOut::write(const uint8_t* data, std::size_t bytes, bool loop) {
  // Played where it lies: the caller keeps the buffer until reset().
  mixer_->writeMusic(device_, PcmSound::borrowWave(format_, data, bytes), loop);
}

void MixerWaveOut::writeFile(const std::filesystem::path& file, uint64_t offset, uint64_t bytes, bool loop) {
  // Whole frames only, as from a buffer; no frame at all is no sound.
  const std::size_t frames = static_cast<std::size_t>(bytes / format_.blockAlign);
  if (frames == 0) {
    mixer_->writeMusic(device_, PcmSound(), loop);
    return;
  }
  mixer_->writeMusic(device_, std::make_shared<MusicStream>(file, offset, format_, frames, loop, pace_));
}

void MixerWaveOut::pause() { mixer_->pauseMusic(device_); }

void MixerWaveOut::restart() { mixer_->restartMusic(device_); }

void MixerWaveOut::reset() { mixer_->resetMusic(device_); }

bool MixerWaveOut::stillPlaying() const { return mixer_->musicQueued(device_); }

}  // namespace platform
