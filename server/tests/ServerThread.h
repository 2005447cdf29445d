// ServerThread: a bound ScoreServer serving on a thread of its own for the
// length of a test, stopped and joined however the test ends.
#pragma once

#include "server/ScoreServer.h"

#include <thread>

class ServerThread {
public:
  explicit ServerThread(ScoreServer &server) : server_(server), runner_([this] { server_.run(); }) {}
  ~ServerThread() {
    server_.stop();
    if (runner_.joinable()) runner_.join();
  }
  ServerThread(const ServerThread &) = delete;
  ServerThread &operator=(const ServerThread &) = delete;

private:
  ScoreServer &server_;
  std::thread runner_;
};
