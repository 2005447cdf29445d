// Autoplay: the whole program run in-process and headless with --autoplay,
// playing rounds by itself through the same pen events a player makes:
// difficulties in turn from the main menu, every level to the finish, the
// name typed on the name entry, back through the high-score screen. A
// player who pauses or opens a panel mid-round does not stop it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "app/ShellClient.h"
#include "app/Sound.h"
#include "game/GameMenuPanel.h"
#include "game/Board.h"
#include "game/GameScreen.h"
#include "media/ArchiveWriter.h"
#include "platform/headless/HeadlessPlatform.h"
#include "rules/ReplayVerifier.h"
#include "tests/ui_fake_platform.h"
#include "tests/ui_fixtures.h"

namespace {

using platform::Event;
using platform::EventKind;

int currentScreenIndex() {
  if (!gScreenManager) return -1;
  for (int i = 0; i < ScreenManager::kScreenCount; ++i) {
    if (gScreenManager->screen(i) && gScreenManager->screen(i) == gScreenManager->current()) return i;
  }
  return -1;
}

// A headless platform that watches the run frame by frame: the screens in
// the order they became current, the difficulty and the last level of each
// round. It closes the window once the wanted rounds have ended (back on the
// main menu), or at a frame limit. On request it plays the meddling player
// once in a chosen round: a tap on the pause button, and in another round
// one on the settings button.
class WatchingPlatform : public platform::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;

  int roundsWanted = 3;
  uint64_t frameLimit = 0;
  int pauseInRound = -1;     // 1-based round in which the player pauses once
  int settingsInRound = -1;  // the same for the settings button
  bool detourToCover = false;  // the player opens the cover page as the menu first rests

  std::vector<int> screens;        // each change of the current screen
  std::vector<int> difficulties;   // gDifficulty as each round began
  std::vector<int> lastLevels;     // the round's level index at the end of each round
  bool closedByLimit = false;
  int meddles = 0;

  void gameFrameDone() override {
    HeadlessPlatform::gameFrameDone();
    const int index = currentScreenIndex();
    if (screens.empty() || screens.back() != index) {
      if (!screens.empty() && screens.back() == ScreenManager::kGame)
        lastLevels.push_back(gScreenManager->gameScreen()->round.level);
      screens.push_back(index);
      if (index == ScreenManager::kGame) difficulties.push_back(gDifficulty);
    }
    if (index == ScreenManager::kGame) meddle();
    if (detourToCover && index == ScreenManager::kMainMenu && !detoured_) {
      Screen* menu = gScreenManager->current();
      if (menu->state() == Element::Shown && !menu->isBusy()) {
        detoured_ = true;
        queueEvent(Event{EventKind::PenDown, 0, 110, 60});  // the cover page's button, resting at (100, 14)
        queueEvent(Event{EventKind::PenUp, 0, 110, 60});
      }
    }
    if (closing_) return;
    const bool done = static_cast<int>(difficulties.size()) == roundsWanted && index == ScreenManager::kMainMenu;
    if (done || gameFrames() >= frameLimit) {
      closedByLimit = !done;
      closing_ = true;
      queueEvent(Event{EventKind::Activate, 0, 0, 0});
    }
  }

 private:
  // The player's one tap in a round, in its second level once the board is
  // in play and nothing moves.
  void meddle() {
    const int round = static_cast<int>(difficulties.size());
    GameScreen* game = gScreenManager->gameScreen();
    if (game->round.level != 1 || game->state() != Element::Shown || game->isBusy()) return;
    if (game->board->state() != Element::Shown) return;
    int y = 0;
    if (round == pauseInRound && !paused_) {
      paused_ = true;
      y = 130;  // the pause button, resting at (212, 114)
    } else if (round == settingsInRound && !opened_) {
      opened_ = true;
      y = 153;  // the settings button, resting at (212, 137)
    } else {
      return;
    }
    ++meddles;
    queueEvent(Event{EventKind::PenDown, 0, 222, y});
    queueEvent(Event{EventKind::PenUp, 0, 222, y});
  }

  bool closing_ = false;
  bool detoured_ = false;
  bool paused_ = false;
  bool opened_ = false;
};

// The names in ScoreList.sav: entry k's name at 11 + 23 k, 9 UTF-16LE units.
std::vector<std::string> savedNames(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> names;
  for (int k = 0; k < 100 && 11 + 23 * k + 18 <= static_cast<int>(bytes.size()); ++k) {
    std::string name;
    for (int i = 0; i < 9; ++i) {
      const char low = bytes[11 + 23 * k + 2 * i];
      if (low == 0) break;
      name += low;
    }
    names.push_back(name);
  }
  return names;
}

class AutoplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The digits are the one picture the rounds need to be seen; everything
    // else plays the same without pictures.
    ASSERT_TRUE(writeArchive(home_.path() / "kelo.dat", {uitest::solidPicture(316, 100, 12, uitest::kGrey)}));
  }

  int run(WatchingPlatform& platform, bool autoplay) {
    Options options;
    options.headless = true;
    options.autoplay = autoplay;
    return runProgram(platform, options);
  }

  platform::HeadlessConfig config(uint64_t frames) {
    platform::HeadlessConfig config;
    config.home = home_.path();
    // Each round is dealt from its own seed, the clock's reading as it
    // starts; from this start the autoplayer's first-pair play clears all
    // eleven levels of the three rounds (from a clock at 0 the third round
    // runs out of shuffles on its third level).
    config.startTick = 1000;
    platform::ScriptCommand wait;
    wait.kind = platform::ScriptCommand::Kind::Wait;
    wait.line = 1;
    wait.count = static_cast<uint32_t>(frames + 100);
    config.script.push_back(wait);
    return config;
  }

  uitest::TempFolder home_;
};

TEST_F(AutoplayTest, PlaysThreeWholeRoundsAtEachDifficultyInTurn) {
  constexpr uint64_t kLimit = 200000;
  WatchingPlatform platform(config(kLimit));
  platform.frameLimit = kLimit;
  platform.pauseInRound = 2;
  platform.settingsInRound = 3;
  ASSERT_EQ(run(platform, true), 0);
  EXPECT_FALSE(platform.closedByLimit) << "stopped after " << platform.gameFrames() << " frames";

  EXPECT_EQ(platform.difficulties, (std::vector<int>{0, 1, 2}));
  // Each round was won through all eleven levels: its score beat the
  // table, so the name entry came next, then the high scores, then the menu.
  EXPECT_EQ(platform.lastLevels, (std::vector<int>{10, 10, 10}));
  const std::vector<int> round = {ScreenManager::kGame, ScreenManager::kNameEntry, ScreenManager::kHighScores,
                                  ScreenManager::kMainMenu};
  std::vector<int> expected = {ScreenManager::kMainMenu};
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), round.begin(), round.end());
  EXPECT_EQ(platform.screens, expected);
  EXPECT_EQ(platform.meddles, 2) << "the player's pause and settings taps happened";

  // The name was typed afresh each time: three entries named AUTO.
  const std::vector<std::string> names = savedNames(home_.path() / "ScoreList.sav");
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "AUTO"), 3);
  // Nothing was left to resume: every round ended before the window closed.
  std::ifstream saved(home_.path() / "kelo.sav", std::ios::binary);
  EXPECT_TRUE(!saved.is_open() || saved.get() == 0);

  // Each round's replay, kept beside the table, is one the rules play again
  // to its end: a score server takes it as played.
  int replays = 0;
  for (const auto& file : std::filesystem::directory_iterator(home_.path() / "replays")) {
    std::ifstream in(file.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(bytes);
    EXPECT_TRUE(verdict.valid) << file.path().filename() << ": " << verdict.reason;
    EXPECT_EQ(verdict.name, "AUTO");
    ++replays;
  }
  EXPECT_EQ(replays, 3);
}

TEST_F(AutoplayTest, FindsItsWayBackFromTheCoverPageAndThePageBrowser) {
  constexpr uint64_t kLimit = 40000;
  WatchingPlatform platform(config(kLimit));
  platform.frameLimit = kLimit;
  platform.roundsWanted = 1;
  platform.detourToCover = true;
  ASSERT_EQ(run(platform, true), 0);
  EXPECT_FALSE(platform.closedByLimit);
  const std::vector<int> expected = {ScreenManager::kMainMenu,   ScreenManager::kCover,    ScreenManager::kPager,
                                     ScreenManager::kMainMenu,   ScreenManager::kGame,     ScreenManager::kNameEntry,
                                     ScreenManager::kHighScores, ScreenManager::kMainMenu};
  EXPECT_EQ(platform.screens, expected);
  EXPECT_EQ(platform.difficulties, (std::vector<int>{0}));
}

