// MusicStream: the music read from its file a little ahead of the speakers,
// so that nothing of it is held whole. A reader thread of its own reads the
// sound data in chunks, decodes them to 16-bit frames (as PcmSound does)
// and keeps a ring of a few hundred milliseconds filled; at the end of the
// data it goes on from the start when looping, so the frames come out as
// the endless sequence the looped buffer would give. The audio side takes
// frames from the ring without locking and without touching the disk: in
// real time it finds the ring empty rather than wait (a late disk costs a
// moment of silence, never a stalled callback); a driver that pulls the
// sound itself (headless, tests) waits for the reader instead, so what it
// hears never depends on timing. A file that cannot be opened, or that
// shrank under the reader, gives silence where its frames are missing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/Platform.h"

namespace platform {

class MusicStream {
 public:
  enum class Pace {
    RealTime,     // an audio callback: an empty ring is silence, never a wait
    WaitForData,  // a caller that pulls the sound: waits until the reader has the frames
  };
  static constexpr std::size_t kRingFrames = 16384;  // 0.37 s at 44.1 kHz
  static constexpr std::size_t kChunkBytes = 16384;  // one read from the file
  // The most frames one output frame takes: two to blend, or a step's worth
  // at the highest rate a sound may have.
  static constexpr std::size_t kMostFramesAtOnce = 16;

  // `frames` frames of `format` from byte `offset` of `file`. The file is
  // opened here, on the caller's thread; everything else is read by the
  // reader. Ring and chunk sizes in frames (0: the defaults) are for tests.
  MusicStream(const std::filesystem::path& file, uint64_t offset, const WaveFormat& format, std::size_t frames,
              bool loop, Pace pace, std::size_t ringFrames = 0, std::size_t chunkFrames = 0);
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  uint32_t rate() const { return rate_; }
  std::size_t frames() const { return frames_; }  // one pass through the data
  bool loop() const { return loop_; }

  // --- the audio side (one thread at a time) -----------------------------------
  // True when at least `count` frames are ready to be read (count is at most
  // kMostFramesAtOnce). Waits for them when paced to wait for data.
  bool ready(std::size_t count) {
    // Asked for every output frame: the common case stays inline.
    if (written_.load(std::memory_order_acquire) - taken_ >= count) return true;
    return awaitFrames(count);
  }
  // Channel c (0 left, 1 right) of the k-th ready frame; mono gives both the same.
  int16_t at(std::size_t k, int c) const {
    std::size_t slot = takenSlot_ + k;  // k < ringFrames_: one step back round at most
    if (slot >= ringFrames_) slot -= ringFrames_;
    return ring_[slot * 2 + c];
  }
  // Lets go of the first n ready frames.
  void drop(std::size_t n) {
    taken_ += n;
    takenSlot_ += n;
    while (takenSlot_ >= ringFrames_) takenSlot_ -= ringFrames_;
  }
  // Hands the room of the dropped frames to the reader (once per block of
  // output, not per frame), waking it when a chunk fits again.
  void release();

 private:
  // ready's slow path: none in real time; else waits for the reader.
  bool awaitFrames(std::size_t count);
  void readAhead();
  // Reads and decodes frames [first, first + count) of the data into the
  // ring from frame `to` on; missing bytes are silence.
  void fill(std::size_t first, std::size_t count, uint64_t to);

  std::ifstream file_;                  // the sound file, open from construction on
  uint64_t offset_ = 0;                 // byte of the file where the data starts
  WaveFormat format_;                   // as the data is laid out
  uint32_t rate_ = 0;                   // frames per second
  std::size_t frames_ = 0;              // whole frames in the data
  bool loop_ = false;                   // the data repeats without end
  Pace pace_ = Pace::RealTime;
  std::size_t ringFrames_ = 0;          // room in the ring, in frames
  std::size_t chunkFrames_ = 0;         // frames the reader reads at once
  std::vector<int16_t> ring_;           // stereo frames, interleaved
  std::vector<uint8_t> raw_;            // one chunk as read from the file (reader only)
  static constexpr uint64_t kNowhere = ~uint64_t{0};
  uint64_t filePos_ = 0;                // where the file stands (reader only); kNowhere: unknown
  std::atomic<uint64_t> written_{0};    // frames the reader has put in the ring
  std::atomic<uint64_t> released_{0};   // frames the audio side has given back
  uint64_t taken_ = 0;                  // frames the audio side has dropped (its own)
  std::size_t takenSlot_ = 0;           // taken_ modulo ringFrames_: the ring's first ready frame
  std::atomic<uint32_t> roomSignal_{0};  // bumped when room came (or at the end)
  std::atomic<uint32_t> dataSignal_{0};  // bumped when frames came
  std::atomic<bool> readerWaiting_{false};
  std::atomic<bool> stopping_{false};
  std::thread reader_;
};

}  // namespace platform
