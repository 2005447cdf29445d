// ExchangeWorker: runs one online exchange at a time on a thread of its own,
// so the frames go on while the server answers, or does not. The thread
// never sees the score table: it gets the requests already written out and
// hands back what came, which the frame thread applies between frames. The
// whole exchange has one deadline, and a cancel ends it within a few
// milliseconds, whatever the server does.
#pragma once

#include <atomic>
#include <optional>
#include <thread>

#include "scores/OnlineExchange.h"

namespace platform {
class Platform;
}

class ExchangeWorker {
 public:
  ExchangeWorker() = default;
  // Cancels a running exchange and waits for its thread, which then ends at once.
  ~ExchangeWorker();
  ExchangeWorker(const ExchangeWorker&) = delete;
  ExchangeWorker& operator=(const ExchangeWorker&) = delete;

  // Starts the requests of `plan` on the worker thread, all of them within
  // OnlineExchange::kDeadline. False while an earlier exchange's thread has
  // not yet ended (a cancelled one ends within milliseconds).
  bool start(platform::Platform& platform, OnlineExchange::Plan plan);
  // The result, once, when the exchange has ended; nothing while it runs or
  // after a cancel. With `wait` set it waits for the end (a virtual clock,
  // on which the network takes no game time).
  std::optional<OnlineExchange::Result> poll(bool wait);
  // The running exchange stops at its next look at the network; its result is dropped.
  void cancel();

 private:
  // Takes an ended thread back; true when there is none left.
  bool reap(bool wait);

  std::thread thread_;
  std::atomic<bool> cancelled_{false};  // read by the HTTP calls on the worker thread
  std::atomic<bool> finished_{false};   // the worker has written result_
  OnlineExchange::Result result_;       // written by the worker before finished_
};
