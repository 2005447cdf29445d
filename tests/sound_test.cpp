// The game's sound effects and the media set-up and shutdown, heard through
// the headless audio backend.
#include <gtest/gtest.h>

#include <vector>

#include "app/Globals.h"
#include "app/Sound.h"
#include "audio_fake_platform.h"
#include "media/MusicPlayer.h"
#include "media/NumberImage.h"

using platform::AudioCall;
using platform::AudioMixer;

namespace {

const char* const kEffectNames[7] = {"btnup.wav", "clickcard.wav", "blast.wav", "hint.wav",
                                     "shuffle.wav", "pass.wav", "gamefail.wav"};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gInstance = &platform_;
    gSoundOn = true;
  }
  void TearDown() override {
    shutDownMedia();
    gInstance = nullptr;
    gSoundOn = false;
  }

  // Effect k is 60 frames of the value 100 k; the music a ramp.
  void writeSoundFolder() {
    for (int k = 1; k <= 7; ++k) {
      writeFile(folder_.path() / "sound" / kEffectNames[k - 1],
                makeWav(std::vector<int16_t>(60, static_cast<int16_t>(100 * k)), 1, AudioMixer::kRate));
    }
    writeFile(folder_.path() / "sound" / "music.wav", makeWav(music_, 1, AudioMixer::kRate));
  }
  std::vector<int16_t> heard(std::size_t frames) {
    std::vector<int16_t> stereo = platform_.audio.mix(frames);
    std::vector<int16_t> out;
    for (std::size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
  }
  int effectCalls() const {
    int n = 0;
    for (const AudioCall& c : platform_.audio.calls()) n += c.kind == AudioCall::Kind::Effect;
    return n;
  }

  AudioTempFolder folder_{"sound"};
  AudioFakePlatform platform_{folder_.path()};
  std::vector<int16_t> music_ = rampSamples(5000, 2000);
};

}  // namespace

TEST_F(SoundTest, EachEffectNumberPlaysItsFileFromTheSoundFolder) {
  writeSoundFolder();
  setUpMedia();
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    platform_.audio.clearCalls();
    playSound(k);
    ASSERT_EQ(platform_.audio.calls().size(), 1u);
    EXPECT_EQ(platform_.audio.calls()[0].file, folder_.path() / "sound" / kEffectNames[k - 1]);
    EXPECT_EQ(heard(2), std::vector<int16_t>(2, static_cast<int16_t>(100 * k)));
  }
}

TEST_F(SoundTest, NumbersOutsideOneToSevenAndCallsBeforeSetUpAreIgnored) {
  writeSoundFolder();
  playSound(1);  // no paths built yet
  setUpMedia();
  for (int effect : {0, 8, -1, 1000, -2147483647 - 1}) playSound(effect);
  EXPECT_EQ(effectCalls(), 0);
  EXPECT_EQ(heard(10), std::vector<int16_t>(10, 0));
}

TEST_F(SoundTest, WithSoundOffNoEffectPlaysAndTheMusicGoesOnUntouched) {
  writeSoundFolder();
  setUpMedia();
  gMusic->resume();
  std::vector<int16_t> all = heard(1200);
  gSoundOn = false;
  for (int k = 1; k <= 7; ++k) playSound(k);
  const std::vector<int16_t> rest = heard(1200);
  all.insert(all.end(), rest.begin(), rest.end());
  EXPECT_EQ(effectCalls(), 0);
  EXPECT_EQ(all, std::vector<int16_t>(music_.begin(), music_.begin() + 2400));
  // Switched back on, effects sound over the music again.
  gSoundOn = true;
  playSound(2);
  EXPECT_EQ(heard(1)[0], music_[2400] + 200);
}

TEST_F(SoundTest, ASecondEffectInTheSameFrameCutsOffTheFirst) {
  writeSoundFolder();
  setUpMedia();
  playSound(1);
  playSound(3);
  EXPECT_EQ(heard(70), [] {
    std::vector<int16_t> v(70, 0);
    std::fill(v.begin(), v.begin() + 60, int16_t{300});
    return v;
  }());
  // Cut off half-way as well.
  playSound(6);
  heard(30);
  playSound(4);
  EXPECT_EQ(heard(61).front(), 400);
  EXPECT_EQ(heard(1).front(), 0);
}

