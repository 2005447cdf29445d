// Scripted paths through every screen for whole-program runs, headless on
// the built kelo.dat, and what one run leaves behind: the frames shown and
// their clock readings, the screen and the canvas at every game frame, the
// sound calls and the files. Runs differing only in how the frame loop
// saves work (sleeping at rest, leaving out unchanged frames) must leave
// the same behind.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "media/Canvas.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "ShellTestSupport.h"

namespace scriptedpaths {

// Notes after every game frame, run or skipped, which screen was current
// and (when asked) a hash of the canvas; counts the frames a rest skipped.
class ScreenWatch : public platform::HeadlessPlatform {
 public:
  ScreenWatch(platform::HeadlessConfig config, bool watchCanvas)
      : platform::HeadlessPlatform(std::move(config)), watchCanvas_(watchCanvas) {}
  std::vector<int> screens;
  std::vector<uint64_t> canvasHashes;
  uint64_t skipped = 0;
  uint64_t canvasDrawn = 0;     // frames the canvas drew when leaving out unchanged ones
  uint64_t canvasLeftOut = 0;   // and frames it left out
  void gameFrameDone() override {
    platform::HeadlessPlatform::gameFrameDone();
    int index = -1;
    for (int i = 0; gScreenManager && i < ScreenManager::kScreenCount; ++i)
      if (gScreenManager->screen(i) == gScreenManager->current()) index = i;
    screens.push_back(index);
    if (!gScreenManager) return;
    // Read only: writing access would count as a change of the canvas.
    const Canvas& canvas = gScreenManager->canvas();
    if (watchCanvas_) canvasHashes.push_back(hashFrame(canvas.pixels()));
    canvasDrawn = canvas.framesDrawn();
    canvasLeftOut = canvas.framesLeftOut();
  }
  void gameFramesSkipped(uint32_t count) override {
    skipped += count;
    platform::HeadlessPlatform::gameFramesSkipped(count);
  }

 private:
  bool watchCanvas_;
};

// What one run of the program left behind.
struct Seen {
  int status = -1;
  std::vector<uint64_t> hashes;        // each change of the picture
  std::vector<uint32_t> ticks;         // and the clock at it
  std::vector<int> screens;            // the current screen at every game frame
  std::vector<uint64_t> canvasHashes;  // the canvas after every game frame (when watched)
  std::vector<uint16_t> lastFrame;     // the last frame shown, in full
  std::vector<std::string> sounds;
  uint32_t endTick = 0;
  uint64_t presents = 0;
  uint64_t gameFrames = 0;             // run or skipped
  uint64_t skipped = 0;                // skipped by resting
  uint64_t canvasDrawn = 0;
  uint64_t canvasLeftOut = 0;
  std::vector<uint8_t> save;
  std::vector<uint8_t> resume;         // kelo.sav.round: the round's generator, unit and game frame
  std::vector<uint8_t> scores;
};

struct RunMode {
  bool resting = true;
  bool leaveOutUnchanged = true;
  bool watchCanvas = false;
};

// The headless driver set up to play `script` in `home` (read from a file
// there, as `--script` reads it), its clock starting at 1000.
inline platform::HeadlessConfig scriptedConfig(const std::filesystem::path& home, const std::string& script) {
  shelltest::writeText(home / "path.txt", script);
  platform::HeadlessScript loaded;
  std::string error;
  EXPECT_TRUE(loaded.load(home / "path.txt", error)) << error;
  platform::HeadlessConfig config;
  config.home = home;
  config.script = loaded.commands();
  config.startTick = 1000;
  return config;
}

inline Seen runOnce(const std::filesystem::path& home, const std::string& script, RunMode mode) {
  platform::HeadlessConfig config = scriptedConfig(home, script);
  ScreenWatch platform(std::move(config), mode.watchCanvas);
  Options options;
  options.headless = true;
  allowResting(mode.resting);
  leaveOutUnchangedFrames(mode.leaveOutUnchanged);
  Seen seen;
  seen.status = runProgram(platform, options);
  allowResting(true);
  leaveOutUnchangedFrames(true);
  seen.hashes = platform.frameHashes();
  seen.ticks = platform.presentTicks();
  seen.screens = platform.screens;
  seen.canvasHashes = platform.canvasHashes;
  seen.lastFrame = platform.lastFrame();
  for (const platform::AudioCall& call : platform.audio().calls())
    seen.sounds.push_back(std::to_string(static_cast<int>(call.kind)) + " " + call.file.filename().string() + " " +
                          std::to_string(call.value));
  seen.endTick = platform.tick();
  seen.presents = platform.presents();
  seen.gameFrames = platform.gameFrames();
  seen.skipped = platform.skipped;
  seen.canvasDrawn = platform.canvasDrawn;
  seen.canvasLeftOut = platform.canvasLeftOut;
  std::error_code missing;
  if (std::filesystem::exists(home / "kelo.sav", missing)) seen.save = shelltest::readBytes(home / "kelo.sav");
  if (std::filesystem::exists(home / "kelo.sav.round", missing))
    seen.resume = shelltest::readBytes(home / "kelo.sav.round");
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
inline const Path kPaths[] = {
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

}  // namespace scriptedpaths
