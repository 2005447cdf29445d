// The music read from its file as it plays; see MusicStream.h.
#include "platform/MusicStream.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/PcmSound.h"

namespace platform {

MusicStream::MusicStream(const std::filesystem::path& file, uint64_t offset, const WaveFormat& format,
                         std::size_t frames, bool loop, Pace pace, std::size_t ringFrames, std::size_t chunkFrames)
    : offset_(offset),
      format_(format),
      rate_(format.samplesPerSec),
      frames_(PcmSound::playable(format) ? frames : 0),
      loop_(loop),
      pace_(pace) {
  // Unbuffered: every chunk is read straight into raw_, and nothing of the
  // file is held but what the ring holds.
  file_.rdbuf()->pubsetbuf(nullptr, 0);
  file_.open(file, std::ios::binary);
  const std::size_t block = std::max<std::size_t>(format_.blockAlign, 1);
  chunkFrames_ = chunkFrames ? chunkFrames : std::max<std::size_t>(kChunkBytes / block, 1);
  // Room for a whole chunk beside what one output frame may need, so the
  // reader always has room while the audio side waits for frames.
  ringFrames_ = std::max(ringFrames ? ringFrames : kRingFrames, chunkFrames_ + kMostFramesAtOnce);
  ring_.assign(ringFrames_ * 2, 0);
  raw_.resize(chunkFrames_ * block);
  if (frames_ == 0) return;
  try {
    reader_ = std::thread([this] { readAhead(); });
  } catch (const std::system_error&) {
    // No thread to read with: no frames ever come, so there is no sound.
    frames_ = 0;
  }
}

MusicStream::~MusicStream() {
  stopping_.store(true);
  roomSignal_.fetch_add(1);
  roomSignal_.notify_all();
  if (reader_.joinable()) reader_.join();
}

bool MusicStream::awaitFrames(std::size_t count) {
  if (pace_ == Pace::RealTime || frames_ == 0) return false;
  // The reader needs the room of what was dropped to go on.
  release();
  for (;;) {
    const uint32_t seen = dataSignal_.load();
    if (written_.load() - taken_ >= count) return true;
    dataSignal_.wait(seen);
  }
}

void MusicStream::release() {
  released_.store(taken_);
  // Only a waiting reader is woken, and only once a whole chunk fits.
  if (!readerWaiting_.load()) return;
  if (ringFrames_ - (written_.load() - taken_) < chunkFrames_) return;
  if (readerWaiting_.exchange(false)) {
    roomSignal_.fetch_add(1);
    roomSignal_.notify_one();
  }
}

void MusicStream::readAhead() {
  uint64_t written = 0;
  std::size_t next = 0;  // frame of the data read next
  bool finished = false;
  for (;;) {
    const uint32_t seen = roomSignal_.load();
    readerWaiting_.store(true);
    if (stopping_.load()) return;
    const uint64_t room = ringFrames_ - (written - released_.load());
    if (finished || room < chunkFrames_) {
      roomSignal_.wait(seen);
      continue;
    }
    readerWaiting_.store(false);
    const std::size_t count = std::min(chunkFrames_, frames_ - next);
    fill(next, count, written);
    written += count;
    written_.store(written, std::memory_order_release);
    if (pace_ == Pace::WaitForData) {
      dataSignal_.fetch_add(1);
      dataSignal_.notify_all();
    }
    next += count;
    if (next == frames_) {
      next = 0;
      finished = !loop_;
    }
  }
}

void MusicStream::fill(std::size_t first, std::size_t count, uint64_t to) {
  const std::size_t bytes = count * format_.blockAlign;
  const uint64_t at = offset_ + static_cast<uint64_t>(first) * format_.blockAlign;
  std::size_t got = 0;
  if (file_.is_open()) {
    // Read on from where the last chunk ended; seek at the seam, at the
    // start, and after an end of file (a file cut short meanwhile), which
    // the stream must first be told to forget.
    if (!file_ || at != filePos_) {
      file_.clear();
      file_.seekg(static_cast<std::streamoff>(at));
      filePos_ = file_ ? at : kNowhere;
    }
    if (file_) {
      file_.read(reinterpret_cast<char*>(raw_.data()), static_cast<std::streamsize>(bytes));
      got = static_cast<std::size_t>(file_.gcount());
      filePos_ = file_ ? at + got : kNowhere;
    }
  }
  std::fill(raw_.begin() + static_cast<std::ptrdiff_t>(got), raw_.begin() + static_cast<std::ptrdiff_t>(bytes), 0);
  // 8-bit data is unsigned: its silence is 128, not 0.
  if (format_.bitsPerSample == 8)
    std::fill(raw_.begin() + static_cast<std::ptrdiff_t>(got), raw_.begin() + static_cast<std::ptrdiff_t>(bytes), 128);
  const int channels = format_.channels >= 2 ? 2 : 1;
  int16_t frame[2];
  std::size_t slot = static_cast<std::size_t>(to % ringFrames_);
  for (std::size_t f = 0; f < count; ++f, ++slot) {
    if (slot == ringFrames_) slot = 0;
    PcmSound::decodeFrames(format_, raw_.data() + f * format_.blockAlign, 1, frame);
    int16_t* out = &ring_[slot * 2];
    out[0] = frame[0];
    out[1] = channels == 2 ? frame[1] : frame[0];
  }
}

}  // namespace platform
