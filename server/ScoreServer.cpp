// ScoreServer: binds, accepts within the connection caps, and runs the
// network thread until stop().
#include "server/ScoreServer.h"

#include "server/HttpSession.h"
#include "server/ServerContext.h"

#include <boost/asio/ip/tcp.hpp>

#include <vector>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Refused at once: too many connections in all, or from this address. The
// answer is sent if the socket takes it right away; either way it is closed.
void refuse(tcp::socket &socket) {
  static const char kBusy[] =
      "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
      "Retry-After: 1\r\nConnection: close\r\n\r\nbusy\n";
  boost::system::error_code ec;
  socket.non_blocking(true, ec);
  socket.write_some(asio::buffer(kBusy, sizeof kBusy - 1), ec);
  socket.shutdown(tcp::socket::shutdown_send, ec);
  socket.close(ec);
}

std::string addressOf(const tcp::endpoint &endpoint) {
  asio::ip::address address = endpoint.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  return address.to_string();
}

void admit(ScoreServer::Context &context, tcp::socket socket) {
  boost::system::error_code ec;
  tcp::endpoint remote = socket.remote_endpoint(ec);
  if (ec) return; // already gone
  std::string address = addressOf(remote);
  if (static_cast<std::size_t>(context.metrics.openConnections()) >= context.options.maxConnections ||
      !context.limits.addConnection(address)) {
    context.metrics.connectionRefused();
    refuse(socket);
    return;
  }
  std::make_shared<HttpSession>(context, std::move(socket), std::move(address))->start();
}

void acceptNext(ScoreServer::Context &context) {
  context.acceptor.async_accept([&context](const boost::system::error_code &ec, tcp::socket socket) {
    if (!context.acceptor.is_open() || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of descriptors or memory: wait a little instead of spinning;
      // the connections wait in the backlog meanwhile.
      context.acceptRetry.expires_after(std::chrono::milliseconds(50));
      context.acceptRetry.async_wait([&context](const boost::system::error_code &waitError) {
        if (!waitError) acceptNext(context);
      });
      return;
    }
    admit(context, std::move(socket));
    acceptNext(context);
  });
}

} // namespace

ScoreServer::ScoreServer(RequestHandler &handler, Options options)
    : handler_(handler), options_(std::move(options)) {
  context_ = std::make_unique<Context>(handler_, options_, metrics_);
  handler_.setMetrics(&metrics_);
}

ScoreServer::~ScoreServer() {
  stop();
  context_->workers.join();
  context_.reset();
  handler_.setMetrics(nullptr);
}

std::string ScoreServer::joinHostPort(const std::string &host, int port) {
  bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool ScoreServer::bind() {
  boost::system::error_code ec;
  std::vector<tcp::endpoint> candidates;
  asio::ip::address address = asio::ip::make_address(options_.host, ec);
  if (!ec) {
    candidates.emplace_back(address, static_cast<unsigned short>(options_.port));
  } else {
    // A name ("localhost"): each of its addresses in the resolver's order.
    tcp::resolver resolver(context_->io);
    auto results = resolver.resolve(options_.host, std::to_string(options_.port),
                                    tcp::resolver::numeric_service | tcp::resolver::passive, ec);
    if (!ec)
      for (const auto &entry : results) candidates.push_back(entry.endpoint());
    if (!ec && candidates.empty()) ec = asio::error::host_not_found;
  }
  tcp::acceptor &acceptor = context_->acceptor;
  for (const tcp::endpoint &endpoint : candidates) {
    ec.clear();
    if (acceptor.is_open()) acceptor.close(ec);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(kListenBacklog, ec);
    tcp::endpoint bound;
    if (!ec) bound = acceptor.local_endpoint(ec);
    if (!ec) {
      port_ = bound.port();
      address_ = joinHostPort(bound.address().to_string(), port_);
      return true;
    }
    boost::system::error_code ignored;
    acceptor.close(ignored);
  }
  port_ = -1;
  error_ = "cannot listen on " + joinHostPort(options_.host, options_.port) + ": " + ec.message();
  return false;
}

bool ScoreServer::run() {
  if (port_ < 0 && !bind()) return false;
  Context &context = *context_;
  acceptNext(context);
  running_ = true;
  context.io.run(); // until stop()
  running_ = false;

  // Close every connection; let the workers finish what they hold (a
  // commit under way still completes), then let the network thread's last
  // handlers run down so every connection is released.
  boost::system::error_code ec;
  context.acceptor.close(ec);
  context.acceptRetry.cancel();
  std::vector<HttpSession *> open(context.sessions.begin(), context.sessions.end());
  for (HttpSession *session : open) session->abort();
  context.workers.join();
  context.io.restart();
  context.io.run();
  return true;
}

void ScoreServer::stop() {
  // The io_context remembers a stop that comes before it runs.
  if (context_) context_->io.stop();
}
