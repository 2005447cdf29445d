// Every round played in the window is its own replay: whole rounds through
// the real program loop on the headless platform, a bot tapping pairs with
// the pen, and the replay the game recorded played again by the rules
// alone (ReplayVerifier) to the very score the game showed, at every
// difficulty; a round that ends lost; a round saved in the middle of a pair
// (the window closed while the pair's line still shows) and resumed twice;
// and a round
// resumed from a kelo.sav whose replay is missing, which is no longer
// recorded and says so. The table's entry keeps the same replay.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "game/Board.h"
#include "game/FinishPanel.h"
#include "game/GameScreen.h"
#include "game/LevelDonePanel.h"
#include "media/ArchiveWriter.h"
#include "media/NumberImage.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "rules/ReplayFile.h"
#include "rules/ReplayVerifier.h"
#include "scores/HighScoreScreen.h"
#include "scores/ScoreTable.h"
#include "tests/bot_platform.h"
#include "ui_fixtures.h"

namespace {

using platform::Event;
using platform::EventKind;
using Result = ReplayFile::Result;

using bottest::BotPlatform;
using bottest::gameOnScreen;

// How the bot plays one run of the program.
struct Plan {
  int difficulty = 0;
  int stopPlayingAtLevel = 99;  // from this level (0 = the first) on it taps no more pairs
  int closeAtLevel = -1;        // at this level it closes the window while a pair it tapped is leaving
  bool eager = false;           // it taps whenever the board shows, in play or not yet
};

// What one run came to.
struct Seen {
  bool resumed = false;          // the run began in the round
  bool recordedAtStart = false;  // ... and its recording went on
  bool saved = false;            // the window was closed in the middle of the round
  bool ended = false;            // the round ended in this run
  int32_t score = 0;             // the score the game showed at the end
  Result result = Result::InPlay;
  std::vector<uint8_t> replay;   // the replay the game recorded, at the end
  bool tableReplay = false;      // the table's entry of that score kept a replay
  std::vector<uint8_t> kept;     // ... which is this
};

BotPlatform::Player bot(const Plan& plan, Seen& seen) {
  int menuFrames = 0;
  int chosen = 0;
  bool first = true;
  bool closing = false;
  return [=, &seen](BotPlatform& p) mutable {
    if (seen.ended || seen.saved) return;
    if (gScreenManager && gScreenManager->current() == gScreenManager->screen(ScreenManager::kMainMenu) &&
        chosen < 2) {
      first = false;
      ++menuFrames;
      if (menuFrames == 60) {
        p.tapAt(72, 60);  // play
        chosen = 1;
      } else if (menuFrames == 120) {
        p.tapAt(70 + 30 * plan.difficulty, 180);  // the difficulty's button
        chosen = 2;
      }
      return;
    }
    GameScreen* g = gameOnScreen();
    if (!g) return;
    if (first) {
      first = false;
      seen.resumed = true;
      seen.recordedAtStart = g->recording.recorded();
    }
    if (gNextScreen != ScreenManager::kGame) {
      seen.ended = true;
      seen.score = currentScore();
      seen.result = ReplayVerifier::outcomeOf(g->round).result;
      seen.replay = g->recording.replay();
      ScoreTable& table = gScreenManager->highScoreScreen()->table();
      for (int k = 0; k < ScoreTable::kRows; ++k) {
        if (table.entry(k).score != static_cast<uint32_t>(seen.score) || !table.entry(k).unsent) continue;
        seen.kept = table.replayOf(table.entry(k));
        seen.tableReplay = !seen.kept.empty();
      }
      p.close();
      return;
    }
    // Closing: once the pair just tapped has left and its line still shows
    // (what kelo.sav has no room for), the window is closed.
    if (closing) {
      if (g->round.pathTimer > 0) {
        seen.saved = true;
        p.close();
      }
      return;
    }
    if (g->state() != Element::Shown || (p.gameFrames() % 2) != 0) return;
    if (g->pauseCover->state() == Element::Shown) {
      p.tapAt(227, 129);  // a resumed round waits paused: the pause button
    } else if (g->finishPanel->state() == Element::Shown || g->levelDonePanel->state() == Element::Shown) {
      p.tapAt(140, 160);
    } else if (g->round.level < plan.stopPlayingAtLevel && g->board->state() == Element::Shown &&
               (plan.eager || g->round.clockRunning) &&
               g->round.selection.empty() && g->round.pathTimer == 0 && g->round.board.findMove()) {
      const BoardModel& b = g->round.board;
      for (const CellPos& c : {b.hintA, b.hintB})
        p.tapAt(fixedToInt(b.originX) + 20 * c.column + 10, fixedToInt(b.originY) + 20 * c.row + 10);
      if (plan.closeAtLevel >= 0 && g->round.level >= plan.closeAtLevel) closing = true;
    }
  };
}

class RecordedRounds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writeArchive(home_.path() / "kelo.dat", {uitest::solidPicture(101, 240, 320, 0x1234)}));
  }
  Seen run(const Plan& plan) {
    Seen seen;
    platform::HeadlessScript script;
    std::string error;
    EXPECT_TRUE(script.parse("wait 60000\n", error)) << error;
    platform::HeadlessConfig config;
    config.home = home_.path();
    config.script = script.commands();
    BotPlatform platform(std::move(config), bot(plan, seen));
    Options options;
    options.headless = true;
    EXPECT_EQ(runProgram(platform, options), 0);
    return seen;
  }
  // The round's replay played again by the rules alone comes to the score
  // the game showed, and the table's entry keeps that replay.
  static void expectVerified(const Seen& seen, Result result) {
    ASSERT_TRUE(seen.ended);
    ASSERT_FALSE(seen.replay.empty());
    const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(seen.replay);
    ASSERT_TRUE(verdict.valid) << verdict.reason;
    EXPECT_EQ(verdict.outcome.result, result);
    EXPECT_EQ(seen.result, result);
    EXPECT_EQ(verdict.outcome.score, seen.score);
    EXPECT_GT(seen.score, 0);
    ASSERT_TRUE(seen.tableReplay);
    const ReplayVerifier::Verdict kept = ReplayVerifier::verify(seen.kept);
    ASSERT_TRUE(kept.valid) << kept.reason;
    EXPECT_EQ(kept.outcome.score, seen.score);
    EXPECT_FALSE(kept.name.empty());  // the entry's name is in it
  }
  std::filesystem::path file(const char* name) const { return home_.path() / name; }

  uitest::TempFolder home_;
};

