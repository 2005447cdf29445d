// Sound effects and the media set-up and shutdown; see Sound.h.
#include "app/Sound.h"

#include <array>
#include <filesystem>

#include "app/Globals.h"
#include "media/MusicPlayer.h"
#include "media/NumberImage.h"
#include "platform/Platform.h"

namespace {

// The effects in the order of their numbers, 1..7.
constexpr std::array<const char*, 7> kEffectFiles = {
    "sound/btnup.wav", "sound/clickcard.wav", "sound/blast.wav",    "sound/hint.wav",
    "sound/shuffle.wav", "sound/pass.wav",    "sound/gamefail.wav",
};

// Full paths, built once at set-up; empty before it and after shutdown.
std::array<std::filesystem::path, 7> effectPaths;

}  // namespace

void playSound(int effect) {
  if (!gSoundOn || effect < 1 || effect > 7 || !gInstance) return;
  const std::filesystem::path& file = effectPaths[effect - 1];
  if (!file.empty()) gInstance->playEffect(file);
}

void setUpMedia() {
  const std::filesystem::path folder = getDataFolder();
  // Queued on a paused device: silent until the first resume, which then
  // starts the music from its beginning.
  gMusic = new MusicPlayer(gInstance, folder / "sound/music.wav", true);
  gMusic->pause();
  gMusic->play();
  // Decoded once, now, so a tap never waits for a file.
  for (std::size_t i = 0; i < kEffectFiles.size(); ++i) {
    effectPaths[i] = folder / kEffectFiles[i];
    if (gInstance) gInstance->loadEffect(effectPaths[i]);
  }
  gScore = new NumberImage(316, appMedia(), 1);
}

void shutDownMedia() {
  delete gScore;
  gScore = nullptr;
  delete gMusic;  // stops and closes its device
  gMusic = nullptr;
  for (std::filesystem::path& file : effectPaths) file.clear();
}
