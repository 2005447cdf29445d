// ScoreServer::Context: what every connection of the score server shares:
// the network thread's io_context, the workers for database work, the
// handler, the counters, the per-address limits and the list of open
// connections (so a stop can close them). Only the network thread touches
// the list.
#pragma once

// Boost 1.74's Asio uses std::exchange without including <utility> in C++20.
#include <utility>

#include "server/AddressLimits.h"
#include "server/PlayFiles.h"
#include "server/ScoreServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <unordered_set>

class HttpSession;

struct ScoreServer::Context {
  Context(RequestHandler &h, const Options &o, ServerMetrics &m)
      : handler(h), options(o), metrics(m),
        limits(o.maxConnectionsPerAddress, o.submissionsPerMinute), workers(o.threads == 0 ? 1 : o.threads),
        play(o.playDir), acceptor(io), acceptRetry(io) {}

  RequestHandler &handler;
  const Options &options;
  ServerMetrics &metrics;
  AddressLimits limits;
  boost::asio::thread_pool workers;
  std::unordered_set<HttpSession *> sessions;
  PlayFiles play; // the browser game at /play/, when a folder was given
  // Declared after what the connections use, so connections still waiting
  // in it when it goes are destroyed while those are there.
  boost::asio::io_context io{1};
  boost::asio::ip::tcp::acceptor acceptor;
  boost::asio::steady_timer acceptRetry; // pause after running out of descriptors
};
