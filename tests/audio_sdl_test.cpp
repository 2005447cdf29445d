// The desktop's sound through SDL's real audio path, with SDL's "disk"
// driver standing in for the speakers: what reaches the device is written
// to a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>
#include <vector>

#include "audio_fake_platform.h"
#include "platform/sdl/SdlAudio.h"

using platform::AudioMixer;
using platform::SdlAudio;

namespace {

// Points SDL at a driver for the life of the object.
class AudioDriver {
 public:
  AudioDriver(const char* driver, const std::filesystem::path& file) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  ~AudioDriver() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

std::vector<int16_t> readSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Lets SDL's audio thread pull until the effect voice has played out.
void waitForEffectEnd(const SdlAudio& audio) {
  for (int i = 0; i < 500 && audio.mixer().effectPlaying(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(audio.mixer().effectPlaying());
}

}  // namespace

TEST(SdlAudioTest, AnEffectReachesTheDeviceSampleForSample) {
  AudioTempFolder folder("sdl_audio");
  const std::filesystem::path out = folder.path() / "device.raw";
  // A stereo ramp: left rising, right falling, nowhere silent.
  std::vector<int16_t> effect;
  for (int i = 0; i < 3000; ++i) {
    effect.push_back(static_cast<int16_t>(500 + i));
    effect.push_back(static_cast<int16_t>(-500 - i));
  }
  const std::filesystem::path file = folder.path() / "btnup.wav";
  writeFile(file, makeWav(effect, 2, AudioMixer::kRate));
  {
    AudioDriver driver("disk", out);
    SdlAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    audio.playEffect(file);
    waitForEffectEnd(audio);
  }
  const std::vector<int16_t> written = readSamples(out);
  auto at = std::search(written.begin(), written.end(), effect.begin(), effect.end());
  ASSERT_NE(at, written.end()) << "the effect never reached the device";
  // Before it, the device heard silence; after it, silence again.
  EXPECT_TRUE(std::all_of(written.begin(), at, [](int16_t s) { return s == 0; }));
  EXPECT_TRUE(std::all_of(at + effect.size(), written.end(), [](int16_t s) { return s == 0; }));
}

TEST(SdlAudioTest, OtherFormatsAreConvertedAndTheVolumeApplies) {
  AudioTempFolder folder("sdl_audio");
  const std::filesystem::path out = folder.path() / "device.raw";
  // 8-bit mono at 22050: SDL converts it to the device's 16-bit stereo at 44100.
  std::vector<uint8_t> wav = makeWav({}, 1, 22050);
  const uint8_t format8[] = {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0};
  std::copy(std::begin(format8), std::end(format8), wav.begin() + 20);
  const uint32_t frames = 2205;  // 0.1 s
  // A 441 Hz sine of amplitude 64 around 128.
  for (uint32_t i = 0; i < frames; ++i) {
    wav.push_back(static_cast<uint8_t>(128 + std::lround(64 * std::sin(2 * std::numbers::pi * 441 * i / 22050.0))));
  }
  const uint32_t riff = 36 + frames;
  std::memcpy(wav.data() + 4, &riff, 4);
  std::memcpy(wav.data() + 40, &frames, 4);
  const std::filesystem::path file = folder.path() / "blast.wav";
  writeFile(file, wav);

  struct Case {
    uint32_t volume;
    int minPeak;
    int maxPeak;
  };
  // Full scale of the sine is 64 * 256 = 16384; half volume halves it.
  for (const Case& c : {Case{0xffff, 15800, 17000}, Case{0x8000, 7900, 8500}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.volume);
    std::filesystem::remove(out);
    {
      AudioDriver driver("disk", out);
      SdlAudio audio;
      ASSERT_TRUE(audio.hasDevice());
      audio.setVolume(c.volume);
      audio.playEffect(file);
      waitForEffectEnd(audio);
    }
    const std::vector<int16_t> written = readSamples(out);
    ASSERT_FALSE(written.empty());
    int peak = 0;
    std::size_t first = written.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < written.size(); ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(written[i])));
      if (written[i] != 0) {
        first = std::min(first, i);
        last = i;
      }
    }
    EXPECT_GE(peak, c.minPeak);
    EXPECT_LE(peak, c.maxPeak);
    if (c.volume != 0) {
      // About 0.1 s of sound at the device's 44100 frames a second, both sides.
      const std::size_t frames44 = (last - first) / 2 + 1;
      EXPECT_GT(frames44, 4300u);
      EXPECT_LT(frames44, 4500u);
    }
  }
}

TEST(SdlAudioTest, WithoutAnAudioDeviceEverythingIsSilentAndHarmless) {
  AudioTempFolder folder("sdl_audio");
  const std::filesystem::path file = folder.path() / "btnup.wav";
  writeFile(file, makeWav(rampSamples(100), 1, AudioMixer::kRate));
  AudioDriver driver("no-such-driver", folder.path() / "unused.raw");
  SdlAudio audio;
  EXPECT_FALSE(audio.hasDevice());
  audio.playEffect(file);
  EXPECT_FALSE(audio.mixer().effectPlaying());
  platform::WaveFormat format;
  format.formatTag = 1;
  format.channels = 1;
  format.samplesPerSec = 44100;
  format.avgBytesPerSec = 88200;
  format.blockAlign = 2;
  format.bitsPerSample = 16;
  EXPECT_EQ(audio.openWaveOut(format), nullptr);
  audio.setVolume(0x1234);
  audio.setVolume(0xffff);
}
