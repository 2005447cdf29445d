// The built game as a real process: SIGTERM, SIGHUP (the terminal it was
// started from closed) and SIGINT end it the way closing its window does,
// headless and in a real window under Xvfb: a round in progress is saved
// to kelo.sav, ScoreList.sav is written, the exit status is 0. A signal or
// a close during the start-up logo ends the program at once. A process
// killed outright after its window was left resumes the round.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppGameContext.h"
#include "app/Options.h"
#include "app/Program.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "scores/ScoreTable.h"
#include "tests/WindowTestSupport.h"
#include "tests/saved_round_play.h"
#include "tests/ui_fixtures.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using windowtest::Child;
using windowtest::describe;
using windowtest::ErrorOutput;
using windowtest::windowEnvironment;
using windowtest::Xvfb;

const fs::path kBuild = KELO_BINARY_DIR;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Waits until `file` exists or `limit` has passed.
bool appears(const fs::path& file, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!fs::exists(file)) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The data a run needs beside it: kelo.dat (and for a window, the game
// itself, whose folder is the program folder).
void prepareFolder(const fs::path& folder, bool withExecutable) {
  fs::copy_file(kBuild / "kelo.dat", folder / "kelo.dat");
  if (withExecutable) fs::copy_file(kBuild / "kelo", folder / "kelo");
}

// Plays headless into a round (normal difficulty) and closes the window
// there: the folder then holds a saved round, which the next start resumes
// paused. ScoreList.sav goes again, so that only the next run's shutdown
// can write it (its start-up leaves an empty one).
void saveARound(const fs::path& home) {
  savedround::leaveARoundInPlay(home);
  fs::remove(home / "ScoreList.sav");
}

struct Signal {
  int number;
  const char* name;
};
const std::vector<Signal> kSignals = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};

// What a deactivated program leaves: its exit status 0, the round saved
// again (the flag set), the settings and scores written in full.
void expectSavedOnDeactivation(int status, const fs::path& folder, const std::string& name) {
  const std::string what = name + " (its output: " + readFile(folder / "run.log") + ")";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": " << describe(status);
  const std::string round = readFile(folder / "kelo.sav");
  EXPECT_EQ(round.size(), 677u) << what;
  EXPECT_TRUE(!round.empty() && round[0] == 1) << what << ": the round in progress is saved";
  EXPECT_EQ(readFile(folder / "ScoreList.sav").size(), 2310u) << what << ": ScoreList.sav written at shutdown";
}

