// Program: the game's life from entry to exit. Makes sure only one copy
// runs, opens the window, builds the program-wide objects in their fixed
// order while the logo plays, runs the frame loop until a screen quits or
// the window is closed, and takes everything down in its fixed order. The
// whole program runs in-process on any platform, so tests can start and
// stop it as often as they like. It runs in one call (runProgram), or one
// step at a time (ProgramRun) on a platform whose thread is the program's
// only between steps: a browser page, which must draw and take its events
// while the program waits.
#pragma once

#include <cstdint>
#include <memory>

#include "app/Options.h"

namespace platform {
class Platform;
struct Event;
}  // namespace platform
class ShellClient;

// What the program waits for after a step, before its next one.
struct ProgramWait {
  enum class Kind {
    None,   // nothing: the next step comes at once
    Sleep,  // `ms` milliseconds, whatever comes meanwhile (the logo's pace)
    Event,  // an event, or `ms` milliseconds (the next game frame)
    Rest,   // the game rests: an event, or at most `timeoutMs`; its skipped
            // frames would come at `ms` from now and every `periodMs` after
    Ended,  // the program is over: status() says how
  };
  Kind kind = Kind::None;
  uint32_t ms = 0;
  uint32_t periodMs = 0;
  uint32_t timeoutMs = 0;
};

// Waits as `wait` asks, through the platform's own blocking calls (sleepMs,
// waitForEvent, restUntilEvent): what runProgram does between steps.
void waitThrough(platform::Platform& platform, const ProgramWait& wait);

// The program's life as steps, each short, each followed by the wait it
// answers: the start and the window, the logo a frame at a time, the
// loading between its halves, one pass of the frame loop at a time, and
// the shutdown and end. Only one runs at a time (the program's state is
// global), and a run is stepped until it has ended.
class ProgramRun {
 public:
  ProgramRun(platform::Platform& platform, const Options& options);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // The next step; Ended once the program is over (and from then on).
  ProgramWait step();
  // The exit status, once ended (as runProgram's).
  int status() const { return status_; }

 private:
  enum class Phase { Start, Check, FadeIn, FadeOut, Loop, Ended };
  class Steps;

  // Steps 1-5 and the first half of the initialisation; false when the
  // program ends before its logo. The data is checked a step later, while
  // the logo's first frame (plain white) shows.
  bool start();
  // The loading between the logo's halves.
  void load();
  // After the logo: the frame loop's first pass comes next.
  void enterLoop();
  // Shutdown and the end.
  void finish();
  // After a logo frame: the rest of its time.
  ProgramWait logoPace() const;

  platform::Platform& platform_;
  Phase phase_ = Phase::Start;
  int status_ = 0;
  std::unique_ptr<Steps> steps_;  // what lives from the start to the end
};

// Runs the program on a platform; answers the exit status: 0 after a
// normal end or when another copy already runs, 1 when no window can be
// opened or (with options.checkData) kelo.dat is missing or damaged.
int runProgram(platform::Platform& platform, const Options& options);

// The command line of the running program (autoplay, score server).
const Options& programOptions();

// The window's event handler: the eight events, the pen globals always
// written before the client hears of the pen; the quit key deactivates.
void handleEvent(const platform::Event& event, ShellClient& client);

// One pass's frame tick: presents the canvas and, when the frame timer says
// so, runs a game frame. True when a game frame ran.
bool frameTick(ShellClient& client);

// Runs passes until gRunning is false. Between game frames it waits for
// events, never longer than until the next frame is due, instead of
// spinning; while the game is at rest it waits for the next event alone.
void frameLoop(ShellClient& client);

// The display is gone for good and the platform's own library ends the
// process from inside one of its calls (X: the server went away as the
// player logged out); no event, frame or shutdown follows. Saves at once
// what closing the window and shutting down would: the round in progress,
// then the scores and settings. The platform calls it, synchronously, at
// any moment of the run.
void saveOnDisplayLoss();

// Every shared global back to zero, as at a fresh program start.
void resetSharedState();

// Whether the frame loop sleeps through game frames while the game is at
// rest (on by default). Off, every frame runs; what is shown is the same.
void allowResting(bool allowed);

// Whether a game frame whose drawing equals the frame before is left out,
// neither drawn nor presented (on by default). Off, every frame is drawn and
// presented; what is shown is the same.
void leaveOutUnchangedFrames(bool leaveOut);
