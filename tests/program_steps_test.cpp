// The program run a step at a time, as a browser page runs it: every wait
// comes between steps, where the page's thread is the browser's, and
// never inside one; the logo is one frame a step; bad data ends the run
// right after the logo's first, blank frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedPaths.h"
#include "app/Program.h"
#include "platform/headless/HeadlessPlatform.h"
#include "ShellTestSupport.h"

namespace {

// The headless driver, with its logo paced as a window's, noting every wait
// asked of it while a step runs, and the frames each step presents.
class SteppedPlatform : public platform::HeadlessPlatform {
 public:
  explicit SteppedPlatform(platform::HeadlessConfig config) : HeadlessPlatform(std::move(config)) {}

  bool pacesLogo() const override { return true; }
  void sleepMs(uint32_t ms) override {
    noteWait("sleepMs");
    HeadlessPlatform::sleepMs(ms);
  }
  void waitForEvent(uint32_t timeoutMs) override {
    noteWait("waitForEvent");
    HeadlessPlatform::waitForEvent(timeoutMs);
  }
  void restUntilEvent(uint32_t firstFrameMs, uint32_t periodMs, uint32_t timeoutMs) override {
    noteWait("restUntilEvent");
    HeadlessPlatform::restUntilEvent(firstFrameMs, periodMs, timeoutMs);
  }
  void present(const uint16_t* pixels) override {
    HeadlessPlatform::present(pixels);
    ++presentsThisStep;
  }

  bool inStep = false;
  int presentsThisStep = 0;
  std::vector<std::string> waitsInSteps;  // what a step asked to wait for

 private:
  void noteWait(const char* what) {
    if (inStep) waitsInSteps.push_back(what);
  }
};

struct SteppedRun {
  int status = -1;
  std::vector<ProgramWait::Kind> waits;  // after each step
  std::vector<int> presents;             // frames each step presented
  std::vector<std::string> waitsInSteps;
  bool saved = false;                    // kelo.sav is there afterwards
};

SteppedRun stepThrough(const std::filesystem::path& home, const std::string& script) {
  platform::HeadlessConfig config = scriptedpaths::scriptedConfig(home, script);
  SteppedPlatform platform(std::move(config));
  Options options;
  options.headless = true;
  options.checkData = true;
  SteppedRun run;
  ProgramRun program(platform, options);
  for (;;) {
    platform.inStep = true;
    platform.presentsThisStep = 0;
    const ProgramWait wait = program.step();
    platform.inStep = false;
    run.waits.push_back(wait.kind);
    run.presents.push_back(platform.presentsThisStep);
    if (wait.kind == ProgramWait::Kind::Ended) break;
    // A step that only sleeps is the logo's, paced to 8 ms a frame.
    if (wait.kind == ProgramWait::Kind::Sleep) {
      EXPECT_LE(wait.ms, 8u);
    }
    waitThrough(platform, wait);
  }
  run.status = program.status();
  // Stepped past its end, it stays ended.
  EXPECT_EQ(program.step().kind, ProgramWait::Kind::Ended);
  run.waitsInSteps = platform.waitsInSteps;
  std::error_code missing;
  run.saved = std::filesystem::exists(home / "kelo.sav", missing);
  return run;
}

// The round's path: into a round, paused and resumed, the settings, the
// menu, and the window closed with the round saved.
std::string roundPath() {
  for (const scriptedpaths::Path& path : scriptedpaths::kPaths) {
    if (std::string(path.name) == "round") return path.runs.front();
  }
  return {};
}

std::size_t count(const SteppedRun& run, ProgramWait::Kind kind) {
  return static_cast<std::size_t>(std::count(run.waits.begin(), run.waits.end(), kind));
}

TEST(ProgramSteps, EveryWaitComesBetweenStepsAndTheLogoIsAFrameAStep) {
  const std::filesystem::path built = std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat";
  ASSERT_TRUE(std::filesystem::exists(built)) << "the build paints kelo.dat before the tests";
  shelltest::TempFolder home;
  std::filesystem::copy_file(built, home / "kelo.dat");
  const std::string script = roundPath();
  ASSERT_FALSE(script.empty());
  const SteppedRun run = stepThrough(home.path(), script);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.waitsInSteps.empty()) << "a step waited: " << run.waitsInSteps.front();

  // The logo's 488 frames: each its own step, paced by a Sleep after it.
  std::size_t fadeIn = 0;
  while (fadeIn < run.waits.size() && run.waits[fadeIn] == ProgramWait::Kind::Sleep) ++fadeIn;
  EXPECT_EQ(fadeIn, 240u);  // then the step that loads between the halves
  EXPECT_EQ(count(run, ProgramWait::Kind::Sleep), 240u + 248u);
  for (std::size_t i = 0; i < run.waits.size(); ++i) {
    EXPECT_LE(run.presents[i], 1) << "step " << i << " presented more than one frame";
  }
  // The game's passes waited for their frames, and rested where nothing
  // moved (the pause).
  EXPECT_GT(count(run, ProgramWait::Kind::Event), 100u);
  EXPECT_GT(count(run, ProgramWait::Kind::Rest), 0u);
  EXPECT_EQ(count(run, ProgramWait::Kind::Ended), 1u);
  EXPECT_TRUE(run.saved) << "the round was not saved as the window closed";
}

TEST(ProgramSteps, BadDataEndsTheRunAtTheStepAfterTheLogosFirstFrame) {
  // No kelo.dat at all, then one cut short: the data check stops both,
  // in the step after the one that showed the logo's blank first frame.
  const std::filesystem::path built = std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat";
  const std::vector<std::uintmax_t> lengths = {0, 4000};
  for (std::uintmax_t length : lengths) {
    SCOPED_TRACE(length);
    shelltest::TempFolder home;
    if (length > 0) {
      std::filesystem::copy_file(built, home / "kelo.dat");
      std::filesystem::resize_file(home / "kelo.dat", length);
    }
    const SteppedRun run = stepThrough(home.path(), "wait 10\n");
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.waits.size(), 2u);
    EXPECT_EQ(run.presents[0], 1);
    EXPECT_EQ(run.presents[1], 0);
    EXPECT_EQ(run.waits[1], ProgramWait::Kind::Ended);
  }
}

}  // namespace
