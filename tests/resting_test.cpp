// Sleeping at rest changes nothing a player could see or hear: the whole
// program run headless on the built kelo.dat along scripted paths through
// every screen, once with the frame loop free to sleep through frames that
// would change nothing and once running every frame. Both runs must show
// the same frames at the same clock readings, visit the same screens frame
// by frame, make the same sound calls and leave the same files; and the
// resting run must really have skipped frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "ShellTestSupport.h"

namespace {

using shelltest::TempFolder;

// Notes after every game frame, run or skipped, which screen was current.
class ScreenWatch : public platform::HeadlessPlatform {
 public:
  using platform::HeadlessPlatform::HeadlessPlatform;
  std::vector<int> screens;
  void gameFrameDone() override {
    platform::HeadlessPlatform::gameFrameDone();
    int index = -1;
    for (int i = 0; gScreenManager && i < ScreenManager::kScreenCount; ++i)
      if (gScreenManager->screen(i) == gScreenManager->current()) index = i;
    screens.push_back(index);
  }
};

// What one run of the program left behind.
struct Seen {
  int status = -1;
  std::vector<uint64_t> hashes;  // each change of the picture
  std::vector<uint32_t> ticks;   // and the clock at it
  std::vector<int> screens;      // the current screen at every game frame
  std::vector<std::string> sounds;
  uint32_t endTick = 0;
  uint64_t presents = 0;
  std::vector<uint8_t> save;
  std::vector<uint8_t> scores;
};

Seen runOnce(const std::filesystem::path& home, const std::string& script, bool resting) {
  shelltest::writeText(home / "path.txt", script);
  platform::HeadlessScript loaded;
  std::string error;
  EXPECT_TRUE(loaded.load(home / "path.txt", error)) << error;
  platform::HeadlessConfig config;
  config.home = home;
  config.script = loaded.commands();
  config.startTick = 1000;
  ScreenWatch platform(std::move(config));
  Options options;
  options.headless = true;
  allowResting(resting);
  Seen seen;
  seen.status = runProgram(platform, options);
  allowResting(true);
  seen.hashes = platform.frameHashes();
  seen.ticks = platform.presentTicks();
  seen.screens = platform.screens;
  for (const platform::AudioCall& call : platform.audio().calls())
    seen.sounds.push_back(std::to_string(static_cast<int>(call.kind)) + " " + call.file.filename().string() + " " +
                          std::to_string(call.value));
  seen.endTick = platform.tick();
  seen.presents = platform.presents();
  std::error_code missing;
  if (std::filesystem::exists(home / "kelo.sav", missing)) seen.save = shelltest::readBytes(home / "kelo.sav");
  if (std::filesystem::exists(home / "ScoreList.sav", missing)) seen.scores = shelltest::readBytes(home / "ScoreList.sav");
  return seen;
}

struct Path {
  const char* name;
  std::vector<std::string> runs;  // scripts run one after the other in one folder
  std::vector<int> mustVisit;     // screens the path shows
};

// Taps land on the live area of each button at rest: the main menu's
// play (70 50), pages (150 70), cover (110 60) and scores (190 80); the
// screens' close buttons at the top right; on the round, the small
// buttons on the right edge: menu (216 20), tile set (220 111), pause
// (220 134), settings (220 157).
const Path kPaths[] = {
    {"menus",
     {R"(wait 60
tap 150 70
wait 80
tap 185 170
wait 70
tap 185 70
wait 70
tap 215 30
wait 80
tap 110 60
wait 100
tap 215 30
wait 100
tap 215 70
wait 70
tap 215 120
wait 70
tap 215 25
wait 80
tap 190 80
wait 100
tap 215 60
wait 40
tap 215 200
wait 60
tap 212 30
wait 100
sleep 1500
tap 215 30
wait 1000
)"},
     {ScreenManager::kMainMenu, ScreenManager::kTabs, ScreenManager::kCover, ScreenManager::kPager,
      ScreenManager::kHighScores}},
    {"round",
     {R"(wait 60
tap 70 50
wait 50
tap 100 170
wait 150
tap 220 134
wait 120
sleep 2000
tap 220 134
wait 40
tap 220 157
wait 80
tap 220 157
wait 60
tap 220 111
wait 80
tap 220 111
wait 60
tap 216 20
wait 100
sleep 1500
close
)",
      R"(wait 200
tap 220 134
wait 60
tap 216 20
wait 60
tap 80 150
wait 200
close
)"},
     {ScreenManager::kMainMenu, ScreenManager::kGame}},
};

TEST(Resting, EveryScreensPathShowsTheSameFramesWithAndWithoutSleeping) {
  const std::filesystem::path built = std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat";
  ASSERT_TRUE(std::filesystem::exists(built)) << "the build paints kelo.dat before the tests";
  for (const Path& path : kPaths) {
    SCOPED_TRACE(path.name);
    TempFolder awake, asleep;
    std::filesystem::copy_file(built, awake / "kelo.dat");
    std::filesystem::copy_file(built, asleep / "kelo.dat");
    for (std::size_t r = 0; r < path.runs.size(); ++r) {
      SCOPED_TRACE("run " + std::to_string(r));
      const Seen every = runOnce(awake.path(), path.runs[r], false);
      const Seen rest = runOnce(asleep.path(), path.runs[r], true);
      EXPECT_EQ(every.status, 0);
      EXPECT_EQ(rest.status, 0);
      ASSERT_GT(every.hashes.size(), 10u);
      EXPECT_EQ(rest.hashes, every.hashes) << "the same pictures, in the same order";
      EXPECT_EQ(rest.ticks, every.ticks) << "each at the same moment";
      EXPECT_EQ(rest.screens, every.screens) << "the same screen at every game frame";
      EXPECT_EQ(rest.sounds, every.sounds);
      EXPECT_EQ(rest.endTick, every.endTick);
      EXPECT_EQ(rest.save, every.save);
      EXPECT_EQ(rest.scores, every.scores);
      // Resting really skipped frames: each path stands still for a second
      // or more somewhere (about a hundred frames of nothing).
      EXPECT_LT(rest.presents + 100, every.presents) << rest.presents << " of " << every.presents;
      for (int screen : path.mustVisit) {
        bool visited = false;
        for (int s : every.screens) visited = visited || s == screen;
        EXPECT_TRUE(visited) << "screen " << screen;
      }
    }
  }
}

}  // namespace
