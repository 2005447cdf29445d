// RawHttp: byte-exact HTTP exchanges with a server on loopback, so tests can
// send what a real client library would never produce (broken escapes,
// oversized lines, idle connections).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

struct RawAnswer {
  int status = -1;   // -1: no HTTP answer (connection refused or closed)
  std::string head;  // status line and headers
  std::string body;
};

class RawConnection {
public:
  // from: the loopback address to connect from (127.0.0.x), so a test can
  // stand for several clients; empty: the system's choice.
  explicit RawConnection(int port, const std::string &from = "") {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval tv{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (!from.empty()) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      inet_pton(AF_INET, from.c_str(), &local.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection &) = delete;
  RawConnection &operator=(const RawConnection &) = delete;

  bool connected() const { return fd_ >= 0; }

  bool send(const std::string &bytes) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
  }

  // Reads one answer (head plus Content-Length bytes of body).
  RawAnswer read() {
    RawAnswer answer;
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!fill()) return answer;
    answer.head = buffer_.substr(0, end + 2);
    buffer_.erase(0, end + 4);
    if (answer.head.compare(0, 5, "HTTP/") != 0 || answer.head.size() < 12) return answer;
    answer.status = std::atoi(answer.head.c_str() + 9);
    std::size_t length = 0;
    std::size_t at = answer.head.find("Content-Length: ");
    if (at != std::string::npos) length = std::strtoul(answer.head.c_str() + at + 16, nullptr, 10);
    while (buffer_.size() < length)
      if (!fill()) break;
    answer.body = buffer_.substr(0, length);
    buffer_.erase(0, std::min(length, buffer_.size()));
    return answer;
  }

  // True when the server has closed the connection (EOF), waiting at most
  // the receive time-out.
  bool closedByPeer() {
    char c;
    return fd_ >= 0 && ::recv(fd_, &c, 1, 0) == 0;
  }

private:
  bool fill() {
    char chunk[4096];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  std::string buffer_;
};

// One request on its own connection, closed after the answer.
inline RawAnswer rawGet(int port, const std::string &target, const std::string &extraHeaders = "") {
  RawConnection c(port);
  if (!c.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: VexomHttp\r\n" + extraHeaders +
              "Connection: close\r\n\r\n"))
    return RawAnswer{};
  return c.read();
}
