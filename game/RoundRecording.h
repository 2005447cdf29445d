// RoundRecording: the round of the game screen and its replay. Every
// action the screen and the board hand the round goes through here, and
// the passing frames too, so the round played in the window is recorded
// from its first deal and can be written as a replay file at any moment.
// A saved round keeps its replay so far beside the saved round; taken up
// again, the recording goes on where it stood, so a round saved and
// resumed any number of times still plays again from its first deal. A
// round resumed without a replay that belongs to it is not recorded: it
// can no longer be shown to be what it claims, and it says why.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rules/ReplayRecorder.h"
#include "rules/Round.h"
#include "rules/RoundAction.h"

class RoundRecording {
 public:
  explicit RoundRecording(Round& round) : round_(round) {}

  // A fresh round: `seed` at `difficulty`, recorded from its first deal.
  void start(uint64_t seed, int32_t difficulty);
  // One action handed to the round; answers whether it changed the round.
  bool act(RoundAction::Kind kind, int column = 0, int row = 0);
  // The clock runs from this frame on, or stands.
  void setClockRunning(bool running) { act(running ? RoundAction::Kind::ClockOn : RoundAction::Kind::ClockOff); }
  // `frames` game frames pass for the round.
  void advance(uint32_t frames);

  // The round was read back from a saved round (`saved`, the bytes after
  // kelo.sav's flag, and `resume`, the record beside it) over a fresh one:
  // `replay` is the replay saved with it. When the replay plays again to
  // exactly that round, the round becomes the replay's (the same round,
  // with what the saved bytes have no room for: a pair waiting, the line
  // showing) and the recording goes on. Otherwise the round stays as read
  // and is no longer recorded; answers why, or empty.
  std::string resume(std::span<const uint8_t> saved, std::span<const uint8_t> resume,
                     std::span<const uint8_t> replay);

  // True while the round is recorded from its first deal.
  bool recorded() const { return recorded_; }
  // Why the round is not recorded, or empty.
  const std::string& fault() const { return fault_; }
  // The replay file of the round as it stands; empty when it is not
  // recorded. `name` goes into its header (empty: none yet).
  std::vector<uint8_t> replay(const std::string& name = {}) const;

 private:
  Round& round_;
  ReplayRecorder recorder_;
  bool recorded_ = false;
  std::string fault_ = "no round was started";
};