TEST_F(SoundTest, SetUpQueuesTheMusicSilentlyAndTheFirstResumeStartsItFromTheBeginning) {
  writeSoundFolder();
  setUpMedia();
  ASSERT_NE(gMusic, nullptr);
  ASSERT_NE(gScore, nullptr);
  EXPECT_EQ(gScore->value(), 0);
  EXPECT_EQ(gScore->vertical(), 1);
  using K = AudioCall::Kind;
  std::vector<K> kinds;
  for (const AudioCall& c : platform_.audio.calls()) kinds.push_back(c.kind);
  EXPECT_EQ(kinds, (std::vector<K>{K::OpenMusic, K::PauseMusic, K::WriteMusic}));
  EXPECT_EQ(heard(4000), std::vector<int16_t>(4000, 0));
  gMusic->resume();
  EXPECT_EQ(heard(3), (std::vector<int16_t>{music_[0], music_[1], music_[2]}));
  // Leaving the game pauses; the next round goes on where it stopped.
  gMusic->pause();
  heard(500);
  gMusic->resume();
  EXPECT_EQ(heard(1)[0], music_[3]);

  shutDownMedia();
  EXPECT_EQ(gMusic, nullptr);
  EXPECT_EQ(gScore, nullptr);
  EXPECT_EQ(platform_.audio.calls().back().kind, K::CloseMusic);
  EXPECT_EQ(heard(10), std::vector<int16_t>(10, 0));
  platform_.audio.clearCalls();
  playSound(1);
  EXPECT_EQ(effectCalls(), 0);

  // The program can start and stop its media more than once.
  setUpMedia();
  gMusic->resume();
  EXPECT_EQ(heard(1)[0], music_[0]);
}

TEST_F(SoundTest, MissingFilesAreSilentAndEveryMusicSwitchHarmless) {
  setUpMedia();  // an empty program folder
  ASSERT_NE(gMusic, nullptr);
  EXPECT_TRUE(gMusic->silent());
  gMusic->resume();
  gMusic->pause();
  gMusic->resume();
  for (int k = 1; k <= 7; ++k) playSound(k);
  EXPECT_EQ(effectCalls(), 7);
  EXPECT_EQ(heard(200), std::vector<int16_t>(200, 0));
  // A missing file still cuts off an effect that was playing.
  writeSoundFolder();
  playSound(5);
  std::filesystem::remove(folder_.path() / "sound" / "hint.wav");
  playSound(4);
  EXPECT_EQ(heard(5), std::vector<int16_t>(5, 0));
}

TEST_F(SoundTest, DeviceVolumeScalesEffectsAndMusicAlike) {
  writeSoundFolder();
  setUpMedia();
  gMusic->resume();
  gInstance->setVolume(0x8000);
  playSound(7);
  const int16_t half = heard(1)[0];
  EXPECT_EQ(half, (music_[0] + 700 + 1) / 2);
  gInstance->setVolume(0);
  EXPECT_EQ(heard(5), std::vector<int16_t>(5, 0));
  gInstance->setVolume(0xffff);
  EXPECT_EQ(heard(1)[0], music_[6] + 700);
}

// Every effect is read and decoded once, at set-up: a file changed or gone
// afterwards changes nothing that is heard, and playing reads no file.
TEST_F(SoundTest, EffectsAreDecodedOnceAtSetUpAndKept) {
  writeSoundFolder();
  setUpMedia();
  EXPECT_EQ(platform_.audio.effects().size(), 7u) << "all seven decoded before the first play";
  for (int k = 1; k <= 7; ++k) std::filesystem::remove(folder_.path() / "sound" / kEffectNames[k - 1]);
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE(k);
    playSound(k);
    EXPECT_EQ(heard(2), std::vector<int16_t>(2, static_cast<int16_t>(100 * k)));
  }
  EXPECT_EQ(platform_.audio.effects().size(), 7u);
}

// The call log of a long run stays bounded and keeps the latest calls.
TEST_F(SoundTest, TheHeadlessCallLogKeepsTheLatestCallsOnly) {
  writeSoundFolder();
  setUpMedia();
  const std::size_t limit = platform::HeadlessAudio::kCallLimit;
  for (std::size_t i = 0; i < 5 * limit; ++i) playSound(1 + static_cast<int>(i % 7));
  playSound(3);
  const std::vector<AudioCall>& calls = platform_.audio.calls();
  EXPECT_GE(calls.size(), limit);
  EXPECT_LE(calls.size(), 2 * limit);
  EXPECT_EQ(calls.back().file, folder_.path() / "sound" / kEffectNames[2]);
}
