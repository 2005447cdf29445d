// A round played as the game screen plays it, recorded: each frame the
// player's taps and aids first (only while the board is in play), then two
// board updates, then what the screen decides (the loss, the level's end,
// a shuffle for a stuck board, the clock), the pair's time, the reshuffle
// once the board is away, and the frames passing. The player can pause,
// mis-tap and tap pairs that do not connect, and the loop may pass several
// frames at once as a slow machine's does, and the round can be saved and
// taken up again from its file over and over.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/ReplayFile.h"
#include "rules/ReplayRecorder.h"
#include "rules/ReplayVerifier.h"
#include "rules/Round.h"

namespace replayfixture {

using Kind = RoundAction::Kind;

struct Style {
  int pairEvery = 5;        // frames between the player's pairs
  int hintEvery = 0;        // frames between hints (0: none)
  int pauseEvery = 0;       // frames between pauses (0: none)
  int pauseFrames = 200;    // how long a pause stands
  bool mistakes = false;    // taps on empty cells and pairs that do not connect
  bool leaveWindow = false; // the pauses come from the window left, every other one as the board comes back
  bool unevenFrames = false;  // the loop passes 1 to 4 frames at once
  uint64_t stopAt = 200000;   // the frame at which the player stops (the round stays in play)
  int saveEvery = 0;          // loop passes between saves (0: none): the round is written as a file
                              // just before its frames pass, and taken up again from the file alone
};

struct Played {
  Round round;
  ReplayFile file;
  std::vector<uint8_t> bytes;
};

// Two tiles of one kind that do not connect, if the board has them.
inline std::optional<std::pair<CellPos, CellPos>> unconnectedPair(Round& round) {
  BoardModel& board = round.board;
  for (int a = 0; a < BoardModel::kCellCount; ++a) {
    const CellPos pa{a % BoardModel::kGridColumns, a / BoardModel::kGridColumns};
    if (!board.inside(pa) || board.at(pa.column, pa.row) < 0) continue;
    for (int b = a + 1; b < BoardModel::kCellCount; ++b) {
      const CellPos pb{b % BoardModel::kGridColumns, b / BoardModel::kGridColumns};
      if (!board.inside(pb) || board.at(pb.column, pb.row) != board.at(pa.column, pa.row)) continue;
      if (!board.canConnect(pa.column, pa.row, pb.column, pb.row, false)) return std::make_pair(pa, pb);
    }
  }
  return std::nullopt;
}

// An empty cell of the layout, if there is one.
inline std::optional<CellPos> emptyCell(const Round& round) {
  for (int i = 0; i < BoardModel::kCellCount; ++i) {
    const CellPos p{i % BoardModel::kGridColumns, i / BoardModel::kGridColumns};
    if (round.board.inside(p) && round.board.at(p.column, p.row) < 0) return p;
  }
  return std::nullopt;
}

inline Played play(uint64_t seed, int32_t difficulty, const Style& style) {
  Played played;
  Round& round = played.round;
  ReplayRecorder recorder;
  recorder.start(round, seed, difficulty);
  const auto act = [&](Kind kind, int column = 0, int row = 0) { recorder.apply(round, {kind, column, row}); };
  int entering = 12;  // frames the board takes to come into play
  int away = 0;       // frames until a shuffled board is back
  int paused = 0;
  bool leftAsItCame = false;  // the last window left came as the board came back
  int clearedFor = 0;
  int finishedFor = 0;
  uint32_t slow = 1;
  uint64_t turn = 0;  // loop passes
  while (!ReplayVerifier::hasEnded(round) && round.frame < style.stopAt) {
    const uint64_t f = round.frame;
    ++turn;
    // The player, at the board in play.
    if (round.clockRunning && round.state == Round::State::Playing) {
      if (turn % static_cast<uint64_t>(style.pairEvery) == 0 && round.selection.empty() && round.board.findMove()) {
        if (style.mistakes && turn % 7 == 0) {
          if (auto empty = emptyCell(round)) act(Kind::Tap, empty->column, empty->row);
          if (auto pair = unconnectedPair(round)) {
            act(Kind::Tap, pair->first.column, pair->first.row);
            act(Kind::Tap, pair->second.column, pair->second.row);
          }
        } else {
          act(Kind::Tap, round.board.hintA.column, round.board.hintA.row);
          act(Kind::Tap, round.board.hintB.column, round.board.hintB.row);
        }
      }
      if (style.hintEvery > 0 && turn % static_cast<uint64_t>(style.hintEvery) == 0) act(Kind::Hint);
      if (style.pauseEvery > 0 && turn % static_cast<uint64_t>(style.pauseEvery) == 0) {
        if (style.leaveWindow) act(Kind::Away);
        paused = style.pauseFrames;
      }
    }
    bool inPlay = false;
    switch (round.state) {
      case Round::State::Playing:
        if (away > 0) {
          if (--away == 0) {
            act(Kind::Reshuffle);
            act(Kind::LetGo);
            entering = 12;
          }
          break;
        }
        if (paused > 0) {
          if (--paused == 0) {
            act(Kind::LetGo);
            entering = 12;
          }
          break;
        }
        if (entering > 0) {
          --entering;
          // The window left again as the board comes back, its clock standing.
          if (style.leaveWindow && entering == 6 && paused == 0 && !leftAsItCame) {
            leftAsItCame = true;
            act(Kind::Away);
            paused = style.pauseFrames;
            entering = 0;
          } else if (entering == 0) {
            leftAsItCame = false;
          }
          break;
        }
        act(Kind::StepBoard);
        act(Kind::StepBoard);
        if (round.remaining <= 0) {
          act(Kind::Lose);
        } else if (round.board.cleared && round.pathTimer == 0) {
          act(Kind::EndLevel);
          clearedFor = 0;
          finishedFor = 0;
        } else if (round.board.stuck && round.pathTimer == 0) {
          if (round.shuffles == 0) {
            act(Kind::Lose);
          } else {
            act(Kind::Shuffle);
            away = 20;
          }
        } else {
          inPlay = true;
        }
        break;
      case Round::State::LevelCleared:
        act(Kind::BonusUnit);
        if (++clearedFor == 160) {
          act(Kind::NextLevel);
          entering = 12;
        }
        break;
      case Round::State::Finished:
        if (++finishedFor == 30) act(Kind::Finish);
        break;
      case Round::State::Lost:
        break;
    }
    act(Kind::PairTime);
    act(inPlay ? Kind::ClockOn : Kind::ClockOff);
    if (style.saveEvery > 0 && turn % static_cast<uint64_t>(style.saveEvery) == 0) {
      std::string why;
      const std::optional<ReplayFile> saved = ReplayFile::decode(recorder.file(round).encode(), why);
      if (!saved) throw std::runtime_error("the saved replay does not read back: " + why);
      Round again;
      const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(*saved, &again);
      if (!verdict.valid) throw std::runtime_error("the saved replay does not verify: " + verdict.reason);
      round = again;
      recorder = ReplayRecorder();
      recorder.resume(*saved, round);
    }
    if (style.unevenFrames) slow = 1 + static_cast<uint32_t>((f * 2654435761u) >> 7) % 4;
    recorder.advance(round, slow);
  }
  played.file = recorder.file(round);
  played.bytes = played.file.encode();
  return played;
}

}  // namespace replayfixture
