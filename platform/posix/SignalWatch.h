// SignalWatch: turns the signals that ask a program to end — SIGTERM, SIGINT
// and SIGHUP (the terminal the game was started from has closed) — into a
// request the frame loop picks up, so they end the game the way closing the
// window does: the round saved, the score file written. Only the first of
// them is caught; a second one ends the process at once, as a user pressing
// Ctrl+C twice expects. While it watches, a broken pipe is ignored: a line
// written to an error output nobody reads any more (a launcher that ended)
// is lost, and the game goes on to save its round instead of dying there.
#pragma once

#include <csignal>

namespace platform {

class SignalWatch {
 public:
  // Catches the three signals, and ignores SIGPIPE, until destruction.
  SignalWatch();
  // Puts back what was there before.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The signal that arrived since the last call, 0 when none did.
  static int take();

 private:
  struct sigaction previous_[3];  // SIGTERM, SIGINT, SIGHUP as they were
  struct sigaction previousPipe_;  // SIGPIPE as it was
};

}  // namespace platform
