// The music read from its file as it plays: what is heard must be the very
// samples the whole sound in memory gives, over the loop's seam, whatever
// the ring and chunk sizes; the audio callback never waits for the disk;
// a file cut short or removed under the reader gives silence or plays on,
// never garbage.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "audio_fake_platform.h"
#include "platform/AudioMixer.h"
#include "platform/MixerWaveOut.h"
#include "platform/MusicStream.h"
#include "platform/PcmSound.h"

using platform::AudioMixer;
using platform::MusicStream;
using platform::PcmSound;
using platform::WaveFormat;

namespace {

constexpr uint64_t kDataOffset = 44;

std::vector<uint8_t> randomBytes(std::size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(count);
  for (uint8_t& b : out) b = static_cast<uint8_t>(random());
  return out;
}

std::vector<int16_t> pull(AudioMixer& mixer, std::size_t frames) {
  std::vector<int16_t> out(frames * 2, 0x5555);
  mixer.mix(out.data(), frames);
  return out;
}

struct StreamCase {
  const char* name;
  WaveFormat format;
  std::size_t frames;      // whole frames of data
  std::size_t extraBytes;  // a partial frame, then more bytes past the data
  bool loop;
  std::size_t ringFrames;  // 0: the default
  std::size_t chunkFrames;
};

}  // namespace

TEST(MusicStreamTest, HearsTheSameSamplesAsTheWholeSoundInMemory) {
  const std::vector<StreamCase> cases = {
      {"16-bit mono at the output rate, odd chunks", pcmFormat(1, 1, 16, 44100), 997, 1, true, 37, 5},
      {"16-bit stereo, chunk larger than the data", pcmFormat(1, 2, 16, 44100), 301, 3, true, 2000, 450},
      {"16-bit stereo, default sizes", pcmFormat(1, 2, 16, 44100), 20011, 2, true, 0, 0},
      {"8-bit stereo at half the rate", pcmFormat(1, 2, 8, 22050), 613, 1, true, 41, 7},
      {"24-bit three channels at 48 kHz", pcmFormat(1, 3, 24, 48000), 1201, 5, true, 100, 33},
      {"float mono at 96 kHz", pcmFormat(3, 1, 32, 96000), 777, 3, true, 53, 11},
      {"one frame looped", pcmFormat(1, 1, 16, 32000), 1, 1, true, 17, 1},
      {"16-bit mono played once", pcmFormat(1, 1, 16, 44100), 500, 1, false, 64, 9},
      {"8-bit mono at 11025 played once", pcmFormat(1, 1, 8, 11025), 301, 0, false, 29, 4},
  };
  AudioTempFolder folder("stream_same");
  uint32_t seed = 1;
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t dataBytes = c.frames * c.format.blockAlign;
    std::vector<uint8_t> file = randomBytes(kDataOffset + dataBytes + c.extraBytes, seed++);
    const std::filesystem::path path = folder.path() / "music.wav";
    writeFile(path, file);

    AudioMixer whole;
    const uint32_t wholeDevice = whole.openMusic();
    whole.writeMusic(wholeDevice, PcmSound::fromWave(c.format, file.data() + kDataOffset, dataBytes), c.loop);
    AudioMixer streamed;
    const uint32_t streamedDevice = streamed.openMusic();
    streamed.writeMusic(streamedDevice,
                        std::make_shared<MusicStream>(path, kDataOffset, c.format, c.frames, c.loop,
                                                      MusicStream::Pace::WaitForData, c.ringFrames, c.chunkFrames));

    // Two and a half passes through the data at the output rate, pulled in
    // uneven blocks as an audio thread would, with a pause in the middle.
    const std::size_t total = c.frames * AudioMixer::kRate / c.format.samplesPerSec * 5 / 2 + 50;
    const std::size_t blocks[] = {1, 511, 3, 1024, 77, 2049};
    std::size_t heard = 0;
    for (std::size_t i = 0; heard < total; ++i) {
      const std::size_t block = std::min(blocks[i % std::size(blocks)], total - heard);
      if (i == 3) {
        whole.pauseMusic(wholeDevice);
        streamed.pauseMusic(streamedDevice);
      } else if (i == 5) {
        whole.restartMusic(wholeDevice);
        streamed.restartMusic(streamedDevice);
      }
      const std::vector<int16_t> expected = pull(whole, block);
      const std::vector<int16_t> got = pull(streamed, block);
      for (std::size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(got[k], expected[k]) << "frame " << heard + k / 2 << (k % 2 ? " right" : " left");
      heard += block;
      EXPECT_EQ(streamed.musicFrame(), whole.musicFrame());
    }
    EXPECT_EQ(streamed.musicQueued(streamedDevice), c.loop);
  }
}

