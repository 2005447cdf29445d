// The looping music player on the headless audio backend: what the player
// asks of the device, and what would be heard.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/Globals.h"
#include "audio_fake_platform.h"
#include "media/MusicPlayer.h"

using platform::AudioCall;
using platform::AudioMixer;

namespace {

class MusicPlayerTest : public ::testing::Test {
 protected:
  // Every player built in these tests is handed gInstance, so it must point at this fixture's fake
  // platform before any test body runs.
  void SetUp() override { gInstance = &platform_; }
  void TearDown() override { gInstance = nullptr; }

  // Every call writes to the same sound/music.wav path, so a later call replaces the file an
  // earlier player was given.
  std::filesystem::path musicFile(const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = folder_.path() / "sound" / "music.wav";
    writeFile(path, bytes);
    return path;
  }
  // Left side of the next `frames` frames that would be heard.
  std::vector<int16_t> heard(std::size_t frames) {
    // mix returns interleaved stereo, left then right, so the even indices are the left channel;
    // mix(3) gives six samples and keeps indices 0, 2 and 4.
    std::vector<int16_t> stereo = platform_.audio.mix(frames);
    std::vector<int16_t> out;
    for (std::size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
  }
  std::vector<AudioCall::Kind> callKinds() const {
    std::vector<AudioCall::Kind> kinds;
    for (const AudioCall& c : platform_.audio.calls()) kinds.push_back(c.kind);
    return kinds;
  }
  static std::vector<int16_t> silence(std::size_t frames) { return std::vector<int16_t>(frames, 0); }

  // folder_ is declared before platform_ because members are built in declaration order and
  // platform_ is built from folder_.path().
  AudioTempFolder folder_{"music"};
  AudioFakePlatform platform_{folder_.path()};
};

}  // namespace

TEST_F(MusicPlayerTest, SetUpSequenceIsSilentAndTheFirstResumeStartsAtTheFirstSample) {
  const std::vector<int16_t> data = rampSamples(4000);
  MusicPlayer player(gInstance, musicFile(makeWav(data, 1, AudioMixer::kRate)), true);
  player.pause();
  player.play();
  // Paused while the buffer is written, nothing is heard, and the position does not move: the
  // resume below still starts at data[0].
  EXPECT_EQ(heard(3000), silence(3000));
  player.resume();
  EXPECT_EQ(heard(3), (std::vector<int16_t>{data[0], data[1], data[2]}));

  using K = AudioCall::Kind;
  EXPECT_EQ(callKinds(), (std::vector<K>{K::OpenMusic, K::PauseMusic, K::WriteMusic, K::RestartMusic}));
  const AudioCall& write = platform_.audio.calls()[2];
  // The data is 16-bit mono, so 4000 samples make 8000 bytes.
  EXPECT_EQ(write.value, data.size() * 2);  // every byte after the header
  EXPECT_TRUE(write.loop);
}

TEST_F(MusicPlayerTest, MusicThatArrivesAfterTheStartIsTakenUpAtTheNextResume) {
  // As in a browser that fetches the music once its first frame is shown:
  // the set-up finds no file, the round's resume comes after it arrived.
  const std::filesystem::path path = folder_.path() / "sound" / "music.wav";
  // The file does not exist yet, so construction reads no header and the set-up calls below find
  // nothing to play.
  MusicPlayer player(gInstance, path, true);
  player.pause();
  player.play();
  player.resume();
  EXPECT_TRUE(player.silent());
  EXPECT_EQ(heard(100), silence(100));

  const std::vector<int16_t> data = rampSamples(800);
  // Writing the file at the path the player already holds is what lets the next resume find it.
  ASSERT_EQ(musicFile(makeWav(data, 1, AudioMixer::kRate)), path);
  player.pause();
  EXPECT_TRUE(player.silent());  // a pause does not look
  player.resume();
  ASSERT_FALSE(player.silent());
  EXPECT_EQ(heard(3), (std::vector<int16_t>{data[0], data[1], data[2]}));
  using K = AudioCall::Kind;
  EXPECT_EQ(callKinds(), (std::vector<K>{K::OpenMusic, K::PauseMusic, K::WriteMusic, K::RestartMusic}));

  // Once playing, a resume does not open it a second time.
  player.pause();
  player.resume();
  // The four calls above plus only two more for this pause and resume: no second open and write.
  EXPECT_EQ(callKinds().size(), 6u);
  // Three frames were heard before the pause, so playback picks up at data[3].
  EXPECT_EQ(heard(2), (std::vector<int16_t>{data[3], data[4]}));
}

TEST_F(MusicPlayerTest, AStoppedOrNeverPlayedPlayerDoesNotLookForItsFile) {
  const std::filesystem::path path = folder_.path() / "sound" / "music.wav";
  MusicPlayer neverPlayed(gInstance, path, true);
  MusicPlayer stopped(gInstance, path, true);
  stopped.play();
  stopped.stop();
  musicFile(makeWav(rampSamples(100), 1, AudioMixer::kRate));
  neverPlayed.resume();
  stopped.resume();
  EXPECT_TRUE(neverPlayed.silent());
  EXPECT_TRUE(stopped.silent());
  // Neither player made any call, not even at construction, when the file was still missing.
  EXPECT_TRUE(platform_.audio.calls().empty());
}

TEST_F(MusicPlayerTest, ResumeBeforeAnyPlayStartsNothing) {
  const std::vector<int16_t> data = rampSamples(100);
  MusicPlayer player(gInstance, musicFile(makeWav(data, 1, AudioMixer::kRate)), true);
  player.resume();
  EXPECT_EQ(heard(50), silence(50));
  // Without a pause in between, play sounds at once, from the start.
  player.play();
  // The earlier resume made no call that would hold the sound back, so play starts the music at
  // data[0].
  EXPECT_EQ(heard(2), (std::vector<int16_t>{data[0], data[1]}));
}

TEST_F(MusicPlayerTest, PauseThenResumeContinuesWhereItStoppedAndTheLoopWrapsWithoutAGap) {
  const std::vector<int16_t> data = rampSamples(1500);
  MusicPlayer player(gInstance, musicFile(makeWav(data, 1, AudioMixer::kRate)), true);
  player.pause();
  player.play();
  player.resume();
  std::vector<int16_t> all = heard(1000);
  player.pause();
  // While paused the mixer yields silence and the position stays at frame 1000.
  EXPECT_EQ(heard(700), silence(700));
  // The second pause and the second resume change nothing: playback continues from frame 1000 with
  // no skip.
  player.pause();
  player.resume();
  player.resume();
  const std::vector<int16_t> rest = heard(2500);
  all.insert(all.end(), rest.begin(), rest.end());
  // 3500 frames heard: the data twice and a third of a third time, unbroken.
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], data[i % data.size()]) << i;
}

