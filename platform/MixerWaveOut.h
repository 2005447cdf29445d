// MixerWaveOut: the music's wave-output device on top of the AudioMixer's
// music voice, shared by the desktop and the headless backend. The format is
// fixed when the device is opened. Like the handheld's device, it plays the
// caller's buffer where it lies (16-bit PCM; other layouts are decoded once
// into the mixer's samples), so the buffer must stay until reset(); or it
// reads the sound from its file as it plays (MusicStream), paced for an
// audio callback or for a caller that pulls the sound itself.
#pragma once

#include <memory>

#include "platform/AudioMixer.h"
#include "platform/Platform.h"

namespace platform {

class MixerWaveOut : public WaveOut {
 public:
  // Null when the format cannot be played (the device refuses it).
  static std::unique_ptr<MixerWaveOut> open(std::shared_ptr<AudioMixer> mixer, const WaveFormat& format,
                                            MusicStream::Pace pace = MusicStream::Pace::WaitForData);
  ~MixerWaveOut() override;

  void write(const uint8_t* data, std::size_t bytes, bool loop) override;
  void writeFile(const std::filesystem::path& file, uint64_t offset, uint64_t bytes, bool loop) override;
  void pause() override;
  void restart() override;
  void reset() override;
  bool stillPlaying() const override;

 private:
  MixerWaveOut(std::shared_ptr<AudioMixer> mixer, const WaveFormat& format, MusicStream::Pace pace);

  std::shared_ptr<AudioMixer> mixer_;  // kept alive as long as the device
  WaveFormat format_;                  // as opened
  MusicStream::Pace pace_;             // how a stream from a file waits for its reader
  uint32_t device_ = 0;                // the mixer's number for this device
};

}  // namespace platform
