// Program: the game's life from entry to exit. Makes sure only one copy
// runs, opens the window, builds the program-wide objects in their fixed
// order while the logo plays, runs the frame loop until a screen quits or
// the window is closed, and takes everything down in its fixed order. The
// whole program runs in-process on any platform, so tests can start and
// stop it as often as they like.
#pragma once

#include <cstdint>

#include "app/Options.h"

namespace platform {
class Platform;
struct Event;
}  // namespace platform
class ShellClient;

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
