// LimitedSocketStream: one client connection of the score server, as the
// HTTP library's Stream, with the limits the library itself lacks. The
// library reads header lines without counting them, so a client could send
// headers until memory runs out, and a slow client could trickle bytes for
// ever within the read time-out. Here every request has a byte budget and a
// deadline: past either, reading fails and the connection is dropped.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

class LimitedSocketStream : public httplib::Stream {
public:
  using Clock = std::chrono::steady_clock;

  LimitedSocketStream(socket_t sock, std::chrono::milliseconds readTimeout,
                      std::chrono::milliseconds writeTimeout);

  // Waits until the next request starts arriving (bytes buffered or
  // readable), for at most idle, giving up early when stopping() says so.
  bool waitForRequest(std::chrono::milliseconds idle, const std::function<bool()> &stopping);
  // Starts the budget and the deadline of one request.
  void beginRequest(std::size_t maxBytes, std::chrono::milliseconds maxDuration);
  // Sends what is left of the answer, stops sending, and reads off (briefly)
  // what the client still sends, so closing does not reset the connection
  // before the client has read the answer.
  void closeGently();
  // True once a read of the current request was refused for its budget or
  // deadline: the connection is then not worth keeping.
  bool overLimit() const { return overLimit_; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char *ptr, size_t size) override;
  ssize_t write(const char *ptr, size_t size) override;
  void get_remote_ip_and_port(std::string &ip, int &port) const override;
  void get_local_ip_and_port(std::string &ip, int &port) const override;
  socket_t socket() const override { return sock_; }

private:
  // Waits for the socket to become readable (POLLIN) or writable (POLLOUT)
  // within the time-out and, for reading, before the request's deadline.
  bool waitFor(short events, std::chrono::milliseconds timeout) const;

  socket_t sock_;
  std::chrono::milliseconds readTimeout_;  // longest wait for the next bytes
  std::chrono::milliseconds writeTimeout_; // longest wait to send
  Clock::time_point deadline_;             // end of the current request
  std::size_t budget_ = 0;                 // bytes the current request may still take
  bool overLimit_ = false;                 // a read ran out of budget or time
  char buffer_[4096];                      // bytes received, not yet read
  std::size_t begin_ = 0;                  // first unread byte in buffer_
  std::size_t end_ = 0;                    // one past the last received byte
};
