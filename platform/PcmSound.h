// PcmSound: a decoded sound ready for the mixer — signed 16-bit samples,
// one or two channels interleaved, at the rate it was recorded. Made from the
// PCM bytes and format of a WAV header (the music) or from a whole WAV file
// (the effects). Whatever cannot be played becomes an empty sound: a format
// that makes no sense, a truncated file, a missing file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/Platform.h"

namespace platform {

class PcmSound {
 public:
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
  // A RIFF WAVE file in memory: the first "fmt " and "data" chunks, found
  // by walking the chunk list (a data chunk that claims more than the file
  // holds is cut to what is there).
  static PcmSound fromWavBytes(const uint8_t* file, std::size_t bytes);
  static PcmSound fromWavFile(const std::filesystem::path& path);

  bool empty() const { return samples_.empty(); }
  uint32_t rate() const { return rate_; }
  int channels() const { return channels_; }
  std::size_t frames() const { return channels_ ? samples_.size() / channels_ : 0; }
  const std::vector<int16_t>& samples() const { return samples_; }
  // Sample of channel c (0 left, 1 right) in frame f; mono gives the same
  // sample to both.
  int16_t at(std::size_t f, int c) const { return samples_[f * channels_ + (channels_ == 2 ? c : 0)]; }

 private:
  uint32_t rate_ = 0;             // frames per second
  int32_t channels_ = 0;          // 1 or 2; 0 when empty
  std::vector<int16_t> samples_;  // frames x channels, interleaved
};

}  // namespace platform
