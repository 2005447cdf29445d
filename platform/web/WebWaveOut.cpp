// WebWaveOut: see WebWaveOut.h.
#include "platform/web/WebWaveOut.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <vector>

#include "platform/PcmSound.h"

// The page side (kelo-library.js).
extern "C" {
void kelo_page_music_write(const int16_t* samples, int frames, int channels, int rate, int loop);
void kelo_page_music_pause();
void kelo_page_music_restart();
void kelo_page_music_reset();
}

namespace platform {

std::unique_ptr<WaveOut> WebWaveOut::open(const WaveFormat& format) {
  if (!PcmSound::playable(format)) return nullptr;
  return std::unique_ptr<WaveOut>(new WebWaveOut(format));
}

WebWaveOut::~WebWaveOut() { reset(); }

void WebWaveOut::write(const uint8_t* data, std::size_t bytes, bool loop) {
  // Decoded as the desktop's mixer decodes it (16-bit, one or two
  // channels); the page copies the samples into its own buffer before
  // this returns.
  const PcmSound sound = PcmSound::fromWave(format_, data, bytes);
  const std::size_t frames = std::min<std::size_t>(sound.frames(), std::numeric_limits<int>::max());
  kelo_page_music_write(sound.samples().data(), static_cast<int>(frames), sound.channels(),
                        static_cast<int>(sound.rate()), loop ? 1 : 0);
  holding_ = true;
}

void WebWaveOut::writeFile(const std::filesystem::path& file, uint64_t offset, uint64_t bytes, bool loop) {
  // The page holds the sound whole (Web Audio plays from memory); a file
  // that cannot be read, or is shorter than said, plays silence.
  std::vector<uint8_t> sound;
  std::ifstream in(file, std::ios::binary);
  if (in && bytes <= static_cast<uint64_t>(std::numeric_limits<int>::max()) &&
      in.seekg(static_cast<std::streamoff>(offset))) {
    sound.resize(static_cast<std::size_t>(bytes));
    if (!in.read(reinterpret_cast<char*>(sound.data()), static_cast<std::streamsize>(sound.size()))) sound.clear();
  }
  write(sound.data(), sound.size(), loop);
}

void WebWaveOut::pause() { kelo_page_music_pause(); }

void WebWaveOut::restart() { kelo_page_music_restart(); }

void WebWaveOut::reset() {
  if (!holding_) return;
  kelo_page_music_reset();
  holding_ = false;
}

}  // namespace platform
