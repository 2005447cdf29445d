// Fuzzes the game's WAV readers: arbitrary bytes as a sound file, read the
// two ways the game reads its sounds — as an effect (the RIFF chunks walked
// to the first "fmt " and "data") and as the looping music (the fixed
// 44-byte header, the rest handed to the music device) — both through the
// headless platform and mixed into what would be heard, at whatever rate the
// file claims. A decoded sound is whole frames of one or two channels at a
// sane rate, never more samples than the file's bytes can hold; nothing
// reads or writes out of bounds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/Globals.h"
#include "media/MusicPlayer.h"
#include "platform/PcmSound.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The file the readers open: in memory-backed /dev/shm when there is one,
// written without any sync.
const std::filesystem::path& scratchFile() {
  static const std::filesystem::path file = [] {
    std::error_code ec;
    std::filesystem::path folder = "/dev/shm";
    if (!std::filesystem::is_directory(folder, ec)) folder = std::filesystem::temp_directory_path();
    return folder / ("kelo-wav-fuzz-" + std::to_string(getpid()) + ".wav");
  }();
  return file;
}

struct RemoveScratch {
  ~RemoveScratch() {
    std::error_code ec;
    std::filesystem::remove(scratchFile(), ec);
  }
} removeScratch;

// Frames mixed after each start: enough to cross a short sound's end and
// a looped one's seam at the higher rates, where the mixer steps through
// several of the sound's frames for each one it puts out.
constexpr std::size_t kMixFrames = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::HeadlessPlatform headless;
  gInstance = &headless;

  const platform::PcmSound effect = platform::PcmSound::fromWavBytes(data, size);
  if (!effect.empty()) {
    check(effect.channels() == 1 || effect.channels() == 2);
    check(effect.rate() >= 1000 && effect.rate() <= 384000);
    check(effect.samples().size() == effect.frames() * effect.channels());
    // At least one byte of the file per sample of every channel kept.
    check(effect.samples().size() <= size);
  }

  {
    std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  headless.playEffect(scratchFile());
  headless.audio().mix(kMixFrames);
  {
    MusicPlayer music(gInstance, scratchFile(), true);
    music.play();
    headless.audio().mix(kMixFrames);
    music.pause();
    music.resume();
    headless.audio().mix(kMixFrames);
  }
  headless.audio().clearCalls();
  gInstance = nullptr;
  return 0;
}
