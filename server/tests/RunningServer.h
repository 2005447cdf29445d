// RunningServer: a store, a handler and a server on a free loopback port,
// serving on a thread of its own until the test ends.
#pragma once

#include "server/ScoreServer.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

class RunningServer {
public:
  RunningServer(const std::string &dbPath, ScoreServer::Options options = {}) {
    ok_ = store_.open(dbPath);
    if (!ok_) return;
    handler_ = std::make_unique<RequestHandler>(store_);
    options.host = "127.0.0.1";
    options.port = 0;
    server_ = std::make_unique<ScoreServer>(*handler_, options);
    ok_ = server_->bind();
    if (!ok_) return;
    thread_ = std::thread([this] { server_->run(); });
    for (int i = 0; i < 2000 && !server_->isRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ok_ = server_->isRunning();
  }
  ~RunningServer() { stop(); }

  void stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    store_.close();
  }

  bool ok() const { return ok_; }
  int port() const { return server_->port(); }
  ScoreStore &store() { return store_; }
  ScoreServer &server() { return *server_; }

private:
  bool ok_ = false;
  ScoreStore store_;
  std::unique_ptr<RequestHandler> handler_;
  std::unique_ptr<ScoreServer> server_;
  std::thread thread_;
};

