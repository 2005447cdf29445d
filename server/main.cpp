// kelo-score-server: the score server of the online exchange.
//   kelo-score-server [--listen ADDR:PORT] [--db FILE] [--threads N] [--queue N]
// Prints "listening on ADDR:PORT" once it accepts connections; SIGINT or
// SIGTERM end it cleanly (every score it acknowledged is already on disk).
#include "server/RequestHandler.h"
#include "server/ScoreServer.h"
#include "server/ScoreStore.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include <pthread.h>

namespace {

const char *const kUsage =
    "usage: kelo-score-server [--listen ADDR:PORT] [--db FILE] [--threads N] [--queue N]\n"
    "  --listen ADDR:PORT  address to serve (default 127.0.0.1:8080; port 0 picks a free one)\n"
    "  --db FILE           SQLite database, created with the default table if missing\n"
    "                      (default kelo-scores.db in the current folder)\n"
    "  --threads N         connections served at once (default 32)\n"
    "  --queue N           accepted connections that may wait; more are answered 503 (default 128)\n";

bool parseCount(std::string_view text, std::size_t low, std::size_t high, std::size_t &out) {
  if (text.empty() || text.size() > 6) return false;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  if (value < low || value > high) return false;
  out = value;
  return true;
}

// "ADDR:PORT", "[V6ADDR]:PORT" or ":PORT". An empty address means
// 127.0.0.1: serving the network is always asked for by name (0.0.0.0).
bool parseListen(std::string_view text, std::string &host, int &port) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view addr = text.substr(0, colon);
  std::size_t value = 0;
  if (!parseCount(text.substr(colon + 1), 0, 65535, value)) return false;
  if (addr.size() >= 2 && addr.front() == '[' && addr.back() == ']') addr = addr.substr(1, addr.size() - 2);
  host = addr.empty() ? "127.0.0.1" : std::string(addr);
  port = static_cast<int>(value);
  return true;
}

} // namespace

int main(int argc, char **argv) {
  ScoreServer::Options options;
  std::string dbPath = "kelo-scores.db";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool hasValue = i + 1 < argc;
    std::size_t count = 0;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--listen" && hasValue) {
      if (!parseListen(argv[++i], options.host, options.port)) {
        std::fprintf(stderr, "kelo-score-server: bad --listen value\n%s", kUsage);
        return 2;
      }
    } else if (arg == "--db" && hasValue) {
      dbPath = argv[++i];
    } else if (arg == "--threads" && hasValue && parseCount(argv[i + 1], 1, 256, count)) {
      options.threads = count;
      ++i;
    } else if (arg == "--queue" && hasValue && parseCount(argv[i + 1], 1, 100000, count)) {
      options.queueCapacity = count;
      ++i;
    } else {
      std::fprintf(stderr, "kelo-score-server: bad argument '%s'\n%s", argv[i], kUsage);
      return 2;
    }
  }

  // Signals are taken by one thread with sigwait, so no handler runs in the
  // middle of a request; every other thread inherits the blocked mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  ScoreStore store;
  if (!store.open(dbPath)) {
    std::fprintf(stderr, "kelo-score-server: cannot open %s: %s\n", dbPath.c_str(), store.error().c_str());
    return 1;
  }
  RequestHandler handler(store);
  ScoreServer server(handler, options);
  if (!server.bind()) {
    std::fprintf(stderr, "kelo-score-server: %s\n", server.error().c_str());
    return 1;
  }

  std::thread signalWaiter([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  });

  std::printf("kelo-score-server: listening on %s:%d, table in %s\n", options.host.c_str(), server.port(),
              dbPath.c_str());
  std::fflush(stdout);
  bool ok = server.run();

  // A run that ended without a signal (listen failure) still has to release
  // the waiting thread.
  pthread_kill(signalWaiter.native_handle(), SIGTERM);
  signalWaiter.join();
  store.close();
  return ok ? 0 : 1;
}
