// HttpSession: the life of one connection, driven by the network thread.
#include "server/HttpSession.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>
#include <string_view>

namespace asio = boost::asio;
namespace http = boost::beast::http;
using asio::ip::tcp;

struct HttpSession::BodyReader {
  http::request_parser<http::string_body> parser;
  bool continueSent = false;
};

namespace {

// After an answer that ends the connection: what the client may still send
// is read off for a moment, so closing does not reset the connection before
// the client has read the answer.
constexpr std::chrono::milliseconds kDrainTime{250};
constexpr std::size_t kDrainBytes = 64 * 1024;

const char *reasonPhrase(int status) {
  switch (status) {
  case 100: return "Continue";
  case 200: return "OK";
  case 201: return "Created";
  case 301: return "Moved Permanently";
  case 400: return "Bad Request";
  case 404: return "Not Found";
  case 405: return "Method Not Allowed";
  case 413: return "Payload Too Large";
  case 414: return "URI Too Long";
  case 422: return "Unprocessable Content";
  case 429: return "Too Many Requests";
  case 500: return "Internal Server Error";
  case 501: return "Not Implemented";
  case 503: return "Service Unavailable";
  default: return "Error";
  }
}

// The methods HTTP defines. The server serves GET and HEAD; another of
// these is answered 405 with the methods the target takes (404 where there
// is no such target), a method HTTP does not define 501.
bool isHttpMethod(const std::string &method) {
  for (const char *known : {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH"})
    if (method == known) return true;
  return false;
}

// Whether a list of methods as an Allow header has it ("GET, HEAD") names
// the method.
bool takes(std::string_view allow, std::string_view method) {
  while (!allow.empty()) {
    std::size_t comma = allow.find(", ");
    if (allow.substr(0, comma) == method) return true;
    if (comma == std::string_view::npos) break;
    allow.remove_prefix(comma + 2);
  }
  return false;
}

} // namespace

HttpSession::HttpSession(ScoreServer::Context &context, tcp::socket socket, std::string address)
    : context_(context), socket_(std::move(socket)), timer_(context.io), address_(std::move(address)) {
  context_.sessions.insert(this);
  context_.metrics.connectionOpened();
}

HttpSession::~HttpSession() {
  context_.sessions.erase(this);
  context_.limits.removeConnection(address_);
  context_.metrics.connectionClosed();
}

void HttpSession::start() {
  boost::system::error_code ec;
  socket_.non_blocking(true, ec);
  socket_.set_option(tcp::no_delay(true), ec);
  if (ec) {
    finish();
    return;
  }
  phase_ = Phase::Idle;
  armTimer(Clock::now() + context_.options.keepAlive);
  waitForBytes();
}

void HttpSession::abort() { finish(); }

void HttpSession::finish() {
  if (phase_ == Phase::Closed) return;
  phase_ = Phase::Closed;
  boost::system::error_code ec;
  socket_.shutdown(tcp::socket::shutdown_both, ec);
  socket_.close(ec);
  timer_.cancel();
}

// Waits for the socket to become readable. No buffer is held while waiting,
// so an idle connection costs only this object.
void HttpSession::waitForBytes() {
  if (waiting_ || phase_ == Phase::Closed) return;
  waiting_ = true;
  socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const boost::system::error_code &ec) {
    self->waiting_ = false;
    if (ec || self->phase_ == Phase::Closed) return;
    self->readAvailable();
  });
}

