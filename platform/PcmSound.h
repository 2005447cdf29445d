// PcmSound: a decoded sound ready for the mixer — signed 16-bit samples,
// one or two channels interleaved, at the rate it was recorded. Made from the
// PCM bytes and format of a WAV header (the music) or from a whole WAV file
// (the effects). Whatever cannot be played becomes an empty sound: a format
// that makes no sense, a truncated file, a missing file, anything that is
// not a readable regular file of at most kMaxFileBytes. 16-bit PCM of one
// or two channels can also be borrowed where it lies instead of copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/Platform.h"

namespace platform {

class PcmSound {
 public:
  // The largest sound file read: a minute and a half of 48 kHz stereo
  // floats; anything larger is no sound of this game.
  static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

  PcmSound() = default;  // empty: plays nothing
  PcmSound(uint32_t rate, int channels, std::vector<int16_t> samples);

  // True when a wave of this format can be turned into samples: PCM of 8,
  // 16, 24 or 32 bits or 32/64-bit float, 1..8 channels, a block alignment
  // of exactly one sample per channel, a rate of 1000..384000 per second.
  static bool playable(const WaveFormat& format);
  // The whole frames of `bytes` bytes of PCM in `format`. Channels beyond
  // two are dropped (the first two are left and right); 8-bit data is
  // unsigned, everything else signed little-endian; floats are clamped.
  static PcmSound fromWave(const WaveFormat& format, const uint8_t* data, std::size_t bytes);
  // The same for `frames` whole frames of a playable format, written to out:
  // two samples a frame from two channels or more, one from mono.
  static void decodeFrames(const WaveFormat& format, const uint8_t* data, std::size_t frames, int16_t* out);
  // The same sound, but 16-bit PCM of one or two channels is read where it
  // lies, not copied: the bytes must outlive the sound and every copy of it.
  static PcmSound borrowWave(const WaveFormat& format, const uint8_t* data, std::size_t bytes);
  // A RIFF WAVE file in memory: the first "fmt " and "data" chunks, found
  // by walking the chunk list (a data chunk that claims more than the file
  // holds is cut to what is there).
  static PcmSound fromWavBytes(const uint8_t* file, std::size_t bytes);
  static PcmSound fromWavFile(const std::filesystem::path& path);

  bool empty() const { return count() == 0; }
  uint32_t rate() const { return rate_; }
  int channels() const { return channels_; }
  std::size_t frames() const { return channels_ ? count() / channels_ : 0; }
  // The samples decoded into the sound's own memory (empty when borrowed).
  const std::vector<int16_t>& samples() const { return samples_; }
  bool borrowed() const { return borrowed_ != nullptr; }
  // Sample of channel c (0 left, 1 right) in frame f; mono gives the same
  // sample to both.
  int16_t at(std::size_t f, int c) const {
    const std::size_t i = f * channels_ + (channels_ == 2 ? c : 0);
    return borrowed_ ? borrowed_[i] : samples_[i];
  }

 private:
  std::size_t count() const { return borrowed_ ? borrowedCount_ : samples_.size(); }

  uint32_t rate_ = 0;                  // frames per second
  int32_t channels_ = 0;               // 1 or 2; 0 when empty
  std::vector<int16_t> samples_;       // frames x channels, interleaved
  const int16_t* borrowed_ = nullptr;  // someone else's samples, instead of samples_
  std::size_t borrowedCount_ = 0;
};

}  // namespace platform
