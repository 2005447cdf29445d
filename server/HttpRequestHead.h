// HttpRequestHead: the head of one HTTP/1.x request (request line and
// header lines), read from the bytes a connection has received so far. The
// score server takes only GET and HEAD without a body, so this reader keeps
// what the server acts on (method, target, version, whether the connection
// stays open, whether a body is announced) and refuses everything malformed.
// It touches no socket: the server feeds it, and so do the tests and the
// fuzzer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class HttpRequestHead {
public:
  enum class State {
    NeedMore, // the head has not ended yet
    Complete, // a whole head was read: see the fields below
    Failed    // malformed or too long: answer status() and close
  };

  // The longest request line, and the longest header line.
  static constexpr std::size_t kMaxLine = 8192;

  explicit HttpRequestHead(std::size_t maxHeadBytes) : maxHeadBytes_(maxHeadBytes) {}

  // Reads `bytes`, everything this request has received so far, from its
  // first byte on. Call again with the longer buffer as more arrives; the
  // search for the end of the head resumes where it stopped.
  State parse(std::string_view bytes);
  // Forgets the request, ready for the next one on the same connection.
  void reset();

  // Complete: how many bytes of the buffer the head took.
  std::size_t headLength() const { return headLength_; }
  // Failed: the status to answer (400, 414).
  int status() const { return status_; }
  const std::string &reason() const { return reason_; }

  const std::string &method() const { return method_; }
  const std::string &target() const { return target_; }
  int minorVersion() const { return minor_; }
  bool keepAlive() const { return keepAlive_; }
  // A Content-Length other than 0, or any Transfer-Encoding.
  bool hasBody() const { return hasBody_; }
  // The If-None-Match header as sent (empty when none).
  const std::string &ifNoneMatch() const { return ifNoneMatch_; }
  // True when Accept-Encoding names gzip.
  bool acceptsGzip() const { return acceptsGzip_; }

private:
  State fail(int status, std::string reason);
  State readHead(std::string_view head);
  bool readRequestLine(std::string_view line);
  bool readHeader(std::string_view line, bool &sawClose, bool &sawKeepAlive, std::string &length);

  std::size_t maxHeadBytes_; // request line, headers and the blank line together
  std::size_t scanned_ = 0;  // bytes already searched for the end of the head
  std::size_t headLength_ = 0;
  int status_ = 0;
  std::string reason_;
  std::string method_;
  std::string target_;
  std::string ifNoneMatch_;
  bool acceptsGzip_ = false;
  int minor_ = 1;
  bool keepAlive_ = true;
  bool hasBody_ = false;
};
