// Round: one round of up to eleven levels as pure rules. It holds what the
// player plays for — difficulty, level, score, time, hints, shuffles and
// where the round stands (playing, level cleared, finished, lost) — with
// the board of the level, the player's selection and the pace at which
// pairs leave. It owns its generator, seeded once when the round starts,
// from which every deal and every shuffle draws; its clock counts game
// frames on the 11 ms grid. Nothing else goes in: the same seed, difficulty
// and actions at the same game frames always give the same round.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rules/BoardModel.h"
#include "rules/CellPos.h"
#include "rules/Pcg32.h"
#include "rules/RoundAction.h"
#include "rules/RoundWatcher.h"

class Round {
 public:
  enum class State : int32_t {
    Playing,       // a level is in play
    LevelCleared,  // a level was cleared; its time is being counted into the total
    Finished,      // the last level was cleared
    Lost,          // the time ran out, or a stuck board had no shuffle left
  };

  static constexpr int32_t kLevelCount = 11;
  static constexpr int32_t kStartAids = 5;    // hints and shuffles at the start of a round
  static constexpr int32_t kFullTime = 142;   // time units of a full bar
  static constexpr int32_t kTimePerPair = 5;  // units given back by each removed pair
  // Board updates during which a removed pair's line shows; no other pair
  // leaves meanwhile.
  static constexpr int32_t kPathUpdates = 8;
  // The saved round after its flag byte: five values, then the board.
  static constexpr std::size_t kRoundSize = 20 + BoardModel::kRecordSize;
  // The round's part of the resume record kept beside the saved round.
  static constexpr std::size_t kResumeSize = 48;

  // The length of a time unit in game frames at a difficulty: 500, 600 and
  // 900 ms rounded to whole 11 ms frames (45, 55, 82); 55 for any other.
  static int32_t unitFramesFor(int32_t difficulty);

  // A fresh round: its generator seeded with `seed`, level 1 dealt for
  // `difficulty`, score 0, a full time bar, five hints and five shuffles.
  void start(uint64_t seed, int32_t difficulty);

  // The actions, one by one; each answers whether it changed the round. A
  // watcher hears of each as it is taken (apply's clock settings aside:
  // the clock is heard as frames pass).
  bool apply(const RoundAction& action);
  // The tap rule: a tile waiting for its partner is let go when tapped
  // again or when a tile of another kind is tapped, and pairs with a tile
  // of its kind; after complete pairs a tile starts the next. Cells outside
  // the layout and empty cells start nothing. Only while playing.
  bool tap(int column, int row) { return noted({RoundAction::Kind::Tap, column, row}, tapRule(column, row)); }
  // One board update: the line of the last pair counts down, then the
  // oldest queued pair is taken once it has. A pair is removed when its
  // cells still hold two equal tiles that connect: its points, the level's
  // tile movement and the next hint follow, and the board may end cleared
  // or stuck. True when a pair left (lastPairA/B name its cells).
  bool stepBoard() { return noted({RoundAction::Kind::StepBoard}, stepBoardRule()); }
  // The board came back into play (it starts afresh after a panel, a
  // shuffle or a level): the tiles tapped before are let go.
  bool letGo() { return noted({RoundAction::Kind::LetGo}, letGoRule()); }
  // One hint, when one is left and none is showing.
  bool useHint() { return noted({RoundAction::Kind::Hint}, useHintRule()); }
  // One shuffle used; the board is shuffled when the view reports it gone.
  bool askShuffle() { return noted({RoundAction::Kind::Shuffle}, askShuffleRule()); }
  // The shuffle asked for; a board with no tiles left is not shuffled.
  bool reshuffle() { return noted({RoundAction::Kind::Reshuffle}, reshuffleRule()); }
  void setClockRunning(bool running) { clockRunning = running; }
  // The time a removed pair gives back, never beyond a full bar.
  bool creditPairTime() { return noted({RoundAction::Kind::PairTime}, creditPairTimeRule()); }
  // A cleared level ends: ten points for each shuffle and each hint left;
  // after the last level the round is finished, else the level total
  // starts from the score and each aid grows by one.
  bool endLevel() { return noted({RoundAction::Kind::EndLevel}, endLevelRule()); }
  // One unit of time left into the level total.
  bool moveUnitToTotal() { return noted({RoundAction::Kind::BonusUnit}, moveUnitToTotalRule()); }
  // The rest of the time into the total, which becomes the score; the next
  // level is dealt with a full time bar.
  bool nextLevel() { return noted({RoundAction::Kind::NextLevel}, nextLevelRule()); }
  // After the last level: the rest of the time into the score.
  bool finish() { return noted({RoundAction::Kind::Finish}, finishRule()); }
  bool lose() { return noted({RoundAction::Kind::Lose}, loseRule()); }
  // The player left the window: nothing of the round changes (the view
  // stops the clock as it pauses), but a round shown again must pause where
  // this one did. Taken until the round has ended.
  bool away() { return noted({RoundAction::Kind::Away}, state == State::Playing || state == State::LevelCleared); }

