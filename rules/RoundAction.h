// RoundAction: one thing that happens to a round, as the view hands it to
// the rules: the player's taps and aids, the player leaving the window, and
// the steps whose moment the view sets (a board update while the board is in play, the clock starting
// and stopping, the end of a level and what follows it). A round is the
// result of its seed, its difficulty and its actions, each at its game
// frame.
#pragma once

#include <cstdint>

struct RoundAction {
  enum class Kind : uint8_t {
    Tap,        // the player tapped cell (column, row)
    StepBoard,  // one update of the board in play: the pair pace, the next pair
    LetGo,      // the board came back into play: the tapped tiles are let go
    Hint,       // the hint button
    Shuffle,    // a shuffle asked for: the button, or a board left stuck
    Reshuffle,  // the board has left: the shuffle asked for is made
    ClockOn,    // the board is in play: the time runs from this frame
    ClockOff,   // the board is out of play: the time stands
    PairTime,   // the time a removed pair gives back
    EndLevel,   // a cleared level ends: the aids' bonus, then the level total or the finish
    BonusUnit,  // one unit of time left moves into the level total
    NextLevel,  // the rest of the time into the total, the total is the score, the next level
    Finish,     // after the last level: the rest of the time straight into the score
    Lose,       // the time ran out, or a stuck board had no shuffle left
    Away,       // the player left the window (or the machine slept): play pauses where it can
  };

  Kind kind = Kind::StepBoard;
  int32_t column = 0;  // Tap only
  int32_t row = 0;     // Tap only

  friend bool operator==(const RoundAction&, const RoundAction&) = default;
};
