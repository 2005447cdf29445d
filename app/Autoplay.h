// Autoplay: the game playing itself (kelo --autoplay), to show it off and to
// let tests and long runs drive whole rounds. It is a pen that the shell
// asks once after every game frame: it looks at the current screen through
// read-only accessors and answers with the pen event a quick player would
// make now, which the shell then handles like one from the window. On the
// main menu it opens the difficulty choice and picks the difficulties in
// turn; in a round it taps the hint pair and presses the panels' inner
// buttons; on the name entry it types AUTO and OK; from the high-score
// screen it goes back to the main menu. Whatever does not move on for a
// long time gets a tap on its way out.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/Platform.h"

class GameScreen;
class Screen;

class Autoplay {
 public:
  // Game frames the pen stays down in a tap, and the frames it then rests
  // before the next tap: a tap every three frames, as a quick player taps.
  static constexpr int kHoldFrames = 1;
  static constexpr int kRestFrames = 2;
  // Game frames without progress (no change of screen, score, level or
  // time) after which the current screen is tapped on its way out: about
  // half a minute, far beyond any screen's animation (a hundred frames at
  // most) or the slowest unit of the round clock (some eighty frames).
  static constexpr int kStallFrames = 3000;

  // stallFrames: how long a screen may stand still before it is tapped on
  // its way out (tests shorten it).
  explicit Autoplay(int stallFrames = kStallFrames) : stallFrames_(stallFrames) {}

  // One game frame has run. True with the pen event to deliver now; at
  // most one event a frame, so a tap's press and release come in different
  // frames, as from a real pen.
  bool nextEvent(platform::Event& event);

  // The difficulty the next round will be started at (0, 1, 2 in turn).
  int nextDifficulty() const { return nextDifficulty_; }
  // Rounds begun so far: difficulty buttons tapped on the main menu.
  int roundsStarted() const { return roundsStarted_; }

 private:
  struct Tap {
    int x = 0;
    int y = 0;
  };

  // Chooses the next tap for the screen now current, if any is due.
  bool planTap(Tap& tap);
  bool planMainMenu(Screen* screen, Tap& tap);
  bool planRound(GameScreen* game, Tap& tap);
  void queueNameEntry();
  // Notes a change of screen (and sets up its taps) or of progress; counts
  // the frames the current screen has stood still.
  void watchProgress(int screenIndex);

  int stallFrames_ = kStallFrames;
  std::deque<Tap> queued_;     // taps still to come on this screen (the name entry's keys)
  bool penDown_ = false;       // a tap is under way: the release is due
  Tap down_;                   // where the pen went down
  int holdLeft_ = 0;           // frames before the release
  int restLeft_ = 0;           // frames before the next press
  int screenIndex_ = -2;       // the screen seen in the previous frame, -2 none yet
  int nextDifficulty_ = 0;     // 0, 1, 2, 0, ...
  int roundsStarted_ = 0;
  bool leavingRound_ = false;  // a stalled round is being left through the in-game menu
  int64_t progressMark_ = 0;   // what counted as progress when last seen
  int quietFrames_ = 0;        // frames since progress was last seen
};