TEST_F(MusicPlayerTest, ReadsTheFormatAtItsFixedOffsetsAndDescribesTheBuffer) {
  // 8-bit stereo at 22050: two frames, 4 bytes of data after the header.
  std::vector<uint8_t> file = makeWav({}, 2, 22050);
  const uint8_t header[] = {1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 8, 0};
  // The table is copied over bytes 20 to 35 of the header; the assertions below give the values
  // the player reads from there.
  std::copy(std::begin(header), std::end(header), file.begin() + 20);
  // The chunk names and sizes are not looked at.
  std::fill(file.begin(), file.begin() + 20, uint8_t{'x'});
  std::fill(file.begin() + 36, file.begin() + 44, uint8_t{'y'});
  // Two stereo frames of 8-bit samples, each a byte above or below the 0x80 midpoint.
  file.insert(file.end(), {0x80, 0xFF, 0x00, 0x80});

  struct Case {
    bool loop;
    uint32_t flags;
    uint32_t loops;
  };
  // A looping player gets the flags, loop count and user value of the first case; a non-looping
  // one gets zeros for all three.
  for (const Case& c : {Case{true, 12, 0xFFFFFFFFu}, Case{false, 0, 0}}) {
    SCOPED_TRACE(c.loop);
    MusicPlayer player(gInstance, musicFile(file), c.loop);
    ASSERT_FALSE(player.silent());
    EXPECT_EQ(player.format().formatTag, 1);
    EXPECT_EQ(player.format().channels, 2);
    EXPECT_EQ(player.format().samplesPerSec, 22050u);
    EXPECT_EQ(player.format().avgBytesPerSec, 44100u);
    EXPECT_EQ(player.format().blockAlign, 2);
    EXPECT_EQ(player.format().bitsPerSample, 8);
    EXPECT_EQ(player.header().bufferLength, 4u);
    EXPECT_EQ(player.header().flags, c.flags);
    EXPECT_EQ(player.header().loops, c.loops);
    EXPECT_EQ(player.header().user, c.loop ? 1u : 0u);
    EXPECT_EQ(player.header().bytesRecorded, 0u);
    const AudioCall& open = platform_.audio.calls().back();
    EXPECT_EQ(open.kind, AudioCall::Kind::OpenMusic);
    EXPECT_EQ(open.format.samplesPerSec, 22050u);
    EXPECT_EQ(open.format.bitsPerSample, 8);
    player.play();
    // At half the output rate each frame is heard twice (the second
    // halfway to the next, and in a loop from the last back to the first).
    std::vector<int16_t> stereo = platform_.audio.mix(4);
    const int16_t lastLeft = c.loop ? -16384 : -32768;
    const int16_t lastRight = c.loop ? 16256 : 0;
    // 0x80 maps to 0, 0xFF to (255 − 128) × 256 = 32512 and 0x00 to −32768; the halfway frame
    // between (0, 32512) and (−32768, 0) is (−16384, 16256). With the loop the fourth frame again
    // halves toward frame one; without it the last frame is repeated.
    EXPECT_EQ(stereo, (std::vector<int16_t>{0, 32512, -16384, 16256, -32768, 0, lastLeft, lastRight}));
  }
}

