// The decoded effects; see EffectBank.h.
#include "platform/EffectBank.h"

namespace platform {

std::shared_ptr<const PcmSound> EffectBank::get(const std::filesystem::path& file) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = sounds_.find(file);
  if (found != sounds_.end()) return found->second;
  // Decoded while the lock is held, so callers asking for one file at once decode it only once,
  // and whatever fromWavFile returned is kept and shared by every later call.
  auto sound = std::make_shared<const PcmSound>(PcmSound::fromWavFile(file));
  sounds_.emplace(file, sound);
  return sound;
}

std::size_t EffectBank::size() const {
  std::lock_guard<std::mutex> guard(lock_);
  return sounds_.size();
}

}  // namespace platform
