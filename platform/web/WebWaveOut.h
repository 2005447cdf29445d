// WebWaveOut: the music device of the browser game. The stretch of PCM it
// is handed becomes one Web Audio buffer on the page, looped without a gap;
// pause keeps the position and restart goes on from it. The sound is held
// by the page, not by the game's memory; the page's AudioContext exists
// only after the player's first tap or key, and music asked for before
// then starts with it.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/Platform.h"

namespace platform {

class WebWaveOut : public WaveOut {
 public:
  // Takes every format the desktop's mixer plays; any other is refused
  // (null), and the music stays silent.
  static std::unique_ptr<WaveOut> open(const WaveFormat& format);
  ~WebWaveOut() override;

  void write(const uint8_t* data, std::size_t bytes, bool loop) override;
  void writeFile(const std::filesystem::path& file, uint64_t offset, uint64_t bytes, bool loop) override;
  void pause() override;
  void restart() override;
  void reset() override;
  bool stillPlaying() const override { return holding_; }

 private:
  explicit WebWaveOut(const WaveFormat& format) : format_(format) {}

  WaveFormat format_;
  bool holding_ = false;  // the page holds a buffer of ours
};

}  // namespace platform