  // `frames` game frames pass; the clock runs through them while it is
  // running. Each frame of the clock takes a frame off the current unit and
  // sets the flash for the unit's first half; a frame that finds the unit
  // used up takes a unit off the bar and starts the next one.
  void advance(uint32_t frames) {
    if (watcher.to != nullptr) watcher.to->passing(*this, frames);
    advanceRule(frames);
  }

  // Points for one removed pair and for one unit of time left at a level's
  // end, at this round's difficulty and level.
  int32_t pairPoints() const;
  int32_t timeBonusPerUnit() const;

  // The saved round after the flag byte: level, time left, score,
  // shuffles, hints (4 bytes each, little-endian), then the board's record.
  // `out` takes kRoundSize bytes; false, with nothing written, when shorter.
  bool saveTo(std::span<uint8_t> out) const;
  // Reads a saved round over this one, which start has just set up. A field
  // the bytes do not hold keeps the fresh round's value; values are held to
  // what play can reach. The difficulty follows the saved board's layout.
  // `resume` is the record saveResume wrote beside it: with it the round
  // goes on with its own generator and the current time unit where it
  // stood; without it, or damaged, or written for other bytes, with the
  // fresh seed of start and a whole unit.
  void loadFrom(std::span<const uint8_t> saved, std::span<const uint8_t> resume = {});
  // What must survive a resume and kelo.sav has no room for: the
  // generator's state, the current unit and the game frame, tied to the
  // saved round's bytes (`saved`, as saveTo wrote them) and checked whole.
  std::vector<uint8_t> saveResume(std::span<const uint8_t> saved) const;
  // Why a saved round (the file's bytes after the flag) cannot be played,
  // or empty when it can: the file ends before the whole round, the board
  // has none of the three layouts, or its tiles are not what pairs taken
  // from four of each kind leave behind.
  static std::string savedRoundFault(std::span<const uint8_t> saved);

  // --- the round ---------------------------------------------------------------
  int32_t difficulty = 0;       // 0, 1, 2: layout, points, time unit
  int32_t level = 0;            // index of the level in play, 0 for the first
  int32_t score = 0;
  int32_t total = 0;            // while a level is cleared: the score with the time counted in
  int32_t remaining = kFullTime;  // time units left, 0..142
  int32_t unitFrames = 0;       // game frames left of the current unit
  bool flashOn = false;         // the first half of a unit, or time being counted into the score
  int32_t hints = kStartAids;
  int32_t shuffles = kStartAids;
  State state = State::Playing;
  bool clockRunning = false;    // the board is in play: game frames take time off
  bool reshufflePending = false;  // a shuffle was used; the board is shuffled once it has left
  uint64_t frame = 0;           // game frames since the round started

  // --- the board in play -------------------------------------------------------
  BoardModel board;
  std::vector<CellPos> selection;  // tapped cells, oldest first; pairs leave from the front
  int32_t pathTimer = 0;        // board updates left showing the last line; no pair leaves meanwhile
  bool hintShown = false;       // the hint pair is showing
  bool pairRemoved = false;     // a pair left and its time is not given back yet
  CellPos lastPairA;            // the cells of the pair that left last
  CellPos lastPairB;

  Pcg32 random;                 // the round's own generator: deals and shuffles

  // Hears of every action and of the frames passing; null: nobody. It
  // belongs to this round object: a copy starts unwatched, and a round
  // assigned over this one keeps this one's watcher.
  struct WatcherLink {
    RoundWatcher* to = nullptr;
    WatcherLink() = default;
    WatcherLink(const WatcherLink&) {}
    WatcherLink& operator=(const WatcherLink&) { return *this; }
  };
  WatcherLink watcher;

 private:
  bool noted(const RoundAction& action, bool changed) {
    if (watcher.to != nullptr) watcher.to->acted(*this, action, changed);
    return changed;
  }
  bool tapRule(int column, int row);
  bool stepBoardRule();
  bool letGoRule();
  bool useHintRule();
  bool askShuffleRule();
  bool reshuffleRule();
  bool creditPairTimeRule();
  bool endLevelRule();
  bool moveUnitToTotalRule();
  bool nextLevelRule();
  bool finishRule();
  bool loseRule();
  void advanceRule(uint32_t frames);
  void deal();
  void clockFrame();
};
