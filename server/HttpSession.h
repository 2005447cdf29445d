// HttpSession: one client connection of the score server, on the network
// thread. It waits for bytes without holding a buffer, reads each request's
// head through HttpRequestHead within the request's byte budget, deadline
// and longest silence, answers what it can from memory at once, hands
// database work to the workers, writes the answer, and either waits for the
// next request (keep-alive) or closes gently (the client gets to read the
// answer before the connection goes). A request with a body (a replay
// posted to /api/rounds) has its body read by Boost.Beast's request parser
// with its body limit: Content-Length or chunked, "Expect: 100-continue"
// answered, and a body that trickles counts against the request's deadline
// like a head that does.
#pragma once

#include "server/HttpRequestHead.h"
#include "server/ServerContext.h"

#include <chrono>
#include <memory>
#include <string>

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
  using Clock = std::chrono::steady_clock;

  HttpSession(ScoreServer::Context &context, boost::asio::ip::tcp::socket socket, std::string address);
  ~HttpSession();

  void start();
  // Closes at once, answer or not: the server is stopping.
  void abort();

private:
  enum class Phase {
    Idle,     // waiting for a request to start
    Reading,  // a request has started arriving
    Working,  // the workers have the request
    Writing,  // sending the answer
    Draining, // answer sent, reading off what the client still sends, then close
    Closed
  };

  void waitForBytes();
  void readAvailable();
  void process();
  void dispatch();
  // The body of a posted replay: read through the parser as it arrives,
  // then handed to the workers.
  void startBody();
  void readBody();
  void dispatchRound();
  void answer(const Reply &reply, bool close, bool headOnly);
  void onWritten(const boost::system::error_code &ec);
  void drain();
  // When the request being read is due: its deadline, or its longest
  // silence after the last bytes, whichever comes first.
  Clock::time_point readingDue() const;
  void armTimer(Clock::time_point when);
  void onTimer();
  void finish();

  ScoreServer::Context &context_;
  boost::asio::ip::tcp::socket socket_;
  boost::asio::steady_timer timer_;
  std::string address_;        // the client's address, for its limits
  Phase phase_ = Phase::Idle;
  std::string in_;             // received and not yet used
  std::string out_;            // the answer being sent
  HttpRequestHead head_{ScoreServer::kMaxRequestBytes};
  struct BodyReader;               // Beast's parser, for a request with a body
  std::unique_ptr<BodyReader> body_;
  Clock::time_point requestStart_; // first byte of the current request
  Clock::time_point lastBytes_;    // last bytes of the current request
  Clock::time_point headDone_;     // its head was complete: latency from here
  Clock::time_point timerAt_;      // when timer_ fires
  std::size_t drained_ = 0;
  std::size_t served_ = 0;      // requests answered on this connection
  int status_ = 0;              // status of the answer being sent
  bool closeAfter_ = false;     // the answer being sent is the last
  bool waiting_ = false;        // a wait for bytes is pending
  bool peerClosed_ = false;     // the client has stopped sending
};
