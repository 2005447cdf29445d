// SignalWatch: turns the signals that ask a program to end — SIGTERM, SIGINT
// and SIGHUP (the terminal the game was started from has closed) — into a
// request the frame loop picks up, so they end the game the way closing the
// window does: the round saved, the score file written. Only the first of
// them is caught; a second one ends the process at once, as a user pressing
// Ctrl+C twice expects.
#pragma once

#include <csignal>

namespace platform {

class SignalWatch {
 public:
  // Catches the three signals until destruction.
  SignalWatch();
  // Puts back what was there before.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The signal that arrived since the last call, 0 when none did.
  static int take();

 private:
  struct sigaction previous_[3];  // SIGTERM, SIGINT, SIGHUP as they were
};

}  // namespace platform
