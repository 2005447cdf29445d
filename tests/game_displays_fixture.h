// Shared fixture of the game display tests: every picture the displays
// load, made small and telling (each picture, face, column and cell its
// own colour, the digit strip one colour per digit), a platform that
// records the effects played, the volumes set and what the music device
// is told, the media set up as the shell does it, and a host screen that
// routes the pen to the display under test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Sound.h"
#include "media/Canvas.h"
#include "tests/ui_fake_platform.h"
#include "tests/ui_fixtures.h"
#include "ui/Button.h"
#include "ui/Element.h"
#include "ui/Screen.h"

namespace displaytest {

// Colours of the fixture pictures. None is the blue key, and all differ.
constexpr uint16_t kSideBar = 0x1111;
constexpr uint16_t kHintFace = 0x2222, kHintPressed = 0x2233;
constexpr uint16_t kShuffleFace = 0x3333, kShufflePressed = 0x3344;
constexpr uint16_t kPauseCover = 0x4444;
constexpr uint16_t kTileSetPanel = 0x4545;
constexpr uint16_t kFinishPanel = 0x4646;
constexpr uint16_t kGameOver = 0x4747;
constexpr uint16_t kMenuPanel = 0x4848;
constexpr uint16_t kLevelDone = 0x4949;
constexpr uint16_t kLevelDoneOverlay = 0x5151;
constexpr uint16_t kFinishOverlay = 0x5252;
constexpr uint16_t kSettingsPanel = 0x5353;
constexpr uint16_t kKnob = 0x5454;
constexpr uint16_t kTick = 0x5555;
constexpr uint16_t kBackground = 0x0841;  // the canvas before drawing

// The digit strip 316: cells 6 x 8, digit d in colour digitColour(d).
constexpr int kDigitWidth = 6;
constexpr int kDigitHeight = 8;
constexpr uint16_t digitColour(int d) { return static_cast<uint16_t>(0xA000 + d); }

// The time bar 322: column c, row r is (c + 1) << 11 | r.
constexpr uint16_t barPixel(int column, int row) { return static_cast<uint16_t>(((column + 1) << 11) | row); }
// The menu highlight 329: choice c in its own colour.
constexpr uint16_t menuHighlight(int choice) { return static_cast<uint16_t>(0x6000 + choice); }
// The tile-set cells 337: cell k in its own colour.
constexpr uint16_t tileSetCell(int cell) { return static_cast<uint16_t>(0x7000 + cell); }

inline ArchivePicture gridPicture(uint16_t id, int cellWidth, int cellHeight, int columns, int rows,
                                  uint16_t (*colour)(int column, int row)) {
  ArchivePicture picture{id, cellWidth * columns, cellHeight * rows, {}};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(colour(x / cellWidth, y / cellHeight));
  }
  return picture;
}

inline std::vector<ArchivePicture> displayPictures() {
  using uitest::facesPicture;
  using uitest::solidPicture;
  constexpr uint16_t opaque = 31;
  return {
      gridPicture(316, kDigitWidth, kDigitHeight, 10, 1, [](int c, int) { return digitColour(c); }),
      solidPicture(321, 37, 320, kSideBar),
      solidPicture(334, 37, 320, opaque),
      gridPicture(322, 13, 1, 3, 142, [](int c, int r) { return barPixel(c, r); }),
      facesPicture(313, 31, 31, kShuffleFace, kShufflePressed),
      facesPicture(314, 31, 31, kHintFace, kHintPressed),
      solidPicture(335, 62, 31, opaque),
      solidPicture(323, 105, 237, kPauseCover),
      solidPicture(326, 105, 237, kFinishPanel),
      solidPicture(327, 105, 237, kGameOver),
      solidPicture(328, 105, 237, kMenuPanel),
      solidPicture(331, 105, 237, kLevelDone),
      solidPicture(330, 105, 237, opaque),
      gridPicture(329, 28, 133, 3, 1, [](int c, int) { return menuHighlight(c); }),
      solidPicture(336, 28, 98, kLevelDoneOverlay),
      solidPicture(343, 28, 85, kFinishOverlay),
      solidPicture(324, 85, 116, kTileSetPanel),
      solidPicture(325, 85, 116, opaque),
      gridPicture(337, 32, 29, 2, 3, [](int c, int r) { return tileSetCell(r * 2 + c); }),
      solidPicture(338, 63, 224, kSettingsPanel),
      solidPicture(339, 63, 224, opaque),
      solidPicture(340, 15, 15, kKnob),
      solidPicture(341, 15, 15, opaque),
      solidPicture(342, 12, 12, kTick),
  };
}

