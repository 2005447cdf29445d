// The whole program on the headless platform with a player beside it: the
// player is called after every game frame, run or slept through at rest,
// and taps where a finger would. The machine can be made slower than the
// 11 ms grid: each frame it runs then takes the milliseconds given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "game/GameScreen.h"
#include "media/ArchiveWriter.h"
#include "media/Fixed.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "ui_fixtures.h"

namespace playedtest {

// Where a finger taps: the right edge's buttons at rest, and a board
// cell's centre.
constexpr int kSmallX = 212 + 15;
constexpr int kPauseY = 114 + 15;
constexpr int kHintY = 222 + 15;
constexpr int kShuffleY = 279 + 15;
inline int cellX(const BoardModel& board, int column) { return fixedToInt(board.originX) + column * 20 + 10; }
inline int cellY(const BoardModel& board, int row) { return fixedToInt(board.originY) + row * 20 + 10; }

class PlayedPlatform : public platform::HeadlessPlatform {
 public:
  using Player = std::function<void(PlayedPlatform&)>;
  // `work`: the milliseconds each run frame takes, in turn; none: no time.
  PlayedPlatform(platform::HeadlessConfig config, Player player, std::vector<uint32_t> work = {})
      : HeadlessPlatform(std::move(config)), player_(std::move(player)), work_(std::move(work)) {}

  void gameFrameDone() override {
    HeadlessPlatform::gameFrameDone();
    player_(*this);
    if (resting_) return;
    ++runFrames;
    if (!work_.empty()) sleepMs(work_[runFrames % work_.size()]);
  }
  void gameFramesSkipped(uint32_t count) override {
    resting_ = true;
    HeadlessPlatform::gameFramesSkipped(count);
    resting_ = false;
    restedFrames += count;
  }
  void tapAt(int x, int y) {
    queueEvent(platform::Event{platform::EventKind::PenDown, 0, x, y});
    queueEvent(platform::Event{platform::EventKind::PenUp, 0, x, y});
  }

  uint64_t runFrames = 0;     // frames the loop ran
  uint64_t restedFrames = 0;  // frames it slept through at rest

 private:
  Player player_;
  std::vector<uint32_t> work_;
  bool resting_ = false;
};

// The game screen while it is the current screen, else null.
inline GameScreen* gameOnScreen() {
  if (!gScreenManager || gScreenManager->current() != gScreenManager->screen(ScreenManager::kGame)) return nullptr;
  return gScreenManager->gameScreen();
}

// On the main menu: "play" on its 60th frame, "easy" on its 120th. True
// while the menu is the current screen.
inline bool chooseEasyOnTheMenu(PlayedPlatform& p, int& menuFrames) {
  if (!gScreenManager || gScreenManager->current() != gScreenManager->screen(ScreenManager::kMainMenu)) return false;
  ++menuFrames;
  if (menuFrames == 60) p.tapAt(72, 60);    // play
  if (menuFrames == 120) p.tapAt(70, 180);  // easy
  return true;
}

struct Played {
  int status = -1;
  uint64_t runFrames = 0;
  uint64_t restedFrames = 0;
  std::vector<std::string> warnings;  // what the program said on its error stream
};

// One run of the program in `home`, driven by `script`.
inline Played playIn(const std::filesystem::path& home, const std::string& script, PlayedPlatform::Player player,
                     std::vector<uint32_t> work = {}) {
  platform::HeadlessScript commands;
  std::string error;
  EXPECT_TRUE(commands.parse(script, error)) << error;
  platform::HeadlessConfig config;
  config.home = home;
  config.script = commands.commands();
  PlayedPlatform platform(std::move(config), std::move(player), std::move(work));
  Options options;
  options.headless = true;
  Played played;
  played.status = runProgram(platform, options);
  played.runFrames = platform.runFrames;
  played.restedFrames = platform.restedFrames;
  played.warnings = platform.warnings();
  return played;
}

// One run of the program in a fresh folder (a data file with the
// background only), driven by `script`.
inline Played playProgram(const std::string& script, PlayedPlatform::Player player, std::vector<uint32_t> work = {}) {
  uitest::TempFolder home;
  EXPECT_TRUE(writeArchive(home.path() / "kelo.dat", {uitest::solidPicture(101, 240, 320, 0x1234)}));
  return playIn(home.path(), script, std::move(player), std::move(work));
}

}  // namespace playedtest
