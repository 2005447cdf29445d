// Decoding of WAV data into the mixer's 16-bit samples; see PcmSound.h.
#include "platform/PcmSound.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

// Format tags as read from the fmt chunk. Only kTagPcm and kTagFloat pass playable. kTagExtensible
// is replaced by its sub-format tag before that check.
constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;

// Little-endian reads, built byte by byte, so the result is the same on any host byte order.
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int16_t clampToShort(double v) {
  // Floats run -1..1; anything louder or not a number is held at the rails.
  if (!(v == v)) return 0;
  // Scaling by 32767 maps 1.0 to 32767 and -1.0 to -32767. A louder 1.5 rounds to 49151 and is
  // held at 32767 by the clamp.
  const double scaled = std::round(v * 32767.0);
  return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

// One sample of `bits` bits at p, as 16 bits.
int16_t decodeSample(uint16_t tag, int bits, const uint8_t* p) {
  // playable admits only 32 or 64 bits for floats, so anything but 32 is read as an eight-byte
  // double.
  if (tag == kTagFloat) {
    if (bits == 32) {
      float f;
      uint32_t u = read32(p);
      // memcpy moves the assembled bits into a float without breaking aliasing rules.
      std::memcpy(&f, &u, sizeof f);
      return clampToShort(f);
    }
    uint64_t u = static_cast<uint64_t>(read32(p)) | (static_cast<uint64_t>(read32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return clampToShort(d);
  }
  switch (bits) {
    // 8-bit data is unsigned around 128: byte 0 gives -32768, 128 gives 0, and 255 gives 32512.
    case 8: return static_cast<int16_t>((p[0] - 128) * 256);
    case 16: return static_cast<int16_t>(read16(p));
    case 24: return static_cast<int16_t>(read16(p + 1));  // the top two bytes
    default: return static_cast<int16_t>(read16(p + 2));  // 32 bits
  }
}

}  // namespace

PcmSound::PcmSound(uint32_t rate, int channels, std::vector<int16_t> samples)
    : rate_(rate), channels_(channels), samples_(std::move(samples)) {
  // Any channel count but 1 or 2 makes an empty sound.
  if (channels_ != 1 && channels_ != 2) {
    channels_ = 0;
    samples_.clear();
  }
  // Cuts a trailing partial frame, so 7 stereo samples become 6.
  samples_.resize(channels_ ? samples_.size() / channels_ * channels_ : 0);
  // Clearing channels on empty samples keeps frames() at 0 and empty() true together.
  if (samples_.empty()) channels_ = 0;
}

bool PcmSound::playable(const WaveFormat& format) {
  bool bitsOk = false;
  if (format.formatTag == kTagPcm) {
    bitsOk = format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
             format.bitsPerSample == 24 || format.bitsPerSample == 32;
  } else if (format.formatTag == kTagFloat) {
    bitsOk = format.bitsPerSample == 32 || format.bitsPerSample == 64;
  }
  // blockAlign must be exactly channels times the sample size, so frames have no padding.
  // decodeFrames steps by blockAlign on that basis.
  return bitsOk && format.channels >= 1 && format.channels <= 8 &&
         format.blockAlign == format.channels * (format.bitsPerSample / 8) &&
         format.samplesPerSec >= 1000 && format.samplesPerSec <= 384000;
}

PcmSound PcmSound::fromWave(const WaveFormat& format, const uint8_t* data, std::size_t bytes) {
  if (!playable(format) || !data) return {};
  // A trailing partial frame is ignored: 10 bytes of 16-bit stereo (blockAlign 4) give 2 frames.
  const std::size_t frames = bytes / format.blockAlign;
  if (frames == 0) return {};
  const int outChannels = format.channels >= 2 ? 2 : 1;
  std::vector<int16_t> samples(frames * outChannels);
  decodeFrames(format, data, frames, samples.data());
  return PcmSound(format.samplesPerSec, outChannels, std::move(samples));
}

void PcmSound::decodeFrames(const WaveFormat& format, const uint8_t* data, std::size_t frames, int16_t* out) {
  const int outChannels = format.channels >= 2 ? 2 : 1;
  const int sampleBytes = format.bitsPerSample / 8;
  for (std::size_t f = 0; f < frames; ++f) {
    const uint8_t* frame = data + f * format.blockAlign;
    // Channels past the second are skipped because each frame is reached by stepping blockAlign,
    // not by counting decoded samples.
    for (int c = 0; c < outChannels; ++c)
      out[f * outChannels + c] = decodeSample(format.formatTag, format.bitsPerSample, frame + c * sampleBytes);
  }
}

PcmSound PcmSound::borrowWave(const WaveFormat& format, const uint8_t* data, std::size_t bytes) {
  // Borrowing needs the bytes to already be int16_t samples: a little-endian host, 16-bit PCM, one
  // or two channels, and an address aligned for int16_t. Anything else is copied and decoded by
  // fromWave.
  const bool inPlace = std::endian::native == std::endian::little && format.formatTag == kTagPcm &&
                       format.bitsPerSample == 16 && (format.channels == 1 || format.channels == 2) &&
                       reinterpret_cast<uintptr_t>(data) % alignof(int16_t) == 0;
  if (!inPlace || !playable(format) || !data) return fromWave(format, data, bytes);
  const std::size_t frames = bytes / format.blockAlign;
  if (frames == 0) return {};
  PcmSound sound;
  sound.rate_ = format.samplesPerSec;
  sound.channels_ = format.channels;
  // Only the pointer is kept, so the caller's bytes must outlive this sound and its copies.
  sound.borrowed_ = reinterpret_cast<const int16_t*>(data);
  sound.borrowedCount_ = frames * format.channels;
  return sound;
}

PcmSound PcmSound::fromWavBytes(const uint8_t* file, std::size_t bytes) {
  // Twelve bytes cover the RIFF tag, its size field and the WAVE tag.
  if (!file || bytes < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0) {
    return {};
  }
  WaveFormat format;
  bool haveFormat = false;
  std::size_t at = 12;
  // The step check below only advances at while the next header starts before the end, so bytes -
  // at never underflows.
  while (bytes - at >= 8) {
    const uint8_t* chunk = file + at;
    // room is what actually follows this chunk's 8-byte header, which may be less than the size
    // the chunk claims.
    const std::size_t room = bytes - at - 8;
    const std::size_t size = read32(chunk + 4);
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
      // Both the claimed size and the bytes present must hold the 16-byte basic format.
      if (size < 16 || room < 16) return {};
      format.formatTag = read16(body);
      format.channels = read16(body + 2);
      format.samplesPerSec = read32(body + 4);
      format.avgBytesPerSec = read32(body + 8);
      format.blockAlign = read16(body + 12);
      format.bitsPerSample = read16(body + 14);
      // The extensible layout names the real coding in its sub-format.
      if (format.formatTag == kTagExtensible) {
        if (size < 26 || room < 26) return {};
        // The sub-format starts 24 bytes into the extensible body, and its first two bytes carry
        // the real format tag.
        format.formatTag = read16(body + 24);
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A data chunk that comes before any fmt chunk cannot be decoded.
      if (!haveFormat) return {};
      return fromWave(format, body, std::min(size, room));
    }
    // Chunks are padded to an even length.
    const std::size_t step = size + (size & 1);
    // Stops when the next chunk header would start at or past the end of the file.
    if (step >= room) break;
    at += 8 + step;
  }
  return {};
}

PcmSound PcmSound::fromWavFile(const std::filesystem::path& path) {
  // A folder, a pipe or a device is no sound file: opening one could block
  // or read without end.
  std::error_code error;
  // The error_code overloads report failure in error instead of throwing.
  if (!std::filesystem::is_regular_file(path, error) || error) return {};
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // The size is checked before the buffer is allocated, so at most kMaxFileBytes is ever
  // allocated.
  if (error || size == 0 || size > kMaxFileBytes) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<uint8_t> file(static_cast<std::size_t>(size));
  // A file that shrank meanwhile is read as far as it goes.
  in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(size));
  // gcount is the number of bytes actually read.
  file.resize(static_cast<std::size_t>(in.gcount()));
  return fromWavBytes(file.data(), file.size());
}

}  // namespace platform
