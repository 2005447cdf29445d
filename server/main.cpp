// kelo-score-server: the score server of the online exchange.
//   kelo-score-server [--listen ADDR:PORT] [--db FILE|postgresql://...] [--threads N]
//                     [--max-connections N] [--max-per-address N] [--submit-rate N]
// Prints "listening on ADDR:PORT" once it accepts connections; SIGINT or
// SIGTERM end it cleanly (every score it acknowledged is already durable).
#include "server/RequestHandler.h"
#include "server/ScoreServer.h"
#include "server/ScoreStore.h"

#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>

#ifndef KELO_VERSION
#define KELO_VERSION "unknown"
#endif

namespace {

const char *const kUsage =
    "usage: kelo-score-server [--listen ADDR:PORT] [--db FILE|URI] [--threads N]\n"
    "                         [--max-connections N] [--max-per-address N] [--submit-rate N]\n"
    "                         [--play DIR] [--version] [--help]\n"
    "  --listen ADDR:PORT     address to serve (default 127.0.0.1:8080; port 0 picks a free one)\n"
    "  --db FILE|URI          SQLite file (default kelo-scores.db in the current folder) or a\n"
    "                         postgresql:// URI; created with the default table if missing\n"
    "  --threads N            workers for database work (default 16)\n"
    "  --max-connections N    open connections in all (default 16384)\n"
    "  --max-per-address N    open connections from one client address (default 64; 0: no cap)\n"
    "  --submit-rate N        submissions per minute from one address, more are answered 429\n"
    "                         (default 120; 0: no limit)\n"
    "  --play DIR             serve the browser game built into DIR at /play/\n"
    "  --version              print the version and exit\n"
    "  --help                 print this help and exit\n";

bool parseCount(std::string_view text, std::size_t low, std::size_t high, std::size_t &out) {
  if (text.empty() || text.size() > 7) return false;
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

// Every connection is a descriptor: take all the process may have, and keep
// the connection cap below it (a few for the database and the listener).
void fitDescriptorLimit(ScoreServer::Options &options) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  constexpr std::size_t kReserved = 64;
  if (limit.rlim_cur != RLIM_INFINITY && options.maxConnections + kReserved > limit.rlim_cur) {
    std::size_t fit = limit.rlim_cur > kReserved * 2 ? limit.rlim_cur - kReserved : kReserved;
    std::fprintf(stderr, "kelo-score-server: %zu descriptors allowed: at most %zu connections\n",
                 static_cast<std::size_t>(limit.rlim_cur), fit);
    options.maxConnections = fit;
  }
}

} // namespace

int main(int argc, char **argv) {
  ScoreServer::Options options;
  std::string db = "kelo-scores.db";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool hasValue = i + 1 < argc;
    std::size_t count = 0;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("kelo-score-server %s\n", KELO_VERSION);
      return 0;
    } else if (arg == "--listen" && hasValue) {
      if (!parseListen(argv[++i], options.host, options.port)) {
        std::fprintf(stderr, "kelo-score-server: bad --listen value\n%s", kUsage);
        return 2;
      }
    } else if (arg == "--play" && hasValue && argv[i + 1][0] != '\0') {
      options.playDir = argv[++i];
      std::error_code error;
      if (!std::filesystem::is_regular_file(std::filesystem::path(options.playDir) / "kelo.html", error)) {
        std::fprintf(stderr, "kelo-score-server: --play %s holds no kelo.html\n", options.playDir.c_str());
        return 2;
      }
    } else if (arg == "--db" && hasValue && argv[i + 1][0] != '\0') {
      db = argv[++i];
    } else if (arg == "--threads" && hasValue && parseCount(argv[i + 1], 1, 256, count)) {
      options.threads = count;
      ++i;
    } else if (arg == "--max-connections" && hasValue && parseCount(argv[i + 1], 1, 1000000, count)) {
      options.maxConnections = count;
      ++i;
    } else if (arg == "--max-per-address" && hasValue && parseCount(argv[i + 1], 0, 1000000, count)) {
      options.maxConnectionsPerAddress = count;
      ++i;
    } else if (arg == "--submit-rate" && hasValue && parseCount(argv[i + 1], 0, 1000000, count)) {
      options.submissionsPerMinute = static_cast<unsigned>(count);
      ++i;
    } else {
      // The argument itself is not echoed: it could be a database URI with
      // a password in it.
      std::fprintf(stderr, "kelo-score-server: bad argument %d (%s)\n%s", i,
                   arg.rfind("--", 0) == 0 && arg.size() < 32 ? argv[i] : "value", kUsage);
      return 2;
    }
  }
  fitDescriptorLimit(options);

  // Signals are taken by one thread with sigwait, so no handler runs in the
  // middle of a request; every other thread inherits the blocked mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  ScoreStore store;
  if (!store.open(db)) {
    std::string where = ScoreStore::isPostgresUri(db) ? std::string("the PostgreSQL database") : db;
    std::fprintf(stderr, "kelo-score-server: cannot open %s: %s\n", where.c_str(), store.error().c_str());
    return 1;
  }
  RequestHandler handler(store);
  handler.setPlayLink(!options.playDir.empty());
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
              store.describe().c_str());
  std::fflush(stdout);
  bool ok = server.run();

  // A run that ended without a signal (listen failure) still has to release
  // the waiting thread.
  pthread_kill(signalWaiter.native_handle(), SIGTERM);
  signalWaiter.join();
  store.close();
  return ok ? 0 : 1;
}
