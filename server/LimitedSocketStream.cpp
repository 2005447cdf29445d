// LimitedSocketStream: buffered socket reads under a per-request budget and
// deadline; writes with a time-out.
#include "server/LimitedSocketStream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>

namespace {

// Writes the text form of an IPv4 or IPv6 address and its port in host byte order. For any other
// family, ip ends up empty because text starts zeroed, and port keeps the caller's value.
void addressOf(const sockaddr_storage &addr, std::string &ip, int &port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto *v4 = reinterpret_cast<const sockaddr_in *>(&addr);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&addr);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    port = ntohs(v6->sin6_port);
  }
  ip = text;
}

} // namespace

LimitedSocketStream::LimitedSocketStream(socket_t sock, std::chrono::milliseconds readTimeout,
                                         std::chrono::milliseconds writeTimeout)
    : sock_(sock), readTimeout_(readTimeout), writeTimeout_(writeTimeout), deadline_(Clock::now() + readTimeout) {}

// For reads the wait is capped at the time left before the request's deadline, so the deadline
// holds even when readTimeout is longer. Writes ignore the deadline. EINTR restarts the loop with
// a fresh wait.
bool LimitedSocketStream::waitFor(short events, std::chrono::milliseconds timeout) const {
  for (;;) {
    auto wait = timeout;
    if (events == POLLIN)
      wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()));
    // Once the deadline has passed, the wait is zero or less, and the method fails without
    // polling.
    if (wait.count() <= 0) return false;
    pollfd p{sock_, events, 0};
    int rc = ::poll(&p, 1, static_cast<int>(wait.count()));
    if (rc > 0) return true;
    if (rc == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool LimitedSocketStream::waitForRequest(std::chrono::milliseconds idle, const std::function<bool()> &stopping) {
  // Bytes already buffered from a previous recv count as the next request having arrived.
  if (begin_ < end_) return true;
  // Wait in short steps so a stopping server does not wait out every idle
  // connection.
  auto until = Clock::now() + idle;
  for (;;) {
    if (stopping()) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{sock_, POLLIN, 0};
    // Polls in steps of at most 100 ms and checks stopping() between steps, so a stop is noticed
    // within about 100 ms. A timed-out step just loops.
    int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    if (rc > 0) return true;
    if (rc < 0 && errno != EINTR) return false;
  }
}

// Must run before each request. Until it does, budget_ is 0, and the first read that needs the
// socket fails as over the limit.
void LimitedSocketStream::beginRequest(std::size_t maxBytes, std::chrono::milliseconds maxDuration) {
  budget_ = maxBytes;
  deadline_ = Clock::now() + maxDuration;
}

bool LimitedSocketStream::is_readable() const { return begin_ < end_ || waitFor(POLLIN, readTimeout_); }

bool LimitedSocketStream::is_writable() const { return waitFor(POLLOUT, writeTimeout_); }

// Buffered bytes are handed out first. Budget and deadline are checked only when the socket must
// be read, so bytes already received still go out after the deadline. recv asks for at most the
// remaining budget: with 100 left it takes at most 100, and the next empty-buffer read fails. The
// result is 0 when the peer closed and -1 on error or time-out.
ssize_t LimitedSocketStream::read(char *ptr, size_t size) {
  if (begin_ == end_) {
    if (budget_ == 0 || Clock::now() >= deadline_) {
      overLimit_ = true; // larger or slower than any request we take
      return -1;
    }
    if (!waitFor(POLLIN, readTimeout_)) return -1;
    ssize_t n;
    do {
      n = ::recv(sock_, buffer_, std::min(sizeof buffer_, budget_), 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return n == 0 ? 0 : -1;
    budget_ -= static_cast<std::size_t>(n);
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
  }
  std::size_t n = std::min(size, end_ - begin_);
  std::memcpy(ptr, buffer_ + begin_, n);
  begin_ += n;
  return static_cast<ssize_t>(n);
}

// Sends once and may send only part; the returned count says how much went. MSG_NOSIGNAL turns
// writing to a closed peer into an error instead of SIGPIPE.
ssize_t LimitedSocketStream::write(const char *ptr, size_t size) {
  if (!waitFor(POLLOUT, writeTimeout_)) return -1;
  ssize_t n;
  do {
    n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : n;
}

// On failure, ip stays empty and port is -1.
void LimitedSocketStream::get_remote_ip_and_port(std::string &ip, int &port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  ip.clear();
  port = -1;
  if (::getpeername(sock_, reinterpret_cast<sockaddr *>(&addr), &len) == 0) addressOf(addr, ip, port);
}

void LimitedSocketStream::get_local_ip_and_port(std::string &ip, int &port) const {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  ip.clear();
  port = -1;
  if (::getsockname(sock_, reinterpret_cast<sockaddr *>(&addr), &len) == 0) addressOf(addr, ip, port);
}

// Shutting down the write side lets the peer see end-of-stream after the queued answer. Resetting
// the deadline caps the whole drain at 250 ms through waitFor, alongside the 64 KiB count. The
// socket itself is not closed here.
void LimitedSocketStream::closeGently() {
  ::shutdown(sock_, SHUT_WR);
  // At most 64 KiB or a quarter second: enough for a request the client had
  // already sent, not enough to be held up.
  deadline_ = Clock::now() + std::chrono::milliseconds(250);
  char sink[4096];
  for (std::size_t total = 0; total < 65536;) {
    if (!waitFor(POLLIN, std::chrono::milliseconds(250))) break;
    ssize_t n = ::recv(sock_, sink, sizeof sink, 0);
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
}
