// The generated sound files beside the game: the music in the exact layout
// the music player reads, joining end to start without a click, and seven
// clean effects — and the generator writing the same bytes every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "audio_fake_platform.h"

namespace {

const std::filesystem::path kSoundDir = std::filesystem::path(KELO_BINARY_DIR) / "sound";
const char* const kEffects[] = {"btnup.wav", "clickcard.wav", "blast.wav", "hint.wav",
                                "shuffle.wav", "pass.wav", "gamefail.wav"};

std::vector<uint8_t> readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
  std::vector<uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}
uint16_t get16(const std::vector<uint8_t>& f, std::size_t at) { return static_cast<uint16_t>(f[at] | (f[at + 1] << 8)); }
uint32_t get32(const std::vector<uint8_t>& f, std::size_t at) { return get16(f, at) | (static_cast<uint32_t>(get16(f, at + 2)) << 16); }

// A WAV file as the player sees it: the fixed 44-byte header, then samples.
struct Wav {
  uint16_t channels = 0;
  uint32_t rate = 0;
  std::vector<int16_t> samples;  // interleaved
  double seconds() const { return channels && rate ? static_cast<double>(samples.size()) / channels / rate : 0; }
  int16_t at(std::size_t frame, int channel) const { return samples[frame * channels + channel]; }
  std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// Checks every field of the plain layout: RIFF, a 16-byte fmt chunk of
// 16-bit PCM, and the data chunk from byte 44 to the end of the file.
Wav readPlainWav(const std::filesystem::path& path) {
  Wav wav;
  const std::vector<uint8_t> f = readAll(path);
  EXPECT_GE(f.size(), 44u) << path;
  if (f.size() < 44) return wav;
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
  EXPECT_EQ(get32(f, 4), f.size() - 8);
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(get32(f, 16), 16u);
  EXPECT_EQ(get16(f, 20), 1) << "PCM";
  wav.channels = get16(f, 22);
  wav.rate = get32(f, 24);
  EXPECT_TRUE(wav.channels == 1 || wav.channels == 2);
  EXPECT_EQ(wav.rate, 44100u);
  EXPECT_EQ(get16(f, 32), wav.channels * 2) << "block alignment";
  EXPECT_EQ(get32(f, 28), wav.rate * wav.channels * 2) << "byte rate";
  EXPECT_EQ(get16(f, 34), 16) << "bits";
  EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data");
  EXPECT_EQ(get32(f, 40), f.size() - 44);
  EXPECT_EQ((f.size() - 44) % (2u * std::max<uint16_t>(wav.channels, 1)), 0u);
  wav.samples.resize((f.size() - 44) / 2);
  std::memcpy(wav.samples.data(), f.data() + 44, wav.samples.size() * 2);
  return wav;
}

struct Levels {
  int peak = 0;
  double mean = 0;
};

Levels levelsOf(const Wav& wav, int channel) {
  Levels l;
  double sum = 0;
  for (std::size_t i = 0; i < wav.frames(); ++i) {
    const int s = wav.at(i, channel);
    l.peak = std::max(l.peak, std::abs(s));
    sum += s;
  }
  l.mean = wav.frames() ? sum / static_cast<double>(wav.frames()) : 0;
  return l;
}

}  // namespace

TEST(SoundAssetsTest, EveryEffectIsACleanSixteenBitPcmWaveOfSensibleLength) {
  for (const char* name : kEffects) {
    SCOPED_TRACE(name);
    const Wav wav = readPlainWav(kSoundDir / name);
    ASSERT_FALSE(wav.samples.empty());
    EXPECT_GE(wav.seconds(), 0.03);
    EXPECT_LE(wav.seconds(), 3.0);
    for (int c = 0; c < wav.channels; ++c) {
      const Levels l = levelsOf(wav, c);
      EXPECT_GT(l.peak, 32768 / 4) << "loud enough to hear";
      EXPECT_LT(l.peak, 32768 * 95 / 100) << "headroom, no clipping";
      EXPECT_LT(std::abs(l.mean), 32768 * 0.005) << "no DC offset";
      // Starts and ends at silence: no click at either end.
      EXPECT_LT(std::abs(wav.at(0, c)), 100);
      EXPECT_LT(std::abs(wav.at(wav.frames() - 1, c)), 100);
    }
  }
}

TEST(SoundAssetsTest, MusicHasThePlainHeaderAndJoinsItsEndToItsStartWithoutAJump) {
  const Wav wav = readPlainWav(kSoundDir / "music.wav");
  ASSERT_EQ(wav.channels, 2);
  EXPECT_GE(wav.seconds(), 30.0);
  const std::size_t n = wav.frames();
  const std::size_t second = wav.rate;
  ASSERT_GT(n, 4 * second);
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const Levels l = levelsOf(wav, c);
    EXPECT_GT(l.peak, 32768 / 4);
    EXPECT_LT(l.peak, 32768 * 90 / 100);
    EXPECT_LT(std::abs(l.mean), 32768 * 0.002);
    // Steps and bends of the waveform in the last and the first second.
    int biggestStep = 0;
    int biggestBend = 0;
    for (std::size_t i = 2; i < n; ++i) {
      if (i > second && i < n - second) continue;
      biggestStep = std::max(biggestStep, std::abs(wav.at(i, c) - wav.at(i - 1, c)));
      biggestBend = std::max(biggestBend, std::abs(wav.at(i, c) - 2 * wav.at(i - 1, c) + wav.at(i - 2, c)));
    }
    // From the last sample to the first is one more ordinary step…
    const int seamStep = std::abs(wav.at(0, c) - wav.at(n - 1, c));
    EXPECT_LE(seamStep, biggestStep);
    // …and the waveform goes on in the direction it was heading.
    const int seamBend = std::abs(wav.at(0, c) - 2 * wav.at(n - 1, c) + wav.at(n - 2, c));
    EXPECT_LE(seamBend, biggestBend);
    const int nextBend = std::abs(wav.at(1, c) - 2 * wav.at(0, c) + wav.at(n - 1, c));
    EXPECT_LE(nextBend, biggestBend);
  }
  // Not silent at the seam: the loop joins mid-sound, so the test above means something.
  int nearSeam = 0;
  for (std::size_t i = n - 2000; i < n; ++i) nearSeam = std::max(nearSeam, std::abs(static_cast<int>(wav.at(i, 0))));
  EXPECT_GT(nearSeam, 500);
}

TEST(SoundAssetsTest, TheGeneratorWritesTheSameBytesEveryTime) {
  const std::filesystem::path generator = std::filesystem::path(KELO_BINARY_DIR) / "assets" / "sound" / "kelo-soundgen";
  ASSERT_TRUE(std::filesystem::exists(generator));
  AudioTempFolder again("soundgen");
  const std::string command = "\"" + generator.string() + "\" \"" + again.path().string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"btnup.wav", "clickcard.wav", "blast.wav", "hint.wav", "shuffle.wav", "pass.wav",
                           "gamefail.wav", "music.wav"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> built = readAll(kSoundDir / name);
    ASSERT_FALSE(built.empty());
    EXPECT_TRUE(built == readAll(again.path() / name));
  }
}