TEST_F(MusicPlayerTest, FilesThatCannotBePlayedLeaveEverySwitchHarmless) {
  std::vector<uint8_t> goodHeader = makeWav(rampSamples(10), 1, AudioMixer::kRate);
  // Writes a 16-bit little-endian value into a copy of the good header at the given byte offset.
  auto withField = [&](std::size_t at, uint16_t value) {
    std::vector<uint8_t> f = goodHeader;
    f[at] = static_cast<uint8_t>(value);
    f[at + 1] = static_cast<uint8_t>(value >> 8);
    return f;
  };
  struct Case {
    const char* name;
    std::optional<std::vector<uint8_t>> file;  // none: no file at all
    bool opensDevice;                          // the header was read and offered
  };
  // A file shorter than 44 bytes never reaches the device; one of 44 bytes or more is opened even
  // when its fields are nonsense. In every case each switch stays silent.
  const std::vector<Case> cases = {
      {"missing file", std::nullopt, false},
      {"empty file", std::vector<uint8_t>{}, false},
      {"43 bytes: the header cut short", std::vector<uint8_t>(goodHeader.begin(), goodHeader.begin() + 43), false},
      {"44 bytes: a header and no sound", std::vector<uint8_t>(goodHeader.begin(), goodHeader.begin() + 44), true},
      {"unknown coding", withField(20, 0x1234), true},
      {"no channels", withField(22, 0), true},
      {"13 bits a sample", withField(34, 13), true},
      {"block alignment not one frame", withField(32, 7), true},
      {"text instead of a header", std::vector<uint8_t>(200, 'a'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_.audio.clearCalls();
    const std::filesystem::path path = folder_.path() / "sound" / "music.wav";
    // Clears the previous case's file, so the missing-file case really has none.
    std::filesystem::remove(path);
    if (c.file) writeFile(path, *c.file);
    {
      MusicPlayer player(gInstance, path, true);
      player.pause();
      player.play();
      player.resume();
      EXPECT_EQ(heard(100), silence(100));
      player.pause();
      player.resume();
      player.stop();
      player.stop();
      player.resume();
      EXPECT_EQ(heard(100), silence(100));
    }
    const std::vector<AudioCall>& calls = platform_.audio.calls();
    // Only the first call is checked, since clearCalls above empties the list at the start of each
    // case.
    const bool opened = !calls.empty() && calls[0].kind == AudioCall::Kind::OpenMusic;
    EXPECT_EQ(opened, c.opensDevice);
  }
}

TEST_F(MusicPlayerTest, StopAndDestructionResetAndCloseTheDevice) {
  using K = AudioCall::Kind;
  {
    MusicPlayer player(gInstance, musicFile(makeWav(rampSamples(100), 1, AudioMixer::kRate)), true);
    player.play();
    player.stop();
    EXPECT_TRUE(player.silent());
    // stop issues a reset and then a close; after that, resume and play neither make calls nor
    // produce sound.
    EXPECT_EQ(callKinds(), (std::vector<K>{K::OpenMusic, K::WriteMusic, K::ResetMusic, K::CloseMusic}));
    player.resume();
    player.play();
    EXPECT_EQ(heard(10), silence(10));
  }
  EXPECT_EQ(callKinds().size(), 4u);  // a stopped player does nothing more when destroyed

  platform_.audio.clearCalls();
  {
    MusicPlayer player(gInstance, musicFile(makeWav(rampSamples(100), 1, AudioMixer::kRate)), true);
    player.pause();
    player.play();
    player.resume();
  }
  // Destroying a player that is still playing issues the same reset and close that stop does,
  // after the four set-up calls.
  EXPECT_EQ(callKinds(), (std::vector<K>{K::OpenMusic, K::PauseMusic, K::WriteMusic, K::RestartMusic, K::ResetMusic,
                                         K::CloseMusic}));
  EXPECT_FALSE(platform_.audio.mixer().musicAudible());
  EXPECT_EQ(heard(10), silence(10));
}

namespace {

// A device that is slow to give the buffer back after a reset.
class SlowDevice : public platform::WaveOut {
 public:
  explicit SlowDevice(int* busyAnswers) : busyAnswers_(busyAnswers) {}
  void write(const uint8_t*, std::size_t, bool) override {}
  void writeFile(const std::filesystem::path&, uint64_t, uint64_t, bool) override {}
  void pause() override {}
  void restart() override {}
  void reset() override {}
  // Decrements the platform's counter through the pointer, answering true while it was still above
  // zero: with 3, the first three answers are true and the fourth false.
  bool stillPlaying() const override { return (*busyAnswers_)-- > 0; }

 private:
  int* busyAnswers_;
};

class SlowDevicePlatform : public AudioFakePlatform {
 public:
  using AudioFakePlatform::AudioFakePlatform;
  std::unique_ptr<platform::WaveOut> openWaveOut(const platform::WaveFormat&) override {
    return std::make_unique<SlowDevice>(&busyAnswers);
  }
  // Kept on the platform rather than the device, so the count survives whichever device object is
  // opened.
  int busyAnswers = 3;
};

}  // namespace

TEST(MusicPlayerStopTest, WaitsInTenMillisecondSleepsUntilTheDeviceGivesTheBufferBack) {
  AudioTempFolder folder("music_stop");
  SlowDevicePlatform slow(folder.path());
  // This plain test has no fixture, so it sets gInstance itself and clears it at the end; only
  // EXPECTs come between, so the reset is always reached.
  gInstance = &slow;
  const std::filesystem::path path = folder.path() / "music.wav";
  writeFile(path, makeWav(rampSamples(10), 1, AudioMixer::kRate));
  {
    MusicPlayer player(gInstance, path, true);
    player.play();
    player.stop();
    // One sleep for each true answer from stillPlaying before the first false.
    EXPECT_EQ(slow.sleeps, 3);
    EXPECT_TRUE(player.silent());
  }
  // The destructor of a stopped player does not wait on the device again.
  EXPECT_EQ(slow.sleeps, 3);
  gInstance = nullptr;
}
