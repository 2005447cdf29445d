// ScoreServer: the HTTP side of kelo-score-server. It binds, serves GET
// requests through RequestHandler and applies the limits that keep a
// misbehaving client from exhausting the machine: a bounded connection queue
// (BoundedTaskQueue); per request a byte budget and a deadline
// (LimitedSocketStream); no request body; short read, write and keep-alive
// time-outs; and the library's own caps on the request line and on each
// header line (8192 bytes).
#pragma once

#include "server/RequestHandler.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

class ScoreServer {
public:
  struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;              // 0: any free port (see port())
    std::size_t threads = 32;     // connections served at once (mostly waiting on the disk)
    std::size_t queueCapacity = 128; // accepted connections that may wait
    std::chrono::milliseconds readTimeout{5000};     // longest silence within a request
    std::chrono::milliseconds requestDeadline{10000}; // longest time to receive one request
    std::chrono::milliseconds keepAlive{2000};        // longest wait for the next request
    std::size_t keepAliveMaxCount = 100;              // requests on one connection
  };

  static constexpr std::size_t kMaxBodyLength = 1024; // GET carries no body
  // Request line, headers and any body together: the game's requests take a
  // few hundred bytes; the library's own line limit is 8192.
  static constexpr std::size_t kMaxRequestBytes = 20 * 1024;
  static constexpr int kListenBacklog = 128;

  ScoreServer(RequestHandler &handler, Options options);
  ~ScoreServer();

  // Binds the listening socket; false with error() when it cannot.
  bool bind();
  int port() const { return port_; }
  const std::string &error() const { return error_; }

  // Serves until stop(); returns false if it could not listen.
  bool run();
  bool isRunning() const { return http_.is_running(); }
  // Ends run() from any thread, also one that has not yet started serving.
  void stop();

  // Connections answered 503 because the queue was full.
  std::size_t shedCount() const { return shedCount_.load(); }

private:
  // The library's server with our connection loop: each connection is read
  // through a LimitedSocketStream, and answers that must end the connection
  // (503, 413) do end it. Also widens the listening backlog: the library
  // listens with 5, too short for a burst of clients.
  class HttpServer : public httplib::Server {
  public:
    explicit HttpServer(const ScoreServer::Options &options) : options_(options) {}
    bool widenBacklog(int backlog);

  private:
    bool process_and_close_socket(socket_t sock) override;
    const ScoreServer::Options &options_;
  };

  void configure();

  RequestHandler &handler_;
  Options options_;
  int port_ = -1;
  std::string error_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> runStarted_{false};
  std::atomic<bool> runFinished_{false};
  std::atomic<std::size_t> shedCount_{0}; // outlives every queue of http_
  HttpServer http_{options_};
};
