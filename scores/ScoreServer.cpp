// The score server's address; see ScoreServer.h. The value ends up inside a
// URL, so only a plain host and port pass: nothing that could add a user,
// a path, a query or a second host.
#include "scores/ScoreServer.h"

#include <cstdlib>

namespace {

std::string& currentServer() {
  static std::string server;
  return server;
}

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A DNS name or IPv4 address: labels of letters, digits and hyphens
// separated by single dots, no label starting or ending with a hyphen.
bool isValidHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t labelLength = 0;
  char previous = '.';
  for (char c : host) {
    if (c == '.') {
      if (labelLength == 0 || previous == '-') return false;
      labelLength = 0;
    } else if (isAsciiAlnum(c) || c == '-') {
      if (labelLength == 0 && c == '-') return false;
      if (++labelLength > 63) return false;
    } else {
      return false;
    }
    previous = c;
  }
  return previous != '-' && previous != '.';
}

// "[" hex digits, colons and dots (an embedded IPv4 tail) "]".
bool isValidIpv6Literal(std::string_view host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  std::string_view inside = host.substr(1, host.size() - 2);
  if (inside.size() > 45 || inside.find(':') == std::string_view::npos) return false;
  for (char c : inside) {
    if (!isHex(c) && c != ':' && c != '.') return false;
  }
  return true;
}

bool isValidPort(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

bool isValidScoreServer(std::string_view server) {
  std::string_view host = server;
  std::string_view port;
  bool hasPort = false;
  if (!server.empty() && server.front() == '[') {
    std::size_t close = server.find(']');
    if (close == std::string_view::npos) return false;
    host = server.substr(0, close + 1);
    if (close + 1 < server.size()) {
      if (server[close + 1] != ':') return false;
      port = server.substr(close + 2);
      hasPort = true;
    }
    if (!isValidIpv6Literal(host)) return false;
  } else {
    std::size_t colon = server.find(':');
    if (colon != std::string_view::npos) {
      host = server.substr(0, colon);
      port = server.substr(colon + 1);
      hasPort = true;
    }
    if (!isValidHostName(host)) return false;
  }
  return !hasPort || isValidPort(port);
}

bool setScoreServer(std::string_view server) {
  if (!isValidScoreServer(server)) return false;
  currentServer() = std::string(server);
  return true;
}

const std::string& scoreServer() { return currentServer(); }

void clearScoreServer() { currentServer().clear(); }

bool scoreServerFromEnvironment() {
  const char* value = std::getenv(kScoreServerVariable);
  return value != nullptr && setScoreServer(value);
}

std::string scoreServerBaseUrl() {
  if (currentServer().empty()) return {};
  return "http://" + currentServer() + "/Kelo/updateScore_ppc.php";
}
