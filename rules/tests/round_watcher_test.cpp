// A round tells its watcher every action as it takes it, and the frames as
// they pass: the replay a RecordingWatcher writes of a round is the one a
// ReplayRecorder in front of the round writes, step for step and byte for
// byte, for rounds that finish, are lost, pause, mis-tap and pass frames
// unevenly. Actions a rule takes inside another (the time counted into the
// total as the next level comes) are not told twice, and a copy of a
// watched round is nobody's.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "replay_fixture.h"
#include "rules/RecordingWatcher.h"
#include "rules/Round.h"

namespace {

using replayfixture::Kind;

// The recorded round's steps handed straight to a watched round, the clock
// set and the frames passed as the game does.
RecordingWatcher watchReplayed(const ReplayFile& file) {
  Round round;
  RecordingWatcher watcher;
  round.start(file.seed, file.difficulty);
  round.watcher.to = &watcher;
  watcher.start(file.seed, file.difficulty);
  for (const ReplayStep& step : file.steps) {
    if (step.frame > round.frame) round.advance(static_cast<uint32_t>(step.frame - round.frame));
    if (step.action.kind == Kind::ClockOn || step.action.kind == Kind::ClockOff) {
      round.setClockRunning(step.action.kind == Kind::ClockOn);
    } else {
      round.apply(step.action);
    }
  }
  if (file.frames > round.frame) round.advance(static_cast<uint32_t>(file.frames - round.frame));
  // Frames go on passing after a round has ended: the clock stopping as it
  // ended is heard with them.
  if (ReplayVerifier::hasEnded(round)) round.advance(1);
  return watcher;
}

TEST(RoundWatcher, HearsWhatARecorderInFrontOfTheRoundKeeps) {
  struct Case {
    const char* name;
    uint64_t seed;
    int32_t difficulty;
    replayfixture::Style style;
  } cases[] = {
      {"finished at hard", 1, 2, {.pairEvery = 5, .hintEvery = 500}},
      {"lost at easy", 99, 0, {.pairEvery = 600}},
      {"paused, mis-tapped, uneven frames", 8, 1,
       {.pairEvery = 9, .hintEvery = 300, .pauseEvery = 700, .mistakes = true, .unevenFrames = true, .stopAt = 9000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const replayfixture::Played played = replayfixture::play(c.seed, c.difficulty, c.style);
    ASSERT_GT(played.file.steps.size(), 50u);
    const RecordingWatcher watcher = watchReplayed(played.file);
    EXPECT_TRUE(watcher.faithful());
    ASSERT_EQ(watcher.steps().size(), played.file.steps.size());
    for (std::size_t i = 0; i < watcher.steps().size(); ++i) {
      ASSERT_EQ(watcher.steps()[i], played.file.steps[i]) << "step " << i;
    }
    EXPECT_EQ(watcher.file().encode(), played.bytes);
  }
}

TEST(RoundWatcher, ACopyOfAWatchedRoundIsNobodys) {
  Round round;
  RecordingWatcher watcher;
  round.start(5, 0);
  round.watcher.to = &watcher;
  watcher.start(5, 0);
  Round copy = round;
  EXPECT_EQ(copy.watcher.to, nullptr);
  copy.tap(round.board.hintA.column, round.board.hintA.row);
  copy.advance(3);
  EXPECT_TRUE(watcher.steps().empty());
  // A round assigned over the watched one keeps being heard.
  round = copy;
  EXPECT_EQ(round.watcher.to, &watcher);
}

TEST(RoundWatcher, SaysWhenTheWatchedRoundIsNotTheOneItWasStartedWith) {
  Round round;
  RecordingWatcher watcher;
  round.start(7, 1);
  round.watcher.to = &watcher;
  watcher.start(8, 1);  // another deal
  round.board.findMove();
  round.tap(round.board.hintA.column, round.board.hintA.row);
  round.tap(round.board.hintB.column, round.board.hintB.row);
  for (int i = 0; i < 3; ++i) round.stepBoard();
  round.advance(1);
  EXPECT_FALSE(watcher.faithful());
}

}  // namespace
