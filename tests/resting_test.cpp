// Sleeping at rest changes nothing a player could see or hear: the whole
// program run headless on the built kelo.dat along scripted paths through
// every screen, once with the frame loop free to sleep through frames that
// would change nothing and once running every frame. Both runs must show
// the same frames at the same clock readings, visit the same screens frame
// by frame, make the same sound calls and leave the same files (the round's
// game frame in kelo.sav.round counts the frames slept through); and the
// resting run must really have skipped frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/ScreenManager.h"
#include "ScriptedPaths.h"
#include "ShellTestSupport.h"

namespace {

using scriptedpaths::kPaths;
using scriptedpaths::Path;
using scriptedpaths::RunMode;
using scriptedpaths::runOnce;
using scriptedpaths::Seen;
using shelltest::TempFolder;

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
      const Seen every = runOnce(awake.path(), path.runs[r], RunMode{.resting = false});
      const Seen rest = runOnce(asleep.path(), path.runs[r], RunMode{.resting = true});
      EXPECT_EQ(every.status, 0);
      EXPECT_EQ(rest.status, 0);
      ASSERT_GT(every.hashes.size(), 10u);
      EXPECT_EQ(rest.hashes, every.hashes) << "the same pictures, in the same order";
      EXPECT_EQ(rest.ticks, every.ticks) << "each at the same moment";
      EXPECT_EQ(rest.screens, every.screens) << "the same screen at every game frame";
      EXPECT_EQ(rest.sounds, every.sounds);
      EXPECT_EQ(rest.endTick, every.endTick);
      EXPECT_EQ(rest.save, every.save);
      EXPECT_EQ(rest.resume, every.resume);
      EXPECT_EQ(rest.scores, every.scores);
      EXPECT_EQ(rest.gameFrames, every.gameFrames);
      // Resting really skipped frames: each path stands still for a second
      // or more somewhere (about a hundred frames of nothing).
      EXPECT_EQ(every.skipped, 0u);
      EXPECT_GT(rest.skipped, 100u) << rest.skipped << " of " << rest.gameFrames;
      for (int screen : path.mustVisit) {
        bool visited = false;
        for (int s : every.screens) visited = visited || s == screen;
        EXPECT_TRUE(visited) << "screen " << screen;
      }
    }
  }
}

}  // namespace
