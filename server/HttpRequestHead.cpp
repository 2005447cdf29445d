// HttpRequestHead: an incremental, strict reader of request heads.
// Lines end with CRLF (a bare LF is taken too); the head ends with an empty
// line. Nothing is trusted: every byte of the request line is checked, header
// names are tokens, and the few headers that change what the server does
// (Connection, Content-Length, Transfer-Encoding) are read exactly.
#include "server/HttpRequestHead.h"

#include <algorithm>

namespace {

bool isTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x | 0x20);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y | 0x20);
    if (x != y) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One line without its end: CRLF or LF.
std::string_view stripLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

} // namespace

void HttpRequestHead::reset() {
  scanned_ = 0;
  headLength_ = 0;
  status_ = 0;
  reason_.clear();
  method_.clear();
  target_.clear();
  minor_ = 1;
  keepAlive_ = true;
  hasBody_ = false;
  ifNoneMatch_.clear();
  acceptsGzip_ = false;
}

HttpRequestHead::State HttpRequestHead::fail(int status, std::string reason) {
  status_ = status;
  reason_ = std::move(reason);
  return State::Failed;
}

HttpRequestHead::State HttpRequestHead::parse(std::string_view bytes) {
  // Search on from a little before where the last search stopped, so an end
  // split across two reads is still found, without rescanning everything.
  std::size_t from = scanned_ > 2 ? scanned_ - 2 : 0;
  std::size_t end = std::string_view::npos;
  for (std::size_t i = bytes.find('\n', from); i != std::string_view::npos; i = bytes.find('\n', i + 1)) {
    // An empty line: "\n\n" or "\n\r\n". Blank lines before the request
    // line are not allowed here (the game never sends them).
    if (i == 0 || (i == 1 && bytes[0] == '\r')) return fail(400, "empty request line");
    if (bytes[i - 1] == '\n' || (bytes[i - 1] == '\r' && i >= 2 && bytes[i - 2] == '\n')) {
      end = i + 1;
      break;
    }
  }
  if (end == std::string_view::npos) {
    scanned_ = bytes.size();
    std::size_t firstLineEnd = bytes.find('\n');
    if (firstLineEnd == std::string_view::npos && bytes.size() > kMaxLine) return fail(414, "request line too long");
    if (bytes.size() >= maxHeadBytes_) return fail(400, "request head too large");
    return State::NeedMore;
  }
  if (end > maxHeadBytes_) return fail(400, "request head too large");
  headLength_ = end;
  return readHead(bytes.substr(0, end));
}

HttpRequestHead::State HttpRequestHead::readHead(std::string_view head) {
  std::size_t lineEnd = head.find('\n');
  std::string_view requestLine = stripLineEnd(head.substr(0, lineEnd + 1));
  if (requestLine.size() > kMaxLine) return fail(414, "request line too long");
  if (!readRequestLine(requestLine)) return State::Failed;

  bool sawClose = false;
  bool sawKeepAlive = false;
  std::string length;
  std::size_t at = lineEnd + 1;
  for (;;) {
    std::size_t next = head.find('\n', at);
    std::string_view line = stripLineEnd(head.substr(at, next + 1 - at));
    at = next + 1;
    if (line.empty()) break; // the blank line that ends the head
    if (line.size() > kMaxLine) return fail(400, "header line too long");
    if (!readHeader(line, sawClose, sawKeepAlive, length)) return State::Failed;
  }
  if (!length.empty() && length != "0") hasBody_ = true;
  keepAlive_ = minor_ == 1 ? !sawClose : (sawKeepAlive && !sawClose);
  return State::Complete;
}

bool HttpRequestHead::readRequestLine(std::string_view line) {
  std::size_t sp1 = line.find(' ');
  std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) {
    fail(400, "malformed request line");
    return false;
  }
  std::string_view method = line.substr(0, sp1);
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string_view version = line.substr(sp2 + 1);
  if (method.empty() || method.size() > 16 ||
      !std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    fail(400, "bad method");
    return false;
  }
  // Visible ASCII only: no controls, no spaces, nothing above 0x7e.
  if (target.empty() || !std::all_of(target.begin(), target.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7f;
      })) {
    fail(400, "bad target");
    return false;
  }
  if (version == "HTTP/1.1") {
    minor_ = 1;
  } else if (version == "HTTP/1.0") {
    minor_ = 0;
  } else {
    fail(400, "unsupported version");
    return false;
  }
  method_ = std::string(method);
  target_ = std::string(target);
  return true;
}

bool HttpRequestHead::readHeader(std::string_view line, bool &sawClose, bool &sawKeepAlive, std::string &length) {
  std::size_t colon = line.find(':');
  std::string_view name = line.substr(0, colon);
  // No name, a space before the colon, or a folded continuation line.
  if (colon == std::string_view::npos || name.empty() ||
      !std::all_of(name.begin(), name.end(), [](char c) { return isTokenChar(static_cast<unsigned char>(c)); })) {
    fail(400, "malformed header");
    return false;
  }
  std::string_view value = trim(line.substr(colon + 1));
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7f) {
      fail(400, "control byte in header");
      return false;
    }
  }
  if (equalsNoCase(name, "Connection")) {
    // A comma-separated list of options.
    std::size_t start = 0;
    while (start <= value.size()) {
      std::size_t comma = value.find(',', start);
      if (comma == std::string_view::npos) comma = value.size();
      std::string_view option = trim(value.substr(start, comma - start));
      if (equalsNoCase(option, "close")) sawClose = true;
      if (equalsNoCase(option, "keep-alive")) sawKeepAlive = true;
      start = comma + 1;
    }
  } else if (equalsNoCase(name, "Content-Length")) {
    if (value.empty() || value.size() > 18 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      fail(400, "bad Content-Length");
      return false;
    }
    std::string_view digits = value.substr(std::min(value.find_first_not_of('0'), value.size() - 1));
    if (!length.empty() && length != digits) {
      fail(400, "conflicting Content-Length");
      return false;
    }
    length = std::string(digits);
  } else if (equalsNoCase(name, "Transfer-Encoding")) {
    hasBody_ = true;
  } else if (equalsNoCase(name, "If-None-Match")) {
    ifNoneMatch_ = std::string(value);
  } else if (equalsNoCase(name, "Accept-Encoding")) {
    // A list of codings, each perhaps with a weight; "gzip;q=0" refuses it.
    std::size_t start = 0;
    while (start <= value.size()) {
      std::size_t comma = value.find(',', start);
      if (comma == std::string_view::npos) comma = value.size();
      std::string_view coding = trim(value.substr(start, comma - start));
      std::string_view weight;
      if (std::size_t semi = coding.find(';'); semi != std::string_view::npos) {
        weight = trim(coding.substr(semi + 1));
        coding = trim(coding.substr(0, semi));
      }
      bool refused = weight == "q=0" || weight == "q=0.0" || weight == "q=0.00" || weight == "q=0.000";
      if (equalsNoCase(coding, "gzip")) acceptsGzip_ = !refused;
      start = comma + 1;
    }
  }
  return true;
}
