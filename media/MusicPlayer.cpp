// The looping music player; see MusicPlayer.h.
#include "media/MusicPlayer.h"

#include <fstream>


namespace {

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

MusicPlayer::MusicPlayer(platform::Platform* platform, const std::filesystem::path& path, bool loop)
    : platform_(platform), wanted_(path), loop_(loop) {
  open();
}

void MusicPlayer::open() {
  const std::filesystem::path& path = wanted_;
  // A folder, a pipe or a device is no music: opening one could block or
  // read without end. Nor is anything past kMaxFileBytes.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error) || error) return;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  if (error || bytes > kMaxFileBytes) return;
  // The header must be all there: a shorter file would have the device
  // read before the data's start.
  if (bytes < kHeaderBytes) return;
  std::ifstream file(path, std::ios::binary);
  uint8_t h[kHeaderBytes];
  if (!file || !file.read(reinterpret_cast<char*>(h), kHeaderBytes)) return;
  file.close();
  path_ = path;
  size_ = static_cast<uint32_t>(bytes);

  // The fixed layout: format chunk of 16 bytes at 20, data from byte 44.
  format_.formatTag = read16(h + 20);
  format_.channels = read16(h + 22);
  format_.samplesPerSec = read32(h + 24);
  format_.avgBytesPerSec = read32(h + 28);
  format_.blockAlign = read16(h + 32);
  format_.bitsPerSample = read16(h + 34);

  header_.data = nullptr;
  header_.bufferLength = size_ - kHeaderBytes;
  header_.bytesRecorded = 0;
  header_.user = loop_ ? 1 : 0;
  header_.flags = loop_ ? (kBeginLoop | kEndLoop) : 0;
  header_.loops = loop_ ? 0xFFFFFFFFu : 0;

  // The device refuses a format it cannot play; the player then stays silent.
  if (platform_) device_ = platform_->openWaveOut(format_);
}

MusicPlayer::~MusicPlayer() { stop(); }

void MusicPlayer::play() {
  if (device_)
    device_->writeFile(path_, kHeaderBytes, header_.bufferLength, header_.flags != 0);
  else
    playAsked_ = true;
}

void MusicPlayer::pause() {
  if (device_) device_->pause();
}

void MusicPlayer::resume() {
  if (!device_ && playAsked_) {
    // Queued paused, as at set-up: the restart below starts it at the top.
    open();
    if (device_) {
      playAsked_ = false;
      device_->pause();
      play();
    }
  }
  if (device_) device_->restart();
}

void MusicPlayer::stop() {
  playAsked_ = false;
  if (!device_) return;
  device_->reset();
  // The player may only go once the device has given the sound back.
  while (device_->stillPlaying()) {
    if (platform_) platform_->sleepMs(10);
  }
  device_.reset();
}
