// SignalWatch: see SignalWatch.h. The handler only records the number; all
// the work happens in the frame loop.
#include "platform/posix/SignalWatch.h"

#include <signal.h>

namespace platform {

namespace {

constexpr int kWatched[3] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t arrived = 0;

extern "C" void record(int number) { arrived = number; }

}  // namespace

SignalWatch::SignalWatch() {
  arrived = 0;
  struct sigaction action {};
  action.sa_handler = record;
  sigemptyset(&action.sa_mask);
  // A second signal of the kind finds the default again and ends the
  // process even when the shutdown hangs.
  action.sa_flags = SA_RESETHAND;
  for (int i = 0; i < 3; ++i) sigaction(kWatched[i], &action, &previous_[i]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

SignalWatch::~SignalWatch() {
  for (int i = 0; i < 3; ++i) sigaction(kWatched[i], &previous_[i], nullptr);
  sigaction(SIGPIPE, &previousPipe_, nullptr);
}

int SignalWatch::take() {
  const int number = arrived;
  arrived = 0;
  return number;
}

}  // namespace platform
