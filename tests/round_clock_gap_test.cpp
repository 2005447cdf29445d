// The round clock charges only time the player could play. A program
// stopped in the middle of a round (Ctrl+Z, a frozen desktop, a debugger)
// comes back to a gap between two game frames: the whole program runs on
// the headless platform, whose virtual clock jumps by the gap with no frame
// run, as a stopped process sees it. The round counts the frames the loop
// runs, so the gap costs no time of its own, and a long one pauses the
// round as leaving the window does. A resumed round goes on with the time it was saved with.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "app/AppGameContext.h"
#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "game/Board.h"
#include "game/GameScreen.h"
#include "game/TimeBar.h"
#include "game_test_support.h"
#include "played_program.h"
#include "ui_fixtures.h"

namespace {

using playedtest::gameOnScreen;
using playedtest::PlayedPlatform;

class RoundClockGap : public ::testing::Test {
 protected:
  // Each run in a folder of its own: a round closed in play is saved, and
  // the next start would resume it paused.
  int run(PlayedPlatform::Player watcher, const std::string& text) {
    return playedtest::playProgram(text, std::move(watcher)).status;
  }
};

// What the watcher saw around the gap.
struct Seen {
  bool gapTaken = false;
  int unitsBefore = -1;       // just before the program stopped
  int unitsAfter = -1;        // some frames after it went on
  int unitsLater = -1;        // long after, with nobody at the keys
  bool paused = false;        // the pause cover stands, the board is away
  int lostAtOnce = 0;         // units lost in the first frame after the gap
};

// Chooses easy from the menu, plays nothing, and stops the program for
// `gap` milliseconds once the round has been in play for a while.
PlayedPlatform::Player stopper(uint32_t gap, Seen& seen) {
  int menuFrames = 0;
  int inPlay = 0;
  int afterGap = -1;
  return [=, &seen](PlayedPlatform& p) mutable {
    if (playedtest::chooseEasyOnTheMenu(p, menuFrames)) return;
    GameScreen* g = gameOnScreen();
    if (!g) return;
    if (!seen.gapTaken) {
      if (!g->round.clockRunning || ++inPlay < 100) return;
      seen.unitsBefore = g->round.remaining;
      seen.gapTaken = true;
      afterGap = 0;
      p.sleepMs(gap);  // the virtual clock jumps; no frame runs meanwhile
      return;
    }
    ++afterGap;
    if (afterGap == 1) seen.lostAtOnce = seen.unitsBefore - g->round.remaining;
    if (afterGap == 100) {
      seen.unitsAfter = g->round.remaining;
      seen.paused = g->pauseCover->state() == Element::Shown && g->board->state() == Element::Hidden && !g->playing;
    }
    if (afterGap == 1000) seen.unitsLater = g->round.remaining;
  };
}

TEST_F(RoundClockGap, AStoppedProgramLosesAtMostAFewFramesOfTimeAndALongStopPauses) {
  struct Case {
    const char* name;
    uint32_t gap;  // ms the program stood still
    bool pauses;
  };
  const Case cases[] = {
      {"a hiccup of 300 ms", 300, false},
      {"stopped 15 s", 15'000, true},
      {"stopped 71 s (a whole bar of easy)", 71'000, true},
      {"stopped 10 min", 600'000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    ASSERT_EQ(run(stopper(c.gap, seen), "wait 1800\n"), 0);
    ASSERT_TRUE(seen.gapTaken) << "the round never came into play";
    // One unit may fall due as the frame after the gap runs, as it would
    // have in any frame.
    EXPECT_LE(seen.lostAtOnce, 1);
    EXPECT_LE(seen.unitsBefore - seen.unitsAfter, c.pauses ? 1 : 3) << "units lost to the gap";
    if (c.pauses) {
      EXPECT_TRUE(seen.paused) << "the round goes on with nobody at the keys";
      EXPECT_EQ(seen.unitsLater, seen.unitsAfter) << "the clock runs behind the pause cover";
    } else {
      EXPECT_FALSE(seen.paused) << "a short hiccup is no reason to pause";
      EXPECT_LT(seen.unitsLater, seen.unitsAfter) << "the clock goes on";
    }
  }
}

// A round saved with some units left comes back with exactly those: the
// unit under way when it was saved starts afresh, so the first unit of the
// resumed round is not taken at once.
class ResumedClockTest : public gametest::GameGlobals {};

TEST_F(ResumedClockTest, AResumedRoundKeepsTheTimeItWasSavedWith) {
  using namespace gametest;
  for (int difficulty = 0; difficulty < 3; ++difficulty) {
    SCOPED_TRACE(difficulty);
    gDifficulty = difficulty;
    auto saved = std::make_unique<GameScreen>(appContext());
    saved->start();
    ASSERT_TRUE(runUntil(*saved, [&] { return saved->round.clockRunning; }, 200));
    saved->round.remaining = 90;
    gameFrames(*saved, 10);  // part of a unit spent
    ASSERT_EQ(saved->round.remaining, 90);
    std::ostringstream file;
    saved->writeRound(file);

    auto s = std::make_unique<GameScreen>(appContext());
    s->start();
    std::istringstream in(file.str());
    s->readRound(in);
    ASSERT_TRUE(runUntil(*s, [&] { return s->state() == Element::Shown && !s->isBusy(); }, 200));
    tap(*s, kSmallX, kPauseY);  // the player picks the round up
    ASSERT_TRUE(runUntil(*s, [&] { return s->round.clockRunning; }, 200));
    EXPECT_EQ(s->round.remaining, 90) << "a unit was taken at once";
    // Just short of one unit of the difficulty, 11 ms a frame.
    const int unit = difficulty == 0 ? 500 : difficulty == 1 ? 600 : 900;
    gameFrames(*s, unit / 11 - 2);
    EXPECT_EQ(s->round.remaining, 90);
    gameFrames(*s, 4);
    EXPECT_EQ(s->round.remaining, 89);
  }
}

}  // namespace
