// A round is its seed, its difficulty and the player's actions at their
// game frames, whatever the real frame rate. The whole program runs on the
// headless platform with one seed and one player, who acts on the round's
// game frames (pairs, the hint, a pause that lets the loop rest, a
// shuffle): once on the 11 ms grid, where the resting loop sleeps through
// frames, and again on machines too slow for the grid, whose frames take
// 25 ms, or an uneven 3 to 40 ms, and never rest. The round must be the
// same at every game frame: grid, score, time, aids, state.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/Board.h"
#include "game/GameScreen.h"
#include "game/LevelDonePanel.h"
#include "played_program.h"
#include "rules/Round.h"

namespace {

using namespace playedtest;  // the played program and where a finger taps

// Everything of a round that play can see or that decides what comes.
struct Seen {
  std::array<int32_t, BoardModel::kCellCount> grid{};
  int32_t level = 0, score = 0, total = 0, remaining = 0, unitFrames = 0, hints = 0, shuffles = 0, pathTimer = 0;
  bool flashOn = false, clockRunning = false, hintShown = false, reshufflePending = false;
  Round::State state = Round::State::Playing;
  std::vector<CellPos> selection;
  uint64_t randomState = 0;

  explicit Seen(const Round& r)
      : grid(r.board.grid), level(r.level), score(r.score), total(r.total), remaining(r.remaining),
        unitFrames(r.unitFrames), hints(r.hints), shuffles(r.shuffles), pathTimer(r.pathTimer), flashOn(r.flashOn),
        clockRunning(r.clockRunning), hintShown(r.hintShown), reshufflePending(r.reshufflePending), state(r.state),
        selection(r.selection), randomState(r.random.state()) {}
  friend bool operator==(const Seen&, const Seen&) = default;
};

struct PlayedRun {
  std::map<uint64_t, Seen> rounds;  // by the round's game frame
  playedtest::Played program;
  int pairsTapped = 0;
};

// The player: easy from the menu, then on the round's frames a pair every
// 17 frames while the board is in play (the first one found), the hint at
// frame 300, a shuffle at 400, the pause at 500 and back at 700, and the
// level-done panel's button 40 frames after the panel stands, level after
// level.
PlayedRun play(std::vector<uint32_t> work) {
  PlayedRun run;
  int menuFrames = 0;
  bool seeded = false, hinted = false, paused = false, resumed = false, shuffled = false;
  uint64_t nextPair = 0;
  uint64_t panelStood = 0;  // the frame the level-done panel stood at; 0 none
  auto player = [&](PlayedPlatform& p) {
    if (!gScreenManager) return;
    if (!seeded) {
      // Every run deals from the same seed, whatever the clock reads.
      gScreenManager->gameScreen()->setSeedSource([] { return uint64_t{0x5eed}; });
      seeded = true;
    }
    if (playedtest::chooseEasyOnTheMenu(p, menuFrames)) return;
    GameScreen* g = gameOnScreen();
    if (!g) return;
    const Round& r = g->round;
    const uint64_t frame = r.frame;
    run.rounds.emplace(frame, Seen(r));
    if (g->levelDonePanel->state() == Element::Shown) {
      if (panelStood == 0) panelStood = frame;
      if (frame == panelStood + 40) p.tapAt(140, 160);  // the panel's button
      return;
    }
    panelStood = 0;
    if (!hinted && frame >= 300) {
      hinted = true;
      p.tapAt(kSmallX, kHintY);
    } else if (!shuffled && frame >= 400) {
      shuffled = true;
      p.tapAt(kSmallX, kShuffleY);
    } else if (!paused && frame >= 500) {
      paused = true;
      p.tapAt(kSmallX, kPauseY);
    } else if (paused && !resumed && frame >= 700) {
      resumed = true;
      p.tapAt(kSmallX, kPauseY);
    } else if (frame >= nextPair && r.clockRunning && r.selection.empty() &&
               g->board->state() == Element::Shown) {
      BoardModel board = r.board;  // the round's own hint stays as it is
      if (board.findMove()) {
        p.tapAt(cellX(board, board.hintA.column), cellY(board, board.hintA.row));
        p.tapAt(cellX(board, board.hintB.column), cellY(board, board.hintB.row));
        ++run.pairsTapped;
        nextPair = frame + 17;
      }
    }
  };

  run.program = playedtest::playProgram("wait 2600\n", player, std::move(work));
  return run;
}

TEST(RoundFrameRate, TheSameRoundAtEveryGameFrameWhateverTheRealFrameRate) {
  const PlayedRun grid = play({});
  ASSERT_EQ(grid.program.status, 0);
  ASSERT_GT(grid.rounds.size(), 2000u);
  // The player's part happened: pairs went, the pause let the loop rest.
  EXPECT_GT(grid.pairsTapped, 20);
  EXPECT_GT(grid.program.restedFrames, 150u) << "the loop never rested behind the pause cover";
  EXPECT_GT(grid.rounds.rbegin()->second.score, 0);
  // The hint showed, the shuffle was used, the pause stopped the clock, the
  // first level's time went into the total and the second level was played.
  bool hintShown = false, shuffleUsed = false, clockStood = true, bonusCounted = false;
  for (const auto& [frame, seen] : grid.rounds) {
    if (frame > 300 && frame < 400) hintShown = hintShown || seen.hintShown;
    if (frame > 400 && frame < 500) shuffleUsed = shuffleUsed || seen.reshufflePending;
    if (frame > 560 && frame < 700) clockStood = clockStood && !seen.clockRunning;
    bonusCounted = bonusCounted || (seen.state == Round::State::LevelCleared && seen.total > seen.score);
  }
  EXPECT_TRUE(hintShown);
  EXPECT_TRUE(shuffleUsed);
  EXPECT_TRUE(clockStood);
  EXPECT_TRUE(bonusCounted);
  EXPECT_GE(grid.rounds.rbegin()->second.level, 2);  // levels whose tiles slide

  struct Machine {
    const char* name;
    std::vector<uint32_t> work;  // ms each run frame takes, in turn
  };
  const Machine machines[] = {
      {"frames of 25 ms", {25}},
      {"frames of 3 to 40 ms", {3, 40, 17, 0, 29, 11, 36, 8}},
  };
  for (const Machine& m : machines) {
    SCOPED_TRACE(m.name);
    const PlayedRun slow = play(m.work);
    ASSERT_EQ(slow.program.status, 0);
    // A machine behind the grid rests no more than the grid does.
    EXPECT_LT(slow.program.restedFrames, grid.program.restedFrames);
    EXPECT_EQ(slow.pairsTapped, grid.pairsTapped);
    // Every game frame one run saw, the other saw too, with the same round.
    std::vector<uint64_t> gridFrames, slowFrames;
    for (const auto& [frame, seen] : grid.rounds) gridFrames.push_back(frame);
    for (const auto& [frame, seen] : slow.rounds) slowFrames.push_back(frame);
    EXPECT_EQ(slowFrames, gridFrames);
    for (const auto& [frame, seen] : grid.rounds) {
      const auto other = slow.rounds.find(frame);
      if (other == slow.rounds.end()) continue;
      if (!(other->second == seen)) {
        ADD_FAILURE() << "the rounds part at game frame " << frame << ": score " << seen.score << " / "
                      << other->second.score << ", time " << seen.remaining << " / " << other->second.remaining
                      << ", unit " << seen.unitFrames << " / " << other->second.unitFrames;
        break;
      }
    }
  }
}

}  // namespace