void HttpSession::readAvailable() {
  char chunk[4096];
  bool peerClosed = false;
  for (;;) {
    boost::system::error_code ec;
    std::size_t n = socket_.read_some(asio::buffer(chunk), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) break;
    if (ec || n == 0) {
      peerClosed = true;
      break;
    }
    if (phase_ == Phase::Draining) {
      drained_ += n;
      if (drained_ >= kDrainBytes) break;
      continue;
    }
    auto now = Clock::now();
    if (phase_ == Phase::Idle) {
      phase_ = Phase::Reading;
      requestStart_ = now;
    }
    lastBytes_ = now;
    in_.append(chunk, n);
    // More than any request may take: the head reader refuses it.
    if (in_.size() >= ScoreServer::kMaxRequestBytes) break;
  }
  if (phase_ == Phase::Draining) {
    if (peerClosed || drained_ >= kDrainBytes)
      finish();
    else
      waitForBytes();
    return;
  }
  // A client that has stopped sending gets the answers to what it sent
  // completely; what it sent only in part is dropped.
  if (peerClosed) peerClosed_ = true;
  process();
}

void HttpSession::process() {
  if (phase_ != Phase::Idle && phase_ != Phase::Reading) return;
  if (body_) {
    readBody();
    return;
  }
  auto now = Clock::now();
  if (in_.empty()) {
    if (peerClosed_) {
      finish();
      return;
    }
    phase_ = Phase::Idle;
    armTimer(now + context_.options.keepAlive);
    waitForBytes();
    return;
  }
  if (phase_ == Phase::Idle) {
    // Bytes of the next request were already here (pipelined).
    phase_ = Phase::Reading;
    requestStart_ = now;
    lastBytes_ = now;
  }
  switch (head_.parse(in_)) {
  case HttpRequestHead::State::NeedMore:
    if (peerClosed_) {
      finish();
      return;
    }
    {
      // The timer is only ever brought forward here; when it fires early
      // for a request that is still arriving, onTimer sets it again. So a
      // client trickling bytes costs no timer work per byte.
      Clock::time_point due = readingDue();
      if (due < timerAt_) armTimer(due);
    }
    waitForBytes();
    return;
  case HttpRequestHead::State::Failed: {
    headDone_ = now;
    int status = head_.status();
    answer(Reply{status, std::string(status == 414 ? "" : "bad request: ") + head_.reason() + "\n"}, true, false);
    return;
  }
  case HttpRequestHead::State::Complete:
    headDone_ = now;
    if (head_.method() == "POST" && RequestHandler::route(head_.target()) == RequestHandler::Route::Rounds) {
      startBody();
      return;
    }
    dispatch();
    return;
  }
}

void HttpSession::dispatch() {
  const std::string method = head_.method();
  std::string target = head_.target();
  bool headOnly = method == "HEAD";
  bool hasBody = head_.hasBody();
  in_.erase(0, head_.headLength());
  ++served_;
  bool close = !head_.keepAlive() || served_ >= context_.options.keepAliveMaxCount || peerClosed_;

  // A body is never read here (a replay posted to /api/rounds went to
  // startBody): after any answer to a request with one, the connection
  // ends, so its bytes can never be taken as a next request.
  if (!isHttpMethod(method)) {
    answer(Reply{501, "method not implemented\n"}, true, false);
    return;
  }
  // The browser game's files, where they are served, are fetched as the
  // pages are.
  const std::string allow = context_.play.enabled() && PlayFiles::isPlayPath(target)
                                ? std::string("GET, HEAD")
                                : RequestHandler::allowedMethods(target);
  if (method != "GET" && !headOnly) {
    if (allow.empty()) {
      answer(Reply{404, "not found\n"}, close || hasBody, false);
    } else {
      Reply refused{405, "method not allowed: " + allow + "\n"};
      refused.allow = allow;
      answer(refused, close || hasBody, false);
    }
    return;
  }
  // No request of the game has a body.
  if (hasBody) {
    answer(Reply{413, "no body expected\n"}, true, false);
    return;
  }
  // HEAD may look at the table but never store anything; where replays are
  // posted there is nothing to get.
  if (!allow.empty() && !takes(allow, method)) {
    Reply refused{405, allow == "GET" ? "submit with GET\n" : "method not allowed: " + allow + "\n"};
    refused.allow = allow;
    answer(refused, close, headOnly);
    return;
  }
  // The browser game: files kept in memory, answered at once.
  if (PlayFiles::isPlayPath(target)) {
    answer(context_.play.serve(target, head_.ifNoneMatch(), head_.acceptsGzip()), close, headOnly);
    return;
  }
  RequestHandler &handler = context_.handler;
  if (handler.answersAtOnce(target)) {
    answer(handler.handle(target), close, headOnly);
    return;
  }
  // The database may take a while (a commit waits for the disk): the
  // workers wait for it, the network thread goes on with other connections.
  phase_ = Phase::Working;
  timer_.cancel();
  asio::post(context_.workers, [self = shared_from_this(), target = std::move(target), close, headOnly]() mutable {
    ScoreServer::Context &context = self->context_;
    const std::string &address = self->address_;
    RequestHandler::SubmitGate gate = [&context, &address](int &retryAfter) {
      bool allowed = context.limits.allowSubmission(address, Clock::now(), retryAfter);
      if (!allowed) context.metrics.rateLimited();
      return allowed;
    };
    Reply reply = context.handler.handle(target, gate);
    // The last reference goes back to the network thread with the answer, so
    // the connection is never destroyed on a worker.
    asio::post(context.io, [self = std::move(self), reply = std::move(reply), close, headOnly] {
      if (self->phase_ != Phase::Working) return;
      self->answer(reply, close, headOnly);
    });
  });
}

