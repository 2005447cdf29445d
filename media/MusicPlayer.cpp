// The looping music player; see MusicPlayer.h.
#include "media/MusicPlayer.h"

#include <fstream>
#include <limits>

#include "app/Globals.h"

namespace {

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

MusicPlayer::MusicPlayer(const std::filesystem::path& path, bool loop) {
  // A folder, a pipe or a device is no music: opening one could block or
  // read without end. Nor is anything past kMaxFileBytes.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || error) return;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  if (error || bytes > kMaxFileBytes) return;
  std::ifstream file(path, std::ios::binary);
  if (!file) return;
  file.seekg(0, std::ios::end);
  const std::streamoff end = file.tellg();
  file.seekg(0, std::ios::beg);
  // The buffer length is 32 bits wide, and the header must be all there:
  // a shorter file would have the device read before the data's start.
  if (end < static_cast<std::streamoff>(kHeaderBytes) ||
      end > static_cast<std::streamoff>(std::numeric_limits<uint32_t>::max())) {
    return;
  }
  size_ = static_cast<uint32_t>(end);
  data_.resize(size_);
  if (!file.read(reinterpret_cast<char*>(data_.data()), size_)) {
    data_.clear();
    size_ = 0;
    return;
  }
  file.close();

  // The fixed layout: format chunk of 16 bytes at 20, data from byte 44.
  const uint8_t* h = data_.data();
  format_.formatTag = read16(h + 20);
  format_.channels = read16(h + 22);
  format_.samplesPerSec = read32(h + 24);
  format_.avgBytesPerSec = read32(h + 28);
  format_.blockAlign = read16(h + 32);
  format_.bitsPerSample = read16(h + 34);

  header_.data = data_.data() + kHeaderBytes;
  header_.bufferLength = size_ - kHeaderBytes;
  header_.bytesRecorded = 0;
  header_.user = loop ? 1 : 0;
  header_.flags = loop ? (kBeginLoop | kEndLoop) : 0;
  header_.loops = loop ? 0xFFFFFFFFu : 0;

  // The device refuses a format it cannot play; the player then stays silent.
  if (gInstance) device_ = gInstance->openWaveOut(format_);
}

MusicPlayer::~MusicPlayer() { stop(); }

void MusicPlayer::play() {
  if (device_) device_->write(header_.data, header_.bufferLength, header_.flags != 0);
}

void MusicPlayer::pause() {
  if (device_) device_->pause();
}

void MusicPlayer::resume() {
  if (device_) device_->restart();
}

void MusicPlayer::stop() {
  if (!device_) return;
  device_->reset();
  // The buffer may only be let go once the device has given it back.
  while (device_->stillPlaying()) {
    if (gInstance) gInstance->sleepMs(10);
  }
  device_.reset();
}
