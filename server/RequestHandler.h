// RequestHandler: turns one request target into the answer the score server
// sends, using the store. No sockets here, so tests and the fuzzer drive it
// directly; ScoreServer only carries its answers over HTTP.
//
// Answers: a fetch gets 200 with the best 100 as ";NAME,SCORE" records,
// highest first (the game reads at most 8191 bytes; 100 records take at most
// 1600). A submission gets 200 "OK" once the score is committed, also when
// that name already had that score (the game sends an entry again until it
// sees it in a fetched table); 429 when its address is over its rate, storing
// nothing. The game never reads the answer to a submission, but tools and
// operators do. A query the game would never send gets 400 and stores
// nothing; a store failure 500. Besides the game's path: "/" and "/Kelo/"
// the leaderboard page, "/api/scores" the same as JSON, "/healthz" and
// "/metrics" for operators; any other path 404.
#pragma once

#include "server/ScoreStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <string>
#include <string_view>

class ServerMetrics;

struct Reply {
  int status = 500;
  std::string body;
  std::string contentType = "text/plain";
  int retryAfter = 0; // seconds, for 429; 0: no Retry-After
  std::string cacheControl = "no-store";
  std::string headers{}; // further header lines, each ending in CRLF
};

class RequestHandler {
public:
  enum class Route { Records, Submit, Page, Json, Health, Metrics, Invalid, NotFound };

  // Asked before a valid submission is stored: false refuses it (429),
  // with the seconds the client should wait in retryAfter.
  using SubmitGate = std::function<bool(int &retryAfter)>;

  explicit RequestHandler(ScoreStore &store);
  // The counters /metrics shows; without them /metrics is not found.
  void setMetrics(const ServerMetrics *metrics) { metrics_ = metrics; }
  // The leaderboard page links to the browser game (served at /play/).
  void setPlayLink(bool playLink) { playLink_ = playLink; }

  static Route route(std::string_view target);

  Reply handle(std::string_view target, const SubmitGate &gate = nullptr);
  // True when handle(target) answers from memory, without waiting for the
  // database, so the server may answer it on its network thread.
  bool answersAtOnce(std::string_view target);

  // The fetch answer for the store's current table.
  std::string tableAnswer();

private:
  // One reading of the table, and each form it is served in, written out
  // the first time it is asked for.
  struct Table {
    enum Form { Records, Html, Json, kForms };
    std::vector<ScoreRecord> rows;
    bool playLink = false;
    mutable std::once_flag written[kForms];
    mutable std::string forms[kForms];
    const std::string &form(Form f) const;
  };
  std::shared_ptr<const Table> table();

  ScoreStore &store_;
  const ServerMetrics *metrics_ = nullptr;
  bool playLink_ = false;
  std::mutex cacheMutex_;
  std::shared_ptr<const Table> cached_; // the last table read, if it may be kept
  std::uint64_t cachedGeneration_ = 0;  // store generation it was read at
};