// A round saved by closing the window mid-round is resumed paused at the
// next start, its board hidden behind the pause cover; the pause button
// takes it on to the end.
TEST_F(AutoplayTest, GoesOnWithASavedRound) {
  {
    WatchingPlatform first(config(400));
    first.frameLimit = 1000000;  // the script's end closes the window
    ASSERT_EQ(run(first, true), 0);
    ASSERT_EQ(first.screens.back(), ScreenManager::kGame);
  }
  std::ifstream saved(home_.path() / "kelo.sav", std::ios::binary);
  ASSERT_TRUE(saved.is_open());
  ASSERT_EQ(saved.get(), 1);
  saved.close();

  constexpr uint64_t kLimit = 60000;
  WatchingPlatform second(config(kLimit));
  second.frameLimit = kLimit;
  second.roundsWanted = 1;
  ASSERT_EQ(run(second, true), 0);
  EXPECT_FALSE(second.closedByLimit);
  const std::vector<int> expected = {ScreenManager::kGame, ScreenManager::kNameEntry, ScreenManager::kHighScores,
                                     ScreenManager::kMainMenu};
  EXPECT_EQ(second.screens, expected);
  EXPECT_EQ(second.lastLevels, (std::vector<int>{10}));
}

TEST_F(AutoplayTest, WithoutTheOptionNothingIsTapped) {
  constexpr uint64_t kFrames = 600;
  WatchingPlatform platform(config(kFrames));
  platform.frameLimit = kFrames;
  ASSERT_EQ(run(platform, false), 0);
  EXPECT_EQ(platform.screens, (std::vector<int>{ScreenManager::kMainMenu}));
}

// The shell's side of the pen in the watchdog test: the screen manager.
class ManagerClient : public ShellClient {
 public:
  void onPenDown(Fixed x, Fixed y) override { gScreenManager->onPenDown(x, y); }
  void onPenUp(Fixed x, Fixed y) override { gScreenManager->onPenUp(x, y); }
  void onPenMove(Fixed x, Fixed y) override { gScreenManager->onPenMove(x, y); }
  void onDeactivate() override {}
  void tick(uint32_t elapsed) override { gScreenManager->tick(elapsed); }
  void draw() override { gScreenManager->draw(); }
  Canvas& canvas() override { return gScreenManager->canvas(); }
};

// A round that stands still (its clock stopped, its hint no pair) is left
// through the in-game menu once the watchdog's frames have passed, and not
// a frame earlier.
TEST(AutoplayWatchdog, AFrozenRoundIsLeftThroughTheInGameMenu) {
  uitest::TempFolder folder;
  uitest::FakePlatform platform(folder.path());
  uitest::ArchiveFixture archive({uitest::solidPicture(316, 100, 12, uitest::kGrey)});
  ASSERT_TRUE(archive.ok());
  gSoundOn = true;
  gMusicOn = false;
  gScreenChangePending = false;
  setUpMedia();
  auto manager = std::make_unique<ScreenManager>();
  gScreenManager = manager.get();
  manager->createScreens();
  ManagerClient client;
  auto runUntil = [&](auto done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) client.tick(0);
    return done();
  };
  Screen* menu = manager->screen(ScreenManager::kMainMenu);
  ASSERT_TRUE(runUntil([&] { return menu->state() == Element::Shown && !menu->isBusy(); }, 500));
  gDifficulty = 0;
  requestScreen(ScreenManager::kGame);
  GameScreen* game = manager->gameScreen();
  ASSERT_TRUE(runUntil([&] { return manager->current() == game && game->board->state() == Element::Shown; }, 500));
  ASSERT_TRUE(runUntil([&] { return !game->isBusy(); }, 500));
  game->round.board.hintB = game->round.board.hintA;  // no pair to tap
  game->round.unitFrames = 1 << 30;  // a unit that never ends: the time stands

  constexpr int kStall = 60;
  Autoplay autoplay(kStall);
  int firstEvent = -1;
  bool leftForTheMenu = false;
  for (int frame = 0; frame < 2000 && !leftForTheMenu; ++frame) {
    client.tick(0);
    platform::Event event;
    if (autoplay.nextEvent(event)) {
      if (firstEvent < 0) firstEvent = frame;
      handleEvent(event, client);
    }
    leftForTheMenu = manager->current() == menu;
  }
  EXPECT_GE(firstEvent, kStall - 1) << "nothing is tapped while the round may still move";
  EXPECT_LE(firstEvent, kStall + 5);
  EXPECT_TRUE(leftForTheMenu);
  EXPECT_EQ(game->gameMenuPanel->state(), Element::Hidden);

  gScreenManager = nullptr;
  manager.reset();
  shutDownMedia();
  gScreenChangePending = false;
  gNextScreen = 0;
}

}  // namespace
