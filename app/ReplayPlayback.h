// ReplayPlayback: a recorded round shown again (kelo --replay FILE). The
// game screen plays the round as it always does — its own board updates,
// panels, bursts and sounds — and the playback stands in for the player:
// at each game frame it makes the player's actions of the replay that fall
// due, where the player made them (a tap on the cell, a press of the hint
// or shuffle button, of the level-done or finish panel, each press of a
// control the replay keeps: the pause, the menu and its choices, the
// settings, the tile-set chooser and the set chosen; the window left where
// the player left it; the game left with the round kept, after which the
// round goes on behind the pause cover as the next start took it up). A
// replay of the first format keeps no presses: the pause button is pressed
// where play stopped without the round giving a reason, and again in time
// for play to come back at the recorded frame. Meanwhile it records the round
// on the screen (RecordingWatcher) and holds it against the replay step by
// step: a playback that goes another way is said once on the error stream.
//
// The viewer's own keys: Space pauses and resumes the showing, F or Right
// held runs it four times as fast, Escape leaves. The pen does nothing to
// the round. A playback never saves a round, never enters a score in the
// table and never sends one; it ends once the round has ended and the game
// screen would move on, or, for a round recorded while still in play, at
// its last recorded frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Platform.h"
#include "rules/RecordingWatcher.h"
#include "rules/ReplayFile.h"

class GameScreen;

class ReplayPlayback {
 public:
  // Game frames run for each frame shown while fast-forward is held.
  static constexpr int kFastForward = 4;
  // Game frames from the press that brings the board back from a pause to
  // the first frame the round's clock runs again: the board fading in.
  static constexpr uint64_t kBoardReturnFrames = 11;
  // Game frames a round whose replay ends in play, or a finished round
  // waiting on its panel, stays shown after its last recorded action.
  static constexpr uint64_t kLingerFrames = 90;

  // The replay in `file`, read whole and checked by the rules: false with
  // `error` set to one line when it cannot be read or does not hold up.
  static bool load(const std::filesystem::path& file, ReplayFile& replay, std::string& error);

  explicit ReplayPlayback(ReplayFile replay);

  const ReplayFile& replay() const { return replay_; }

  // The game screen is about to start the replay's round: the playback
  // watches it from its first deal.
  void begin(GameScreen& game);
  // A game frame has run (or, before the first, the round was dealt): the
  // player's actions due at the round's frame now are made.
  void frameDone(GameScreen& game);

  // An event from the window: true when the playback takes it (the pen and
  // the keys are the viewer's, not the round's).
  bool takeEvent(const platform::Event& event);
  // The viewer paused the showing: no game frame runs.
  bool holding() const { return holding_; }
  // Game frames to run for the next frame shown.
  int framesPerPass() const { return fastRight_ || fastF_ ? kFastForward : 1; }
  // The showing is over: the round has ended, or its replay has.
  bool finished() const { return finished_; }
  // False once the round on the screen went another way than the replay's.
  bool faithful() const { return !parted_; }
  uint64_t partedAt() const { return partedAtFrame_; }

 private:
  // Makes the player's action `step` on the screen; false when it is not
  // the player's (the screen takes it itself).
  bool act(GameScreen& game, const ReplayStep& step);
  // A pen press and release at canvas pixel (x, y).
  void tapAt(int x, int y);
  // A first-format replay: the pause button pressed where play stopped for
  // none of the round's reasons, and again for play to come back in time.
  void guessPauses(GameScreen& game);
  // Holds the steps recorded so far against the replay's.
  void check(const GameScreen& game);
  // The next step of the replay not yet taken by the round on the screen.
  std::size_t nextStep() const { return watcher_.steps().size(); }

  ReplayFile replay_;
  RecordingWatcher watcher_;
  std::size_t checked_ = 0;       // steps held against the replay so far
  bool pausedForReplay_ = false;  // the playback pressed pause for a stop in play
  bool holding_ = false;
  bool fastRight_ = false;        // the fast-forward keys held
  bool fastF_ = false;
  bool finished_ = false;
  bool parted_ = false;
  bool warned_ = false;
  uint64_t partedAtFrame_ = 0;
  uint64_t lastStepFrame_ = 0;
};
