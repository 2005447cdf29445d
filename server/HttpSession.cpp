// HttpSession: the life of one connection, driven by the network thread.
#include "server/HttpSession.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// After an answer that ends the connection: what the client may still send
// is read off for a moment, so closing does not reset the connection before
// the client has read the answer.
constexpr std::chrono::milliseconds kDrainTime{250};
constexpr std::size_t kDrainBytes = 64 * 1024;

const char *reasonPhrase(int status) {
  switch (status) {
  case 200: return "OK";
  case 400: return "Bad Request";
  case 404: return "Not Found";
  case 405: return "Method Not Allowed";
  case 413: return "Payload Too Large";
  case 414: return "URI Too Long";
  case 429: return "Too Many Requests";
  case 500: return "Internal Server Error";
  case 503: return "Service Unavailable";
  default: return "Error";
  }
}

// Methods the server knows but serves nothing with: 404, like any path it
// does not have. Anything else is not a method it takes at all.
bool isOtherKnownMethod(const std::string &method) {
  return method == "POST" || method == "PUT" || method == "DELETE" || method == "OPTIONS" || method == "PATCH";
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

  // No request of the game has a body. One is refused, and the connection
  // ended, so its bytes can never be taken as a next request.
  if (hasBody) {
    answer(Reply{413, "no body expected\n"}, true, false);
    return;
  }
  if (method != "GET" && !headOnly) {
    if (isOtherKnownMethod(method))
      answer(Reply{404, "not found\n"}, close, false);
    else
      answer(Reply{400, "bad request: method\n"}, true, false);
    return;
  }
  // HEAD may look at the table but never store anything.
  if (headOnly && target.find('?') != std::string::npos) {
    answer(Reply{405, "submit with GET\n"}, close, true);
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

void HttpSession::answer(const Reply &reply, bool close, bool headOnly) {
  status_ = reply.status;
  closeAfter_ = close;
  out_ = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
  // A 304 only confirms the copy the browser holds: it has no body.
  if (reply.status != 304)
    out_ += "Content-Type: " + reply.contentType + "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n";
  out_ += "Cache-Control: " + reply.cacheControl + "\r\n" + reply.headers;
  if (reply.retryAfter > 0) out_ += "Retry-After: " + std::to_string(reply.retryAfter) + "\r\n";
  if (reply.status == 405) out_ += "Allow: GET, HEAD\r\n";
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
