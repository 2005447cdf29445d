// The settings panel: the volume track under the pen (press and drag) and
// the knob that follows it, the sound and music switches that flip once at
// pen down, and what the panel draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppGameContext.h"
#include "app/Globals.h"
#include "game/SettingsPanel.h"
#include "tests/game_displays_fixture.h"

namespace {

using namespace displaytest;

class SettingsTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    panel_ = hostButton(new SettingsPanel(appContext(), 0, 40));
    ASSERT_EQ(panel_->x(), toFixed(143));
    ASSERT_EQ(panel_->y(), toFixed(37));
  }

  // The first canvas row at x that shows the knob, -1 when none does.
  int knobTop(int x) {
    auto canvas = drawn(*panel_);
    for (int y = 0; y < 320; ++y) {
      if (canvas->at(x, y) == kKnob) return y;
    }
    return -1;
  }

  SettingsPanel* panel_ = nullptr;
};

TEST_F(SettingsTest, VolumeFromThePenOnTheTrack) {
  struct Case {
    int x, y;
    long volume;  // -1: the volume is left alone
  };
  const std::vector<Case> cases = {
      {160, 117, 33055}, {160, 53, 65535}, {160, 60, 65535}, {160, 61, 65248}, {160, 100, 42828},
      {160, 174, 287},   {160, 175, 0},    {160, 181, 0},    {153, 117, 33055}, {167, 117, 33055},
      {160, 52, -1},     {160, 182, -1},   {152, 117, -1},   {168, 117, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pen at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    gVolume = 12345;
    platform_.volumes.clear();
    tap(c.x, c.y);
    if (c.volume < 0) {
      EXPECT_EQ(gVolume, 12345u);
      EXPECT_TRUE(platform_.volumes.empty());
    } else {
      EXPECT_EQ(gVolume, static_cast<uint32_t>(c.volume));
      // Handed to the sound device at once.
      ASSERT_EQ(platform_.volumes.size(), 1u);
      EXPECT_EQ(platform_.volumes.back(), gVolume);
    }
  }
}

TEST_F(SettingsTest, DraggingAlongTheTrackMovesTheVolumeAndNothingElse) {
  down(160, 117);
  EXPECT_EQ(gVolume, 33055u);
  move(160, 60);
  EXPECT_EQ(gVolume, 65535u);
  move(160, 174);
  EXPECT_EQ(gVolume, 287u);
  move(145, 100);  // on the panel, off the track
  EXPECT_EQ(gVolume, 287u);
  move(220, 100);  // off the panel
  EXPECT_EQ(gVolume, 287u);
  // Over both switches on the way: neither flips.
  move(180, 165);
  move(180, 80);
  EXPECT_TRUE(gSoundOn);
  EXPECT_TRUE(gMusicOn);
  move(160, 175);
  EXPECT_EQ(gVolume, 0u);
  up(160, 175);
  EXPECT_EQ(gVolume, 0u);
  EXPECT_EQ(platform_.volumes, (std::vector<uint32_t>{33055, 65535, 287, 0}));
  EXPECT_TRUE(platform_.effects.empty());
}

TEST_F(SettingsTest, KnobTopFollowsTheVolume) {
  struct Case {
    uint32_t volume;
    int top;
  };
  // Top at 167 - volume x 114 / 65536, cut to whole pixels: 65535 gives 53.0017.
  for (const Case& c : std::vector<Case>{{65535, 53}, {0, 167}, {33055, 109}, {287, 166}, {65248, 53}}) {
    SCOPED_TRACE("volume " + std::to_string(c.volume));
    gVolume = c.volume;
    EXPECT_EQ(knobTop(153), c.top);
    EXPECT_EQ(knobTop(167), c.top);
    EXPECT_EQ(knobTop(152), -1);
    EXPECT_EQ(knobTop(168), -1);
    auto canvas = drawn(*panel_);
    EXPECT_EQ(canvas->at(160, c.top + 14), kKnob);
    EXPECT_NE(canvas->at(160, c.top + 15), kKnob);
  }
}

// Wherever the pen touches the track, the knob's 15 rows lie around it:
// its top eight rows above the pen.
TEST_F(SettingsTest, KnobCentreStaysUnderThePenAlongTheWholeTrack) {
  for (int y = 61; y <= 174; ++y) {
    tap(160, y);
    ASSERT_EQ(knobTop(160), y - 8) << "pen at y " << y << ", volume " << gVolume;
  }
}

TEST_F(SettingsTest, SwitchesFlipOnceAtPenDown) {
  struct Case {
    int x, y;
    bool sound;  // flips the sound switch
    bool music;  // flips the music switch
  };
  const std::vector<Case> cases = {
      {177, 161, true, false}, {188, 172, true, false}, {182, 166, true, false},  {176, 166, false, false},
      {189, 166, false, false}, {182, 160, false, false}, {182, 173, false, false}, {177, 78, false, true},
      {188, 89, false, true},  {182, 77, false, false},  {182, 90, false, false},  {176, 84, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pen at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    gSoundOn = true;
    gMusicOn = true;
    platform_.music = MusicLog{};
    down(c.x, c.y);
    EXPECT_EQ(gSoundOn, !c.sound);
    EXPECT_EQ(gMusicOn, !c.music);
    // Held down and wiggled on the switch: no second flip.
    move(c.x, c.y);
    move(c.x, c.y);
    up(c.x, c.y);
    EXPECT_EQ(gSoundOn, !c.sound);
    EXPECT_EQ(gMusicOn, !c.music);
    EXPECT_EQ(platform_.music.pauses, c.music ? 1 : 0);
    EXPECT_EQ(platform_.music.restarts, 0);
  }
}

TEST_F(SettingsTest, MusicSwitchPausesAndResumesTheMusic) {
  tap(182, 84);
  EXPECT_FALSE(gMusicOn);
  EXPECT_EQ(platform_.music.pauses, 1);
  EXPECT_FALSE(platform_.music.playing);
  tap(182, 84);
  EXPECT_TRUE(gMusicOn);
  EXPECT_EQ(platform_.music.restarts, 1);
  EXPECT_TRUE(platform_.music.playing);
  // The sound switch leaves the music alone, and the panel plays no effect.
  tap(182, 166);
  EXPECT_FALSE(gSoundOn);
  tap(182, 166);
  EXPECT_TRUE(gSoundOn);
  EXPECT_EQ(platform_.music.pauses, 1);
  EXPECT_EQ(platform_.music.restarts, 1);
  EXPECT_TRUE(platform_.effects.empty());
}

TEST_F(SettingsTest, TicksShowTheSwitchesThatAreOn) {
  struct Case {
    bool sound, music;
  };
  for (const Case& c : std::vector<Case>{{true, true}, {false, true}, {true, false}, {false, false}}) {
    SCOPED_TRACE(std::string("sound ") + (c.sound ? "on" : "off") + ", music " + (c.music ? "on" : "off"));
    gSoundOn = c.sound;
    gMusicOn = c.music;
    auto canvas = drawn(*panel_);
    // Ticks 12 x 12 at (x + 34, 161) and (x + 34, 78).
    EXPECT_EQ(canvas->at(177, 161), c.sound ? kTick : kSettingsPanel);
    EXPECT_EQ(canvas->at(188, 172), c.sound ? kTick : kSettingsPanel);
    EXPECT_EQ(canvas->at(177, 78), c.music ? kTick : kSettingsPanel);
    EXPECT_EQ(canvas->at(188, 89), c.music ? kTick : kSettingsPanel);
    EXPECT_EQ(canvas->at(176, 161), kSettingsPanel);
    EXPECT_EQ(canvas->at(189, 89), kSettingsPanel);
    EXPECT_EQ(canvas->at(182, 173), kSettingsPanel);
  }
}

TEST_F(SettingsTest, PanelKeepsItsOneFaceWhilePressed) {
  down(150, 220);
  ASSERT_TRUE(panel_->pressed());
  auto canvas = drawn(*panel_);
  EXPECT_EQ(canvas->at(143, 37), kSettingsPanel);
  EXPECT_EQ(canvas->at(205, 260), kSettingsPanel);
  EXPECT_EQ(canvas->at(206, 260), kBackground);
  up(150, 220);
}

}  // namespace
