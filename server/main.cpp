// kelo-score-server: the score server of the online exchange.
//   kelo-score-server [--listen ADDR:PORT] [--db FILE|postgresql://...] [--threads N]
//                     [--max-connections N] [--max-per-address N] [--submit-rate N]
// Options are read the GNU way (--listen=ADDR, abbreviations), as kelo's
// are. Prints "listening on ADDR:PORT" once it accepts connections; SIGINT
// or SIGTERM end it cleanly (every score it acknowledged is already
// durable). Runtime errors go to stderr, each kind at most once a minute.
#include "platform/posix/LongOptions.h"
#include "server/ErrorLog.h"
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
#include <vector>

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
    "  --listen ADDR:PORT     address to serve (default 127.0.0.1:8080; a host name such as\n"
    "                         localhost is resolved; [::1]:8080 for IPv6; port 0 picks a free one)\n"
    "  --db FILE|URI          SQLite file (default kelo-scores.db in the current folder) or a\n"
    "                         postgresql:// URI; created with the default table if missing\n"
    "  --threads N            workers for database work, 1-256 (default 16)\n"
    "  --max-connections N    open connections in all (default 16384)\n"
    "  --max-per-address N    open connections from one client address (default 64; 0: no cap)\n"
    "  --submit-rate N        submissions per minute from one address, more are answered 429\n"
    "                         (default 120; 0: no limit)\n"
    "  --play DIR             serve the browser game built into DIR at /play/\n"
    "  --version              print the version and exit\n"
    "  --help                 print this help and exit\n"
    "\n"
    "Options may be abbreviated while unambiguous; values follow a space or '='.\n"
    "See kelo-score-server(1).\n";

const char *const kVersion =
    "kelo-score-server " KELO_VERSION "\n"
    "Copyright (c) 2026 the kelo developers\n"
    "License: MIT\n";

constexpr platform::LongOption kOptions[] = {
    {"listen", true, 0},         {"db", true, 0},           {"threads", true, 0},
    {"max-connections", true, 0}, {"max-per-address", true, 0}, {"submit-rate", true, 0},
    {"play", true, 0},           {"version", false, 0},     {"help", false, 'h'},
};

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

// "ADDR:PORT", "[V6ADDR]:PORT", "NAME:PORT" or ":PORT". An empty address
// means 127.0.0.1: serving the network is always asked for by name
// (0.0.0.0, [::]).
bool parseListen(std::string_view text, std::string &host, int &port) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view addr = text.substr(0, colon);
  std::size_t value = 0;
  if (!parseCount(text.substr(colon + 1), 0, 65535, value)) return false;
  if (addr.size() >= 2 && addr.front() == '[' && addr.back() == ']') {
    addr = addr.substr(1, addr.size() - 2);
    if (addr.find(':') == std::string_view::npos) return false;
  } else if (addr.find(':') != std::string_view::npos) {
    return false; // an IPv6 address takes brackets: [::1]:8080
  }
  if (addr.find_first_of(" /[]") != std::string_view::npos) return false;
  host = addr.empty() ? "127.0.0.1" : std::string(addr);
  port = static_cast<int>(value);
  return true;
}

// One line for a command line that cannot be served, and the hint. A value
// is quoted only where it cannot hold a database password.
int refuse(const std::string &why) {
  std::fprintf(stderr, "kelo-score-server: %s\nTry 'kelo-score-server --help'.\n", why.c_str());
  return 2;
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
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<platform::FoundOption> found;
  std::string error;
  if (!platform::readLongOptions(args, kOptions, found, error)) {
    // The refused word may be a database URI given without its option.
    ErrorLog redactor;
    for (const std::string &arg : args) redactor.hidePasswordOf(arg);
    return refuse(redactor.redact(error));
  }
  bool help = false;
  bool version = false;
  for (const platform::FoundOption &option : found) {
    const std::string &name = option.name;
    const std::string &value = option.value;
    std::size_t count = 0;
    if (name == "--help") {
      help = true;
    } else if (name == "--version") {
      version = true;
    } else if (name == "--listen") {
      if (!parseListen(value, options.host, options.port))
        return refuse("--listen takes ADDR:PORT (127.0.0.1:8080, [::1]:8080, localhost:0), not \"" + value + "\"");
    } else if (name == "--play") {
      if (value.empty()) return refuse("--play needs the folder the browser game was built into");
      options.playDir = value;
      std::error_code missing;
      if (!std::filesystem::is_regular_file(std::filesystem::path(options.playDir) / "kelo.html", missing))
        return refuse("--play " + value + " holds no kelo.html");
    } else if (name == "--db") {
      if (value.empty()) return refuse("--db needs a file name or a postgresql:// URI");
      db = value;
    } else if (name == "--threads") {
      if (!parseCount(value, 1, 256, count)) return refuse("--threads must be 1–256, not \"" + value + "\"");
      options.threads = count;
    } else if (name == "--max-connections") {
      if (!parseCount(value, 1, 1000000, count))
        return refuse("--max-connections must be 1–1000000, not \"" + value + "\"");
      options.maxConnections = count;
    } else if (name == "--max-per-address") {
      if (!parseCount(value, 0, 1000000, count))
        return refuse("--max-per-address must be 0–1000000 (0: no cap), not \"" + value + "\"");
      options.maxConnectionsPerAddress = count;
    } else if (name == "--submit-rate") {
      if (!parseCount(value, 0, 1000000, count))
        return refuse("--submit-rate must be 0–1000000 a minute (0: no limit), not \"" + value + "\"");
      options.submissionsPerMinute = static_cast<unsigned>(count);
    }
  }
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (version) {
    std::fputs(kVersion, stdout);
    return 0;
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

  // Runtime errors go to stderr (the journal), each kind once a minute,
  // never with the database's password.
  ErrorLog log;
  log.hidePasswordOf(db);
  ScoreStore store;
  if (!store.open(db)) {
    std::string where = ScoreStore::isPostgresUri(db) ? std::string("the PostgreSQL database") : db;
    std::fprintf(stderr, "kelo-score-server: cannot open %s: %s\n", where.c_str(), log.redact(store.error()).c_str());
    return 1;
  }
  RequestHandler handler(store);
  handler.setPlayLink(!options.playDir.empty());
  handler.setErrorLog(&log);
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

  std::printf("kelo-score-server: listening on %s, table in %s\n", server.address().c_str(),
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