// What the music device has been told.
struct MusicLog {
  int pauses = 0;
  int restarts = 0;
  bool playing = false;  // written and not paused since
};

class RecordingWaveOut : public platform::WaveOut {
 public:
  explicit RecordingWaveOut(MusicLog& log) : log_(log) {}
  void write(const uint8_t*, std::size_t, bool) override { held_ = true; }
  void writeFile(const std::filesystem::path&, uint64_t, uint64_t, bool) override { held_ = true; }
  void pause() override {
    ++log_.pauses;
    log_.playing = false;
  }
  void restart() override {
    ++log_.restarts;
    log_.playing = true;
  }
  void reset() override { held_ = false; }
  bool stillPlaying() const override { return held_; }

 private:
  MusicLog& log_;
  bool held_ = false;
};

// The stand-in platform, recording sound.
class RecordingPlatform : public uitest::FakePlatform {
 public:
  using uitest::FakePlatform::FakePlatform;
  std::vector<std::string> effects;  // file names, in order
  std::vector<uint32_t> volumes;     // every volume set, in order
  MusicLog music;

  void playEffect(const std::filesystem::path& file) override { effects.push_back(file.filename().string()); }
  void setVolume(uint32_t volume) override { volumes.push_back(volume); }
  std::unique_ptr<platform::WaveOut> openWaveOut(const platform::WaveFormat&) override {
    return std::make_unique<RecordingWaveOut>(music);
  }
};

// A host that owns nothing of interest: the display under test is its one
// button, so the screen's pen routing reaches it as in the game.
class HostScreen : public Screen {
 public:
  HostScreen() { setHost(&uitest::appHost()); }
};

inline void penAt(int x, int y) {
  gPenX = toFixed(x);
  gPenY = toFixed(y);
}

// The program's state around the game screen: fixture pictures as
// kelo.dat, the media set up (gScore, gMusic on a recording device, the
// effect paths), the settings at their defaults.
class DisplayTest : public ::testing::Test {
 protected:
  DisplayTest() : platform_(folder_.path()), archive_(displayPictures()) {}

  void SetUp() override {
    ASSERT_TRUE(archive_.ok());
    // A music file the player accepts: the plain 44-byte header and a
    // little silence.
    std::filesystem::create_directories(folder_.path() / "sound");
    std::ofstream(folder_.path() / "sound" / "music.wav", std::ios::binary) << std::string(44 + 64, '\0');
    gSoundOn = true;
    gMusicOn = true;
    gVolume = 0xffff;
    gTileSet = 0;
    gNextScreen = 0;
    gScreenChangePending = false;
    penAt(0, 0);
    setUpMedia();
    platform_.music = MusicLog{};
  }

  void TearDown() override {
    shutDownMedia();
    penAt(0, 0);
    gScreenChangePending = false;
    gNextScreen = 0;
  }

  // Starts an element and updates it until it rests.
  static void settle(Element& element) {
    element.start();
    for (int i = 0; i < 200 && element.state() != Element::Shown; ++i) element.update();
    ASSERT_EQ(element.state(), Element::Shown);
  }

  // Takes ownership of a button, starts it and lets it come to rest.
  template <class T>
  T* hostButton(T* button) {
    host_->addButton(button, false);
    settle(*button);
    return button;
  }
  // A new host in place of the old one, whose buttons go with it.
  void freshHost() { host_ = std::make_unique<HostScreen>(); }

  void down(int x, int y) {
    penAt(x, y);
    host_->onPenDown(gPenX, gPenY);
  }
  void move(int x, int y) {
    penAt(x, y);
    host_->onPenMove(gPenX, gPenY);
  }
  void up(int x, int y) {
    penAt(x, y);
    host_->onPenUp(gPenX, gPenY);
  }
  void tap(int x, int y) {
    down(x, y);
    up(x, y);
  }

  int effectsPlayed(const std::string& name) const {
    int n = 0;
    for (const std::string& effect : platform_.effects) n += effect == name;
    return n;
  }

  std::unique_ptr<Canvas> drawn(Element& element) {
    auto canvas = uitest::plainCanvas(kBackground);
    element.draw(*canvas);
    return canvas;
  }

  uitest::TempFolder folder_;
  RecordingPlatform platform_;
  uitest::ArchiveFixture archive_;
  std::unique_ptr<HostScreen> host_ = std::make_unique<HostScreen>();
};

}  // namespace displaytest
