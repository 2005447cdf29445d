// ScoreServer: routes every GET to RequestHandler and refuses the rest.
#include "server/ScoreServer.h"

#include "server/BoundedTaskQueue.h"

#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Answers and then ends the connection. The library keeps a connection open
// whatever "Connection" header the answer carries, and ends it only when
// writing an answer fails; so the body goes out through a provider that
// writes all of it and then reports failure. The client has the complete
// answer; the server closes the socket instead of reading on.
void answerAndClose(httplib::Response &res, int status, const std::string &text) {
  res.status = status;
  res.set_header("Connection", "close");
  auto body = std::make_shared<std::string>(text);
  res.set_content_provider(body->size(), "text/plain",
                           [body](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
                             sink.write(body->data() + offset, length);
                             return false;
                           });
}

} // namespace

bool ScoreServer::HttpServer::widenBacklog(int backlog) {
  // Listening again on a listening socket only changes its backlog.
  return ::listen(svr_sock_, backlog) == 0;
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
  http_.set_payload_max_length(kMaxBodyLength);
  http_.set_read_timeout(options_.readTimeoutSeconds, 0);
  http_.set_write_timeout(options_.readTimeoutSeconds, 0);
  http_.set_keep_alive_timeout(options_.keepAliveSeconds);
  http_.set_keep_alive_max_count(options_.keepAliveMaxCount);
  http_.set_tcp_nodelay(true);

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
    // No request of the game has a body, and the library does not read one
    // on GET: the bytes would be taken as the next request. Refuse it.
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