// The player's own file through the music device: the whole of it after
// the header, streamed with the device's own sizes, over more than one pass.
TEST(MusicStreamTest, TheMusicDeviceStreamsTheFileItIsGiven) {
  AudioTempFolder folder("stream_device");
  std::vector<int16_t> samples(2 * 9001);
  std::mt19937 random(7);
  for (int16_t& s : samples) s = static_cast<int16_t>(random());
  const std::vector<uint8_t> file = makeWav(samples, 2, AudioMixer::kRate);
  const std::filesystem::path path = folder.path() / "music.wav";
  writeFile(path, file);
  auto mixer = std::make_shared<AudioMixer>();
  std::unique_ptr<platform::MixerWaveOut> device =
      platform::MixerWaveOut::open(mixer, pcmFormat(1, 2, 16, AudioMixer::kRate));
  ASSERT_NE(device, nullptr);
  device->writeFile(path, kDataOffset, file.size() - kDataOffset, true);
  // Gone from the folder after it was handed over: the device plays on from
  // the file it opened.
  std::filesystem::remove(path);
  std::vector<int16_t> heard;
  for (int i = 0; i < 25; ++i) {
    const std::vector<int16_t> block = pull(*mixer, 1024);
    heard.insert(heard.end(), block.begin(), block.end());
  }
  for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], samples[i % samples.size()]) << i;
  device->reset();
  EXPECT_FALSE(device->stillPlaying());
}

// A file cut to nothing under the reader: what the reader had already read
// may still be heard, then silence, the loop going on. Nothing but the
// file's own samples or silence is ever heard.
TEST(MusicStreamTest, AFileCutShortWhilePlayingTurnsToSilence) {
  AudioTempFolder folder("stream_cut");
  const std::vector<int16_t> data = rampSamples(300);
  const std::filesystem::path path = folder.path() / "music.wav";
  writeFile(path, makeWav(data, 1, AudioMixer::kRate));
  AudioMixer mixer;
  const uint32_t device = mixer.openMusic();
  constexpr std::size_t kRing = 64;
  mixer.writeMusic(device, std::make_shared<MusicStream>(path, kDataOffset, pcmFormat(1, 1, 16, AudioMixer::kRate),
                                                         data.size(), true, MusicStream::Pace::WaitForData, kRing,
                                                         16));
  std::filesystem::resize_file(path, kDataOffset);
  const std::vector<int16_t> heard = pull(mixer, 3 * data.size());
  for (std::size_t i = 0; i < heard.size(); i += 2) {
    const std::size_t frame = i / 2;
    if (frame < kRing) {
      EXPECT_TRUE(heard[i] == 0 || heard[i] == data[frame]) << frame;
    } else {
      EXPECT_EQ(heard[i], 0) << frame;
    }
  }
  EXPECT_TRUE(mixer.musicQueued(device));
}

// On the desktop the mixer runs in the audio callback: while the reader is
// stuck in the file, the callback gets silence at once and the music keeps
// its place; once the bytes come, it starts from its first sample.
TEST(MusicStreamTest, TheAudioCallbackNeverWaitsForTheFile) {
  AudioTempFolder folder("stream_late");
  const std::filesystem::path fifo = folder.path() / "late.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing (and reading, so that neither open blocks); the
  // reader then blocks in its read until bytes come.
  struct Writer {
    int fd;
    ~Writer() {
      if (fd >= 0) ::close(fd);
    }
  };
  const std::vector<int16_t> data = rampSamples(200);
  auto mixer = std::make_shared<AudioMixer>();
  const uint32_t device = mixer->openMusic();
  Writer writer{::open(fifo.c_str(), O_RDWR)};
  ASSERT_GE(writer.fd, 0);
  // No header in a pipe: the data starts at once, read in one chunk.
  mixer->writeMusic(device, std::make_shared<MusicStream>(fifo, 0, pcmFormat(1, 1, 16, AudioMixer::kRate), data.size(),
                                                          true, MusicStream::Pace::RealTime, 0, data.size()));
  std::vector<int16_t> heard = pull(*mixer, 2000);
  EXPECT_EQ(heard, std::vector<int16_t>(4000, 0));
  EXPECT_EQ(mixer->musicFrame(), 0u);

  ASSERT_EQ(::write(writer.fd, data.data(), data.size() * 2), static_cast<ssize_t>(data.size() * 2));
  // The reader wakes on its own time; a generous bound keeps a broken
  // reader from hanging the test.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<int16_t> frame = pull(*mixer, 1);
  while (frame[0] == 0 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    frame = pull(*mixer, 1);
  }
  ASSERT_EQ(frame[0], data[0]);
  heard = pull(*mixer, data.size() - 1);
  for (std::size_t i = 1; i < data.size(); ++i) ASSERT_EQ(heard[2 * (i - 1)], data[i]) << i;
  ::close(writer.fd);
  writer.fd = -1;
}
