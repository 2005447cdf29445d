// EffectBank: the sound effects as the mixer plays them, each WAV file read
// and decoded once (by PcmSound, the one decoder of the desktop and the
// headless sound) and kept for every later play. A file that cannot be
// played is kept as silence, so a bad file is not read again either.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/PcmSound.h"

namespace platform {

class EffectBank {
 public:
  // The decoded sound of a file; read and decoded now unless it is held
  // already. Never null; empty when the file cannot be played.
  std::shared_ptr<const PcmSound> get(const std::filesystem::path& file);
  std::size_t size() const;

 private:
  mutable std::mutex lock_;
  std::map<std::filesystem::path, std::shared_ptr<const PcmSound>> sounds_;
};

}  // namespace platform