TEST(SignalsEndTheGameLikeClosingTheWindow, HeadlessRunMidRound) {
  for (const Signal& s : kSignals) {
    SCOPED_TRACE(s.name);
    uitest::TempFolder home;
    prepareFolder(home.path(), false);
    saveARound(home.path());
    // The resumed round stands paused while the script waits "for ever".
    writeFile(home.path() / "script.txt", "wait 40\nshot " + (home.path() / "ready.png").string() +
                                              "\nwait 2000000000\n");
    Child kelo({(kBuild / "kelo").string(), "--headless", "--home", home.path().string(), "--script",
                (home.path() / "script.txt").string()},
               {}, home.path() / "run.log");
    ASSERT_TRUE(appears(home.path() / "ready.png", std::chrono::seconds(60))) << readFile(home.path() / "run.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kelo.signal(s.number);
    const int status = kelo.wait(std::chrono::seconds(30));
    expectSavedOnDeactivation(status, home.path(), s.name);
  }
}

// A game whose error output was a pipe that nobody reads any more (its
// launcher ended) must still end like a closed window: a line it writes
// there is lost, the round and the scores are not. The damaged kelo.sav
// makes it write a line at once; the round it then plays is closed.
TEST(SignalsEndTheGameLikeClosingTheWindow, AClosedErrorPipeLosesTheLineNotTheRound) {
  uitest::TempFolder home;
  prepareFolder(home.path(), false);
  writeFile(home.path() / "kelo.sav", std::string(10, '\1'));
  writeFile(home.path() / "script.txt", "wait 60\ntap 70 50\nwait 50\ntap 100 170\nwait 150\nclose\n");
  Child kelo({(kBuild / "kelo").string(), "--headless", "--home", home.path().string(), "--script",
              (home.path() / "script.txt").string()},
             {}, home.path() / "run.log", ErrorOutput::ClosedPipe);
  const int status = kelo.wait(std::chrono::seconds(60));
  expectSavedOnDeactivation(status, home.path(), "a closed error pipe");
}

TEST(SignalsEndTheGameLikeClosingTheWindow, RealWindowMidRound) {
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb starts";
  // One copy after the other: only one copy of the game runs at a time.
  for (const Signal& s : kSignals) {
    SCOPED_TRACE(s.name);
    uitest::TempFolder folder;
    prepareFolder(folder.path(), true);
    saveARound(folder.path());
    Child kelo({(folder.path() / "kelo").string(), "--scale", "1"}, windowEnvironment(x.display(), folder.path()),
               folder.path() / "run.log");
    // Past the logo (about four seconds): the resumed round stands paused.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    EXPECT_TRUE(kelo.running());
    kelo.signal(s.number);
    const int status = kelo.wait(std::chrono::seconds(30));
    expectSavedOnDeactivation(status, folder.path(), s.name);
  }
}

// SIGKILL leaves nothing to run; what the player had is only what was
// written before. A round whose window was left is on the disk: killed
// then, the next start takes it up (its flag cleared, its recording going
// on) and a close saves it again.
TEST(KilledAfterTheWindowWasLeft, TheNextStartResumesTheRound) {
  uitest::TempFolder home;
  prepareFolder(home.path(), false);
  writeFile(home.path() / "script.txt", "wait 60\ntap 70 50\nwait 50\ntap 100 170\nwait 150\nfocus out\nwait 5\nshot " +
                                            (home.path() / "left.png").string() + "\nwait 2000000000\n");
  Child played({(kBuild / "kelo").string(), "--headless", "--home", home.path().string(), "--script",
                (home.path() / "script.txt").string()},
               {}, home.path() / "played.log");
  ASSERT_TRUE(appears(home.path() / "left.png", std::chrono::seconds(60))) << readFile(home.path() / "played.log");
  played.signal(SIGKILL);
  const int killed = played.wait(std::chrono::seconds(30));
  ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << describe(killed);
  const std::string left = readFile(home.path() / "kelo.sav");
  ASSERT_EQ(left.size(), 677u) << "no round on the disk when the window was left";
  ASSERT_EQ(left[0], 1);

  writeFile(home.path() / "script.txt", "wait 40\nshot " + (home.path() / "resumed.png").string() +
                                            "\nwait 2000000000\n");
  Child next({(kBuild / "kelo").string(), "--headless", "--home", home.path().string(), "--script",
              (home.path() / "script.txt").string()},
             {}, home.path() / "next.log");
  ASSERT_TRUE(appears(home.path() / "resumed.png", std::chrono::seconds(60))) << readFile(home.path() / "next.log");
  const std::string taken = readFile(home.path() / "kelo.sav");
  EXPECT_EQ(taken.substr(1), left.substr(1));
  EXPECT_EQ(taken.empty() ? -1 : taken[0], 0) << "the round was not taken up";
  next.signal(SIGTERM);
  const int status = next.wait(std::chrono::seconds(30));
  expectSavedOnDeactivation(status, home.path(), "the resumed round closed");
  EXPECT_EQ(readFile(home.path() / "next.log").find("unrecorded"), std::string::npos) << readFile(home.path() / "next.log");
}

// The logo runs some four seconds on a real window; a signal in its first
// second must not wait for the rest.
TEST(LogoAnswersAtOnce, SignalDuringTheLogoInARealWindow) {
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb starts";
  for (const Signal& s : {kSignals[0], kSignals[1]}) {
    SCOPED_TRACE(s.name);
    uitest::TempFolder folder;
    prepareFolder(folder.path(), true);
    Child kelo({(folder.path() / "kelo").string(), "--scale", "1"}, windowEnvironment(x.display(), folder.path()),
               folder.path() / "run.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const auto sent = Clock::now();
    kelo.signal(s.number);
    const int status = kelo.wait(std::chrono::seconds(30));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(kelo.ended() - sent).count();
    // The rest of the logo alone would take three seconds more.
    EXPECT_LT(took, 2000) << "ms from the signal to the end";
    EXPECT_EQ(readFile(folder.path() / "ScoreList.sav").size(), 2310u);
    EXPECT_FALSE(fs::exists(folder.path() / "kelo.sav")) << "no round to save";
  }
}

// Headless, `close` as the script's first command lands in the logo's
// first frame. Without a saved round nothing but ScoreList.sav is written;
// a saved round resumed while the logo played is saved again, not lost.
TEST(LogoAnswersAtOnce, HeadlessCloseDuringTheLogo) {
  for (bool savedRound : {false, true}) {
    SCOPED_TRACE(savedRound ? "with a saved round" : "fresh");
    uitest::TempFolder home;
    prepareFolder(home.path(), false);
    if (savedRound) saveARound(home.path());
    platform::HeadlessScript script;
    std::string error;
    ASSERT_TRUE(script.parse("close\nwait 100\n", error)) << error;
    platform::HeadlessConfig config;
    config.home = home.path();
    config.script = script.commands();
    platform::HeadlessPlatform platform(std::move(config));
    Options options;
    options.headless = true;
    EXPECT_EQ(runProgram(platform, options), 0);
    // The logo stops at the frame that saw the close; no game frame runs.
    EXPECT_LT(platform.frameHashes().size(), 10u);
    EXPECT_EQ(platform.gameFrames(), 0u);
    EXPECT_EQ(readFile(home.path() / "ScoreList.sav").size(), 2310u);
    const std::string round = readFile(home.path() / "kelo.sav");
    if (savedRound) {
      ASSERT_EQ(round.size(), 677u);
      EXPECT_EQ(round[0], 1) << "the resumed round is saved again";
    } else {
      EXPECT_FALSE(fs::exists(home.path() / "kelo.sav"));
    }
  }
}

// The player logs out with the game open: the X server goes away, and
// Xlib ends the game from inside the SDL call that finds the connection
// gone; no event, frame or shutdown follows. Before it ends, the round in
// progress and the scores are saved as a closed window saves them.
TEST(LostDisplay, TheRoundAndTheScoresAreSavedBeforeXlibEndsTheGame) {
  uitest::TempFolder folder;
  prepareFolder(folder.path(), true);
  saveARound(folder.path());
  Xvfb x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb starts";
  Child kelo({(folder.path() / "kelo").string(), "--scale", "1"}, windowEnvironment(x.display(), folder.path()),
             folder.path() / "run.log");
  // Past the logo: the resumed round stands paused, its file marked as
  // taken up, the score file created empty for the save to replace.
  // Waited for, not timed: a loaded machine takes longer to get there.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (kelo.running() && readFile(folder.path() / "kelo.sav")[0] != 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the logo gone, the round standing
  ASSERT_TRUE(kelo.running()) << readFile(folder.path() / "run.log");
  ASSERT_EQ(readFile(folder.path() / "kelo.sav")[0], 0) << "the saved round was taken up";
  x.stop();
  const int status = kelo.wait(std::chrono::seconds(30));
  const std::string what = describe(status) + ", its output: " + readFile(folder.path() / "run.log");
  ASSERT_NE(status, -1) << "the game ends with its display";
  const std::string round = readFile(folder.path() / "kelo.sav");
  EXPECT_EQ(round.size(), 677u) << what;
  EXPECT_TRUE(!round.empty() && round[0] == 1) << what << ": the round in progress is saved";
  const std::string scores = readFile(folder.path() / "ScoreList.sav");
  ASSERT_EQ(scores.size(), ScoreTable::kFileSize) << what;
  // It reads back as a table whose own save would write the very same bytes.
  const std::vector<uint8_t> bytes(scores.begin(), scores.end());
  ScoreTable table(appContext());  // no platform here: no folder, so no file of its own
  ASSERT_TRUE(table.loadBytes(bytes));
  for (int k = 1; k < ScoreTable::kRows; ++k) EXPECT_LE(table.entry(k).score, table.entry(k - 1).score) << k;
  EXPECT_EQ(table.saveBytes(bytes), bytes);
}

}  // namespace
