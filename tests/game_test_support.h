// Shared set-up of the board and game-screen tests: a platform that records
// the effects played and the music's pause and resume, the score number, the
// sound folder's paths, and helpers that act as the player would (taps on
// cells and buttons) and run whole game frames.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "app/Sound.h"
#include "game/Board.h"
#include "game/GameScreen.h"
#include "rules/BoardModel.h"
#include "rules/Round.h"
#include "media/MusicPlayer.h"
#include "media/NumberImage.h"
#include "platform/Platform.h"
#include "ui_fixtures.h"

namespace gametest {

// Records every effect by its file name; no window, no device.
class RecordingPlatform : public platform::Platform {
 public:
  explicit RecordingPlatform(std::filesystem::path folder) : folder_(std::move(folder)) {
    previous_ = gInstance;
    gInstance = this;
  }
  ~RecordingPlatform() override { gInstance = previous_; }

  uint32_t clock = 1000;
  std::vector<std::string> effects;  // file names, in order

  bool openWindow() override { return true; }
  bool pollEvent(platform::Event&) override { return false; }
  void waitForEvent(uint32_t) override {}
  uint32_t tick() override { return ++clock; }
  void sleepMs(uint32_t ms) override { clock += ms; }
  std::filesystem::path executablePath() override { return folder_ / "kelo"; }
  void messageBox(const std::string&) override {}
  void present(const uint16_t*) override {}
  void suspendDisplay() override {}
  void resumeDisplay() override {}
  void playEffect(const std::filesystem::path& file) override { effects.push_back(file.filename().string()); }
  // The music device: counts pauses and restarts; playing until paused.
  class Music : public platform::WaveOut {
   public:
    explicit Music(RecordingPlatform& owner) : owner_(owner) {}
    void write(const uint8_t*, std::size_t, bool) override {}
    void writeFile(const std::filesystem::path&, uint64_t, uint64_t, bool) override {}
    void pause() override { owner_.musicPlaying = false; }
    void restart() override { owner_.musicPlaying = true; }
    void reset() override {}
    bool stillPlaying() const override { return false; }

   private:
    RecordingPlatform& owner_;
  };
  bool musicPlaying = false;
  std::unique_ptr<platform::WaveOut> openWaveOut(const platform::WaveFormat&) override {
    return std::make_unique<Music>(*this);
  }
  void setVolume(uint32_t) override {}
  platform::HttpResponse httpGet(const std::string&, std::size_t) override { return {}; }

  // How often `name` was played since the last clear.
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& e : effects) n += e == name;
    return n;
  }

 private:
  std::filesystem::path folder_;
  platform::Platform* previous_ = nullptr;
};

// Globals as a fresh program leaves them, sound on, music off, a score
// number, the effect paths; everything put back afterwards.
class GameGlobals : public ::testing::Test {
 protected:
  void SetUp() override {
    gDifficulty = 0;
    gTileSet = 0;
    gSoundOn = true;
    gMusicOn = false;
    gNextScreen = 0;
    gScreenChangePending = false;
    writeMusic();
    setUpMedia();  // effect paths, gMusic, gScore
  }
  // A tiny PCM file, enough for the music player to open its device.
  void writeMusic() {
    std::filesystem::create_directories(folder_.path() / "sound");
    std::ofstream out(folder_.path() / "sound" / "music.wav", std::ios::binary);
    const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i))); };
    const auto u16 = [&](uint16_t v) { out.put(static_cast<char>(v)); out.put(static_cast<char>(v >> 8)); };
    out.write("RIFF", 4); u32(36 + 8); out.write("WAVE", 4);
    out.write("fmt ", 4); u32(16); u16(1); u16(1); u32(22050); u32(44100); u16(2); u16(16);
    out.write("data", 4); u32(8); u32(0); u32(0);
  }
  void TearDown() override {
    shutDownMedia();
    gSoundOn = false;
    gDifficulty = 0;
  }

  uitest::TempFolder folder_;
  RecordingPlatform platform_{folder_.path()};
};

// The pen goes down and up at (x, y) on an element tree: what a tap does.
template <class Target>
void tap(Target& target, int x, int y) {
  gPenX = toFixed(x);
  gPenY = toFixed(y);
  target.onPenDown(gPenX, gPenY);
  target.onPenUp(gPenX, gPenY);
}

// The centre of a board cell on the screen.
inline int cellX(const BoardModel& board, int column) { return fixedToInt(board.originX) + column * 20 + 10; }
inline int cellY(const BoardModel& board, int row) { return fixedToInt(board.originY) + row * 20 + 10; }

inline void tapCell(GameScreen& screen, int column, int row) {
  tap(screen, cellX(screen.round.board, column), cellY(screen.round.board, row));
}

// One game frame as the screen manager runs it: update, then the frame
// passes for the round.
inline void gameFrame(GameScreen& screen) {
  screen.update();
  screen.passFrames(1);
}

inline void gameFrames(GameScreen& screen, int n) {
  for (int i = 0; i < n; ++i) gameFrame(screen);
}

// Frames until pred holds (at most limit); true when it did.
template <class Pred>
bool runUntil(GameScreen& screen, Pred pred, int limit = 2000) {
  for (int i = 0; i < limit; ++i) {
    if (pred()) return true;
    gameFrame(screen);
  }
  return pred();
}

// Button centres at rest.
constexpr int kSmallX = 212 + 15;
constexpr int kMenuY = 5 + 15;
constexpr int kTileSetY = 91 + 15;
constexpr int kPauseY = 114 + 15;
constexpr int kSettingsY = 137 + 15;
constexpr int kHintY = 222 + 15;
constexpr int kShuffleY = 279 + 15;

// A found pair of the board's hint, removed through the pen.
inline bool tapHintPair(GameScreen& screen) {
  BoardModel& b = screen.round.board;
  if (!b.findMove()) return false;
  const CellPos a = b.hintA;
  const CellPos c = b.hintB;
  tapCell(screen, a.column, a.row);
  tapCell(screen, c.column, c.row);
  return true;
}

}  // namespace gametest