void HttpSession::startBody() {
  body_ = std::make_unique<BodyReader>();
  body_->parser.header_limit(static_cast<std::uint32_t>(ScoreServer::kMaxRequestBytes));
  body_->parser.body_limit(RequestHandler::kMaxReplayBytes);
  // The body as far as it has come, not only what completes a piece.
  body_->parser.eager(true);
  readBody();
}

// Hands the parser what has arrived (the head first: the parser reads it
// again for itself) and keeps what it did not take for the next time.
void HttpSession::readBody() {
  http::request_parser<http::string_body> &parser = body_->parser;
  while (!in_.empty() && !parser.is_done()) {
    boost::beast::error_code ec;
    std::size_t used = parser.put(asio::buffer(in_), ec);
    in_.erase(0, used);
    if (ec == http::error::need_more) break;
    if (ec) {
      // Longer than a replay may be (a Content-Length says so before the
      // body comes), or not HTTP: answered, and the connection ended, since
      // the rest of the body could be taken for a next request.
      bool tooLong = ec == http::error::body_limit;
      body_.reset();
      answer(Reply{tooLong ? 413 : 400, tooLong ? "a replay has at most 65536 bytes\n" : "bad request: body\n"}, true,
             false);
      return;
    }
    if (used == 0) break;
  }
  if (parser.is_done()) {
    dispatchRound();
    return;
  }
  // A client that waits for leave to send its body gets it once the head is
  // read. The line is short enough for the socket to take at once.
  if (parser.is_header_done() && !body_->continueSent &&
      boost::beast::iequals(parser.get()[http::field::expect], "100-continue")) {
    body_->continueSent = true;
    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    boost::system::error_code ec;
    socket_.write_some(asio::buffer(kContinue, sizeof kContinue - 1), ec);
  }
  if (peerClosed_) {
    finish();
    return;
  }
  Clock::time_point due = readingDue();
  if (due < timerAt_) armTimer(due);
  waitForBytes();
}

void HttpSession::dispatchRound() {
  std::string body = std::move(body_->parser.get().body());
  body_.reset();
  ++served_;
  bool close = !head_.keepAlive() || served_ >= context_.options.keepAliveMaxCount || peerClosed_;
  // Playing the round again takes a little while: the workers do it, as they
  // do the database's work.
  phase_ = Phase::Working;
  timer_.cancel();
  asio::post(context_.workers, [self = shared_from_this(), body = std::move(body), close]() mutable {
    ScoreServer::Context &context = self->context_;
    const std::string &address = self->address_;
    RequestHandler::SubmitGate gate = [&context, &address](int &retryAfter) {
      bool allowed = context.limits.allowSubmission(address, Clock::now(), retryAfter);
      if (!allowed) context.metrics.rateLimited();
      return allowed;
    };
    Reply reply = context.handler.submitRound(body, gate);
    asio::post(context.io, [self = std::move(self), reply = std::move(reply), close] {
      if (self->phase_ != Phase::Working) return;
      self->answer(reply, close, false);
    });
  });
}

