// ScoreServer: routes every GET to RequestHandler and refuses the rest.
#include "server/ScoreServer.h"

#include "server/BoundedTaskQueue.h"
#include "server/LimitedSocketStream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Set by a handler whose answer must end the connection; read by the
// connection loop on the same thread once the answer is written.
thread_local bool tCloseAfterAnswer = false;

void answerAndClose(httplib::Response &res, int status, const std::string &text) {
  res.status = status;
  res.set_header("Connection", "close");
  res.set_content(text, "text/plain");
  tCloseAfterAnswer = true;
}

// A refused connection is answered at once or not at all: it runs on the
// accepting thread.
constexpr std::chrono::milliseconds kShedDeadline{1000};

} // namespace

bool ScoreServer::HttpServer::widenBacklog(int backlog) {
  // Listening again on a listening socket only changes its backlog.
  return ::listen(svr_sock_, backlog) == 0;
}

// Replaces the library's loop over the requests of one connection, which
// reads without a byte limit: the same keep-alive rules, our stream.
bool ScoreServer::HttpServer::process_and_close_socket(socket_t sock) {
  int one = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  bool shedding = BoundedTaskQueue::shedding();
  LimitedSocketStream stream(sock, options_.readTimeout, options_.readTimeout);
  auto stopping = [this] { return svr_sock_ == INVALID_SOCKET; };
  bool ok = false;
  bool closeGently = false;
  std::size_t left = shedding ? 1 : std::max<std::size_t>(options_.keepAliveMaxCount, 1);
  while (left > 0 && stream.waitForRequest(shedding ? kShedDeadline : options_.keepAlive, stopping)) {
    stream.beginRequest(kMaxRequestBytes, shedding ? kShedDeadline : options_.requestDeadline);
    tCloseAfterAnswer = false;
    bool connectionClosed = false;
    ok = process_request(stream, left == 1, connectionClosed, nullptr);
    closeGently = tCloseAfterAnswer;
    if (!ok || connectionClosed || tCloseAfterAnswer || stream.overLimit()) break;
    --left;
  }
  if (closeGently) stream.closeGently();
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

ScoreServer::ScoreServer(RequestHandler &handler, Options options)
    : handler_(handler), options_(std::move(options)) {
  configure();
}

ScoreServer::~ScoreServer() { stop(); }

void ScoreServer::configure() {
  http_.new_task_queue = [this]() -> httplib::TaskQueue * {
    return new BoundedTaskQueue(options_.threads, options_.queueCapacity, &shedCount_);
  };
  // Time-outs and keep-alive are applied by our connection loop; the
  // library only announces them in its Keep-Alive header.
  http_.set_payload_max_length(kMaxBodyLength);
  http_.set_keep_alive_timeout(std::max<long long>(1, options_.keepAlive.count() / 1000));
  http_.set_keep_alive_max_count(std::max<std::size_t>(options_.keepAliveMaxCount, 1));

  http_.set_pre_routing_handler([](const httplib::Request &, httplib::Response &res) {
    if (!BoundedTaskQueue::shedding()) return httplib::Server::HandlerResponse::Unhandled;
    res.set_header("Retry-After", "1");
    answerAndClose(res, 503, "busy\n");
    return httplib::Server::HandlerResponse::Handled;
  });

  http_.Get(".*", [this](const httplib::Request &req, httplib::Response &res) {
    // HEAD is served by GET handlers; it may look at the table but never
    // store anything.
    if (req.method == "HEAD" && req.target.find('?') != std::string::npos) {
      res.status = 405;
      res.set_header("Allow", "GET");
      res.set_content("submit with GET\n", "text/plain");
      return;
    }
    // No request of the game has a body. One on GET is refused, and the
    // connection ended, so its bytes can never be taken as a next request.
    if (req.has_header("Transfer-Encoding") ||
        (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0")) {
      answerAndClose(res, 413, "no body expected\n");
      return;
    }
    Reply reply = handler_.handle(req.target);
    res.status = reply.status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(reply.body, "text/plain");
  });

  http_.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
    res.status = 500;
    res.set_content("internal error\n", "text/plain");
  });
}

bool ScoreServer::bind() {
  if (options_.port == 0) {
    port_ = http_.bind_to_any_port(options_.host);
    if (port_ <= 0) port_ = -1;
  } else if (http_.bind_to_port(options_.host, options_.port)) {
    port_ = options_.port;
  }
  if (port_ < 0) {
    error_ = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
    return false;
  }
  http_.widenBacklog(kListenBacklog);
  return true;
}

bool ScoreServer::run() {
  runStarted_ = true;
  bool ok = !stopRequested_ && (port_ >= 0 || bind()) && http_.listen_after_bind();
  runFinished_ = true;
  return ok || stopRequested_;
}

void ScoreServer::stop() {
  // The library ignores a stop that comes before it is listening, so a stop
  // racing with the start waits for one or the other: run() either sees the
  // request before it listens or is listening when we stop it.
  stopRequested_ = true;
  while (runStarted_ && !runFinished_ && !http_.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (http_.is_running()) http_.stop();
}