TEST_F(RecordedRounds, AFinishedRoundVerifiesToItsOwnScoreAtEveryDifficulty) {
  for (int difficulty = 0; difficulty < 3; ++difficulty) {
    SCOPED_TRACE(difficulty);
    const Seen seen = run({.difficulty = difficulty});
    expectVerified(seen, Result::Finished);
  }
}

TEST_F(RecordedRounds, ALostRoundVerifiesToItsOwnScore) {
  const Seen seen = run({.difficulty = 1, .stopPlayingAtLevel = 1});
  expectVerified(seen, Result::Lost);
}

// Saved twice, each time with a pair leaving and its line showing, and
// resumed each time from the files alone: the replay still plays from the
// first deal to the end.
TEST_F(RecordedRounds, ARoundSavedAndResumedTwiceStillVerifies) {
  for (int difficulty = 0; difficulty < 3; ++difficulty) {
    SCOPED_TRACE(difficulty);
    const Seen first = run({.difficulty = difficulty, .closeAtLevel = 1});
    ASSERT_TRUE(first.saved);
    ASSERT_EQ(std::filesystem::file_size(file("kelo.sav")), 677u);
    ASSERT_TRUE(std::filesystem::exists(file("kelo.sav.replay")));
    const Seen second = run({.difficulty = difficulty, .closeAtLevel = 3});
    EXPECT_TRUE(second.resumed);
    EXPECT_TRUE(second.recordedAtStart);
    ASSERT_TRUE(second.saved);
    const Seen third = run({.difficulty = difficulty});
    EXPECT_TRUE(third.resumed);
    EXPECT_TRUE(third.recordedAtStart);
    expectVerified(third, Result::Finished);
    std::filesystem::remove(file("kelo.sav"));
  }
}

// A player may tap the board from the moment it shows, before the clock
// runs: as the game screen first shows it and while the level-done panel
// slides away. Those taps are part of the round, and its replay verifies.
TEST_F(RecordedRounds, TapsBeforeTheClockRunsAreKeptAndVerify) {
  for (int difficulty = 0; difficulty < 3; ++difficulty) {
    SCOPED_TRACE(difficulty);
    const Seen seen = run({.difficulty = difficulty, .eager = true});
    expectVerified(seen, Result::Finished);
    // The replay holds taps made while the clock stood, so the case is met.
    std::string why;
    const std::optional<ReplayFile> file = ReplayFile::decode(seen.replay, why);
    ASSERT_TRUE(file) << why;
    bool clockRuns = false;
    int standingTaps = 0;
    for (const ReplayStep& step : file->steps) {
      if (step.action.kind == RoundAction::Kind::ClockOn) clockRuns = true;
      if (step.action.kind == RoundAction::Kind::ClockOff) clockRuns = false;
      if (step.action.kind == RoundAction::Kind::Tap && !clockRuns) ++standingTaps;
    }
    EXPECT_GT(standingTaps, 0);
  }
}

// Without its replay (a kelo.sav of an older game, or the replay lost) the
// round goes on, unrecorded, and that is said; its entry has no replay.
TEST_F(RecordedRounds, ARoundResumedWithoutItsReplayIsUnverifiableAndSaysSo) {
  const Seen first = run({.difficulty = 0, .closeAtLevel = 1});
  ASSERT_TRUE(first.saved);
  ASSERT_TRUE(std::filesystem::remove(file("kelo.sav.replay")));

  testing::internal::CaptureStderr();
  const Seen second = run({.difficulty = 0, .stopPlayingAtLevel = 0});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(second.resumed);
  EXPECT_FALSE(second.recordedAtStart);
  EXPECT_NE(said.find("kelo.sav: the round goes on unrecorded, its score cannot be verified"), std::string::npos)
      << said;
  ASSERT_TRUE(second.ended);
  EXPECT_EQ(second.result, Result::Lost);
  EXPECT_GT(second.score, 0);
  EXPECT_TRUE(second.replay.empty());
  EXPECT_FALSE(second.tableReplay);
}

}  // namespace