void HttpSession::answer(const Reply &reply, bool close, bool headOnly) {
  status_ = reply.status;
  closeAfter_ = close;
  out_ = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
  // A 304 only confirms the copy the browser holds: it has no body.
  if (reply.status != 304)
    out_ += "Content-Type: " + reply.contentType + "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n";
  out_ += "Cache-Control: " + reply.cacheControl + "\r\n" + reply.headers;
  if (reply.retryAfter > 0) out_ += "Retry-After: " + std::to_string(reply.retryAfter) + "\r\n";
  if (!reply.allow.empty()) out_ += "Allow: " + reply.allow + "\r\n";
  if (!reply.location.empty()) out_ += "Location: " + reply.location + "\r\n";
  if (close) {
    out_ += "Connection: close\r\n\r\n";
  } else {
    auto seconds = std::max<long long>(1, context_.options.keepAlive.count() / 1000);
    out_ += "Connection: keep-alive\r\nKeep-Alive: timeout=" + std::to_string(seconds) +
            ", max=" + std::to_string(context_.options.keepAliveMaxCount) + "\r\n\r\n";
  }
  if (!headOnly) out_ += reply.body;
  phase_ = Phase::Writing;
  armTimer(Clock::now() + context_.options.readTimeout);
  asio::async_write(socket_, asio::buffer(out_),
                    [self = shared_from_this()](const boost::system::error_code &ec, std::size_t) {
                      self->onWritten(ec);
                    });
}

void HttpSession::onWritten(const boost::system::error_code &ec) {
  if (phase_ != Phase::Writing) return;
  auto now = Clock::now();
  context_.metrics.countRequest(status_, std::chrono::duration<double>(now - headDone_).count());
  if (ec) {
    finish();
    return;
  }
  // An idle connection keeps no buffers.
  std::string().swap(out_);
  if (closeAfter_) {
    drain();
    return;
  }
  head_.reset();
  phase_ = Phase::Idle;
  if (in_.empty()) std::string().swap(in_);
  process();
}

void HttpSession::drain() {
  phase_ = Phase::Draining;
  boost::system::error_code ec;
  socket_.shutdown(tcp::socket::shutdown_send, ec);
  drained_ = 0;
  std::string().swap(in_);
  armTimer(Clock::now() + kDrainTime);
  waitForBytes();
}

HttpSession::Clock::time_point HttpSession::readingDue() const {
  return std::min(requestStart_ + context_.options.requestDeadline, lastBytes_ + context_.options.readTimeout);
}

void HttpSession::armTimer(Clock::time_point when) {
  timerAt_ = when;
  timer_.expires_at(when);
  timer_.async_wait([self = shared_from_this()](const boost::system::error_code &ec) {
    if (!ec) self->onTimer();
  });
}

void HttpSession::onTimer() {
  // A wait that ended just as the timer was set again is not a time-out.
  if (timer_.expiry() > Clock::now()) return;
  if (phase_ == Phase::Reading && Clock::now() < readingDue()) {
    armTimer(readingDue()); // bytes came since it was set
    return;
  }
  switch (phase_) {
  case Phase::Idle:     // no request came in time
  case Phase::Reading:  // the request is too slow: dropped unanswered
  case Phase::Writing:  // the client does not read its answer
  case Phase::Draining:
    finish();
    return;
  case Phase::Working:
  case Phase::Closed:
    return;
  }
}
