// The sound mixer shared by the desktop and the headless backend, and the
// decoding of WAV data into its samples.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "audio_fake_platform.h"
#include "platform/AudioMixer.h"
#include "platform/MixerWaveOut.h"
#include "platform/PcmSound.h"

using platform::AudioMixer;
using platform::PcmSound;
using platform::WaveFormat;

namespace {

std::vector<uint8_t> floatBytes(std::initializer_list<float> values) {
  std::vector<uint8_t> out;
  for (float v : values) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

// Left channel of interleaved stereo.
std::vector<int16_t> left(const std::vector<int16_t>& stereo) {
  std::vector<int16_t> out;
  for (std::size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

std::vector<int16_t> pull(AudioMixer& mixer, std::size_t frames) {
  std::vector<int16_t> out(frames * 2, 0x5555);  // garbage that mix must overwrite
  mixer.mix(out.data(), frames);
  return out;
}

PcmSound mono(const std::vector<int16_t>& samples, uint32_t rate = AudioMixer::kRate) {
  return PcmSound(rate, 1, samples);
}

}  // namespace

// --- decoding ------------------------------------------------------------------

struct DecodeCase {
  const char* name;
  WaveFormat format;
  std::vector<uint8_t> bytes;
  int channels;                  // of the decoded sound
  std::vector<int16_t> samples;  // interleaved
};

TEST(PcmSoundTest, DecodesEveryPcmAndFloatLayoutToSixteenBits) {
  const std::vector<DecodeCase> cases = {
      {"8-bit is unsigned around 128", pcmFormat(1, 1, 8), {0x80, 0xFF, 0x00, 0x81}, 1, {0, 32512, -32768, 256}},
      {"16-bit stereo little-endian", pcmFormat(1, 2, 16), {0x34, 0x12, 0xCC, 0xED}, 2, {0x1234, -0x1234}},
      {"24-bit keeps the top two bytes", pcmFormat(1, 1, 24), {0xFF, 0x34, 0x12, 0x00, 0x00, 0x80}, 1, {0x1234, -32768}},
      {"32-bit keeps the top two bytes", pcmFormat(1, 1, 32), {0xFF, 0xFF, 0x34, 0x12}, 1, {0x1234}},
      {"float is clamped to the rails", pcmFormat(3, 1, 32), floatBytes({0.5f, 2.0f, -2.0f, -1.0f}), 1,
       {16384, 32767, -32768, -32767}},
      {"beyond two channels only left and right stay", pcmFormat(1, 3, 16), {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}, 2,
       {1, 2, 4, 5}},
      {"a partial last frame is dropped", pcmFormat(1, 2, 16), {1, 0, 2, 0, 3, 0}, 2, {1, 2}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    PcmSound s = PcmSound::fromWave(c.format, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(s.channels(), c.channels);
    EXPECT_EQ(s.rate(), c.format.samplesPerSec);
    EXPECT_EQ(s.samples(), c.samples);
  }
}

TEST(PcmSoundTest, RefusesFormatsThatMakeNoSense) {
  struct Case {
    const char* name;
    WaveFormat format;
  };
  WaveFormat badAlign = pcmFormat(1, 2, 16);
  badAlign.blockAlign = 2;
  const std::vector<Case> cases = {
      {"compressed coding", pcmFormat(2, 1, 16)},
      {"12 bits", pcmFormat(1, 1, 12)},
      {"16-bit float", pcmFormat(3, 1, 16)},
      {"no channels", pcmFormat(1, 0, 16)},
      {"nine channels", pcmFormat(1, 9, 16)},
      {"block alignment not one frame", badAlign},
      {"rate zero", pcmFormat(1, 1, 16, 0)},
      {"absurd rate", pcmFormat(1, 1, 16, 1000000000)},
      {"all zero", WaveFormat{}},
  };
  const std::vector<uint8_t> bytes(64, 0x40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(PcmSound::playable(c.format));
    EXPECT_TRUE(PcmSound::fromWave(c.format, bytes.data(), bytes.size()).empty());
    EXPECT_EQ(platform::MixerWaveOut::open(std::make_shared<AudioMixer>(), c.format), nullptr);
  }
}

TEST(PcmSoundTest, WalksTheChunksOfAWavFile) {
  // An odd-sized chunk before "fmt " (padded to even) and one between fmt and data.
  std::vector<uint8_t> plain = makeWav({100, -100, 200}, 1, 22050);
  std::vector<uint8_t> file(plain.begin(), plain.begin() + 12);
  const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  file.insert(file.end(), list, list + sizeof list);
  file.insert(file.end(), plain.begin() + 12, plain.begin() + 36);  // fmt chunk
  const uint8_t fact[] = {'f', 'a', 'c', 't', 4, 0, 0, 0, 3, 0, 0, 0};
  file.insert(file.end(), fact, fact + sizeof fact);
  file.insert(file.end(), plain.begin() + 36, plain.end());  // data chunk
  PcmSound s = PcmSound::fromWavBytes(file.data(), file.size());
  EXPECT_EQ(s.rate(), 22050u);
  EXPECT_EQ(s.samples(), (std::vector<int16_t>{100, -100, 200}));

  // A data chunk that claims more than the file holds is cut to what is there.
  std::vector<uint8_t> cut = plain;
  cut.resize(cut.size() - 3);  // one and a half samples missing
  EXPECT_EQ(PcmSound::fromWavBytes(cut.data(), cut.size()).samples(), (std::vector<int16_t>{100}));

  // Every shorter prefix of the file is read without going past its end.
  for (std::size_t n = 0; n < plain.size(); ++n) {
    std::vector<uint8_t> prefix(plain.begin(), plain.begin() + n);
    EXPECT_LE(PcmSound::fromWavBytes(prefix.data(), prefix.size()).samples().size(), 2u) << n;
  }

  std::vector<uint8_t> notWave = plain;
  std::memcpy(notWave.data() + 8, "AVI ", 4);
  EXPECT_TRUE(PcmSound::fromWavBytes(notWave.data(), notWave.size()).empty());
  // The data before any format cannot be understood.
  std::vector<uint8_t> dataFirst(plain.begin(), plain.begin() + 12);
  dataFirst.insert(dataFirst.end(), plain.begin() + 36, plain.end());
  dataFirst.insert(dataFirst.end(), plain.begin() + 12, plain.begin() + 36);
  EXPECT_TRUE(PcmSound::fromWavBytes(dataFirst.data(), dataFirst.size()).empty());
  EXPECT_TRUE(PcmSound::fromWavFile("no/such/file.wav").empty());
}

// --- effect voice -------------------------------------------------------------

TEST(AudioMixerTest, EffectPlaysSampleForSampleOnBothSidesThenFallsSilent) {
  AudioMixer mixer;
  mixer.playEffect(mono({10, 20, -30}));
  EXPECT_TRUE(mixer.effectPlaying());
  EXPECT_EQ(pull(mixer, 5), (std::vector<int16_t>{10, 10, 20, 20, -30, -30, 0, 0, 0, 0}));
  EXPECT_FALSE(mixer.effectPlaying());
  EXPECT_EQ(pull(mixer, 2), (std::vector<int16_t>(4, 0)));
}

TEST(AudioMixerTest, ANewEffectCutsOffTheOneStillPlaying) {
  AudioMixer mixer;
  mixer.playEffect(mono(rampSamples(100, 1000)));
  pull(mixer, 10);
  mixer.playEffect(mono({-5, -6}));
  // Only the new effect is heard, from its start; the old one does not come back.
  EXPECT_EQ(left(pull(mixer, 4)), (std::vector<int16_t>{-5, -6, 0, 0}));
  // An empty sound (a file that could not be read) silences the voice too.
  mixer.playEffect(mono(rampSamples(100, 1000)));
  mixer.playEffect(PcmSound());
  EXPECT_EQ(left(pull(mixer, 3)), (std::vector<int16_t>(3, 0)));
}

TEST(AudioMixerTest, StereoEffectKeepsItsSides) {
  AudioMixer mixer;
  mixer.playEffect(PcmSound(AudioMixer::kRate, 2, {1, -1, 2, -2}));
  EXPECT_EQ(pull(mixer, 2), (std::vector<int16_t>{1, -1, 2, -2}));
}

// --- music voice --------------------------------------------------------------

TEST(AudioMixerTest, MusicQueuedOnAPausedDeviceStartsAtItsFirstSampleOnRestart) {
  AudioMixer mixer;
  const uint32_t device = mixer.openMusic();
  mixer.pauseMusic(device);
  mixer.writeMusic(device, mono(rampSamples(1000)), true);
  EXPECT_EQ(left(pull(mixer, 50)), std::vector<int16_t>(50, 0));
  EXPECT_EQ(mixer.musicFrame(), 0u);
  mixer.restartMusic(device);
  std::vector<int16_t> heard = left(pull(mixer, 3));
  EXPECT_EQ(heard, (std::vector<int16_t>{1000, 1001, 1002}));
}

TEST(AudioMixerTest, PauseHoldsThePlaceAndRestartGoesOnFromIt) {
  AudioMixer mixer;
  const uint32_t device = mixer.openMusic();
  mixer.writeMusic(device, mono(rampSamples(1000)), true);
  pull(mixer, 321);
  mixer.pauseMusic(device);
  EXPECT_EQ(left(pull(mixer, 100)), std::vector<int16_t>(100, 0));
  mixer.pauseMusic(device);  // pausing twice changes nothing
  mixer.restartMusic(device);
  EXPECT_EQ(left(pull(mixer, 2)), (std::vector<int16_t>{1321, 1322}));
}

TEST(AudioMixerTest, LoopSeamRepeatsTheDataExactly) {
  AudioMixer mixer;
  const uint32_t device = mixer.openMusic();
  const std::vector<int16_t> data = rampSamples(997, -400);
  mixer.writeMusic(device, mono(data), true);
  // Pulled in uneven blocks, as an audio thread would.
  std::vector<int16_t> heard;
  for (std::size_t block : {500u, 1u, 1024u, 700u, 271u}) {
    std::vector<int16_t> part = left(pull(mixer, block));
    heard.insert(heard.end(), part.begin(), part.end());
  }
  ASSERT_EQ(heard.size(), 2496u);
  for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], data[i % data.size()]) << i;
  EXPECT_TRUE(mixer.musicQueued(device));
}

TEST(AudioMixerTest, OneShotMusicPlaysOnceAndGivesTheBufferBack) {
  AudioMixer mixer;
  const uint32_t device = mixer.openMusic();
  mixer.writeMusic(device, mono({7, 8, 9}), false);
  EXPECT_EQ(left(pull(mixer, 5)), (std::vector<int16_t>{7, 8, 9, 0, 0}));
  EXPECT_FALSE(mixer.musicQueued(device));
}

TEST(AudioMixerTest, ResetDropsTheBufferAndALaterDeviceTakesTheVoice) {
  AudioMixer mixer;
  const uint32_t first = mixer.openMusic();
  mixer.writeMusic(first, mono({5, 5, 5, 5}), true);
  mixer.resetMusic(first);
  EXPECT_FALSE(mixer.musicQueued(first));
  EXPECT_EQ(left(pull(mixer, 2)), std::vector<int16_t>(2, 0));

  mixer.writeMusic(first, mono({5, 5}), true);
  const uint32_t second = mixer.openMusic();
  mixer.writeMusic(second, mono({9}), true);
  // The first device has lost the voice: its calls do nothing.
  mixer.pauseMusic(first);
  mixer.writeMusic(first, mono({1}), true);
  mixer.closeMusic(first);
  EXPECT_FALSE(mixer.musicQueued(first));
  EXPECT_EQ(left(pull(mixer, 2)), (std::vector<int16_t>{9, 9}));
  mixer.closeMusic(second);
  EXPECT_EQ(left(pull(mixer, 2)), std::vector<int16_t>(2, 0));
}

TEST(AudioMixerTest, OtherRatesAreResampledAcrossTheLoopSeam) {
  AudioMixer mixer;
  const uint32_t device = mixer.openMusic();
  // Half the output rate: every source frame lasts two output frames, the
  // second halfway to the next frame — and from the last frame back to the first.
  mixer.writeMusic(device, mono({0, 1000, 2000, 3000}, AudioMixer::kRate / 2), true);
  EXPECT_EQ(left(pull(mixer, 10)),
            (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 500}));
  // Twice the output rate: every other source frame.
  mixer.playEffect(mono({1, 2, 3, 4, 5, 6}, AudioMixer::kRate * 2));
  mixer.resetMusic(device);
  EXPECT_EQ(left(pull(mixer, 4)), (std::vector<int16_t>{1, 3, 5, 0}));
}

// --- device ---------------------------------------------------------------------

TEST(AudioMixerTest, VolumeScalesEverythingThatPlays) {
  struct Case {
    uint32_t volume;
    std::vector<int16_t> expected;  // left side of effect {20000, -20000, 7} + music 1000
  };
  const std::vector<Case> cases = {
      {0, {0, 0, 0}},
      {0x4000, {5250, -4750, 252}},
      {0x8000, {10500, -9500, 504}},
      {0xffff, {21000, -19000, 1007}},
      {0x30000, {21000, -19000, 1007}},  // above full counts as full
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    AudioMixer mixer;
    mixer.setVolume(c.volume);
    const uint32_t device = mixer.openMusic();
    mixer.writeMusic(device, mono({1000}), true);
    mixer.playEffect(mono({20000, -20000, 7}));
    EXPECT_EQ(left(pull(mixer, 3)), c.expected);
  }
}

TEST(AudioMixerTest, LoudSumsClipInsteadOfWrappingAround) {
  AudioMixer mixer;
  const uint32_t device = mixer.openMusic();
  mixer.writeMusic(device, mono({30000, -30000}), true);
  mixer.playEffect(mono({30000, -30000}));
  EXPECT_EQ(left(pull(mixer, 2)), (std::vector<int16_t>{32767, -32768}));
}

// Only a readable regular file of sane size is read as a sound; anything
// else is silence at once (a folder used to be read as a huge file and a
// pipe would block the game).
TEST(PcmSoundTest, OnlyRegularFilesOfSaneSizeAreRead) {
  AudioTempFolder folder("pcm_files");
  const std::filesystem::path good = folder.path() / "good.wav";
  writeFile(good, makeWav({1, 2, 3}, 1, AudioMixer::kRate));
  const std::filesystem::path dir = folder.path() / "dir.wav";
  std::filesystem::create_directories(dir);
  const std::filesystem::path fifo = folder.path() / "fifo.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path empty = folder.path() / "empty.wav";
  writeFile(empty, {});
  // A valid header in front of a sparse tail past the limit.
  const std::filesystem::path huge = folder.path() / "huge.wav";
  writeFile(huge, makeWav({1, 2, 3}, 1, AudioMixer::kRate));
  std::filesystem::resize_file(huge, PcmSound::kMaxFileBytes + 1);
  const std::filesystem::path atLimit = folder.path() / "limit.wav";
  writeFile(atLimit, makeWav({1, 2, 3}, 1, AudioMixer::kRate));
  std::filesystem::resize_file(atLimit, PcmSound::kMaxFileBytes);

  struct Case {
    std::filesystem::path file;
    bool plays;
  } cases[] = {{good, true}, {dir, false}, {fifo, false}, {empty, false}, {huge, false}, {atLimit, true},
               {folder.path() / "missing.wav", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(!PcmSound::fromWavFile(c.file).empty(), c.plays) << c.file;
  }
}

// The music's 16-bit PCM is played where it lies, so the file's bytes are
// the only copy; other layouts are decoded into the sound's own samples.
TEST(PcmSoundTest, SixteenBitMusicIsBorrowedNotCopied) {
  platform::WaveFormat pcm16{1, 2, AudioMixer::kRate, AudioMixer::kRate * 4, 4, 16};
  platform::WaveFormat pcm8{1, 1, AudioMixer::kRate, AudioMixer::kRate, 1, 8};
  alignas(8) uint8_t bytes[16] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0};
  PcmSound borrowed = PcmSound::borrowWave(pcm16, bytes, sizeof bytes);
  EXPECT_TRUE(borrowed.borrowed());
  EXPECT_EQ(borrowed.frames(), 4u);
  EXPECT_EQ(borrowed.at(3, 1), 8);
  PcmSound decoded = PcmSound::borrowWave(pcm8, bytes, sizeof bytes);
  EXPECT_FALSE(decoded.borrowed());
  EXPECT_EQ(decoded.frames(), 16u);

  // Through the music device: what is heard is the caller's buffer as it
  // stands, read where it lies.
  auto mixer = std::make_shared<AudioMixer>();
  std::unique_ptr<platform::MixerWaveOut> device = platform::MixerWaveOut::open(mixer, pcm16);
  ASSERT_NE(device, nullptr);
  device->write(bytes, sizeof bytes, true);
  bytes[0] = 100;
  std::vector<int16_t> out(2);
  mixer->mix(out.data(), 1);
  EXPECT_EQ(out, (std::vector<int16_t>{100, 2}));
  device->reset();
}
