// ScoreServer: the HTTP side of kelo-score-server. Event-driven: one network
// thread waits on every connection at once (Boost.Asio over epoll), so idle
// or slow connections cost a little memory each and no thread; database work
// (submissions, table reads) runs on a pool of workers and its answers are
// sent back by the network thread. Limits that keep a misbehaving client
// from exhausting the machine: per request a byte budget and a deadline, and
// a longest silence; a longest wait for the next request; a cap on
// connections in all and per client address; submissions per address per
// minute (429 past it, nothing stored).
#pragma once

#include "server/RequestHandler.h"
#include "server/ServerMetrics.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

class ScoreServer {
public:
  struct Options {
    std::string host = "127.0.0.1"; // an address, or a name to resolve (localhost)
    int port = 8080;              // 0: any free port (see port())
    std::size_t threads = 16;     // workers for database work (mostly waiting on the disk)
    std::chrono::milliseconds readTimeout{5000};      // longest silence within a request or a send
    std::chrono::milliseconds requestDeadline{10000}; // longest time to receive one request
    std::chrono::milliseconds keepAlive{2000};        // longest wait for a request to start
    std::size_t keepAliveMaxCount = 100;              // requests on one connection
    std::size_t maxConnections = 16384;               // open connections in all
    std::size_t maxConnectionsPerAddress = 64;        // open connections from one address; 0: no cap
    unsigned submissionsPerMinute = 120;              // per address; 0: no limit
    std::string playDir;                              // the browser game served at /play/; empty: none
  };

  // Request line, headers and the blank line together: the game's requests
  // take a few hundred bytes.
  static constexpr std::size_t kMaxRequestBytes = 20 * 1024;
  static constexpr int kListenBacklog = 4096;

  ScoreServer(RequestHandler &handler, Options options);
  ~ScoreServer();

  // Binds the listening socket (a host name is resolved and its first
  // address that binds is taken); false with error() when it cannot.
  bool bind();
  int port() const { return port_; }
  // Where it listens once bound: "127.0.0.1:8080", "[::1]:8080".
  const std::string &address() const { return address_; }
  // "HOST:PORT" with an IPv6 address in brackets.
  static std::string joinHostPort(const std::string &host, int port);
  const std::string &error() const { return error_; }

  // Serves until stop(); returns false if it could not listen.
  bool run();
  bool isRunning() const { return running_.load(); }
  // Ends run() from any thread, also one that has not yet started serving.
  void stop();

  const ServerMetrics &metrics() const { return metrics_; }

  struct Context; // what the connections share (Boost.Asio inside)

private:
  RequestHandler &handler_;
  Options options_;
  ServerMetrics metrics_;
  int port_ = -1;
  std::string address_;
  std::string error_;
  std::atomic<bool> running_{false};
  std::unique_ptr<Context> context_;
};
