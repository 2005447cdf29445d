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
// "/metrics" for operators; "/favicon.png" (and ".ico") the game's icon;
// "/Kelo" is redirected to "/Kelo/"; "/api/rounds/ID" a stored replay (and
// a POST to "/api/rounds" a replay to verify, see submitRound); any other
// path 404. The page and the JSON mark the scores the server verified.
#pragma once

#include "server/ScoreStore.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <string>
#include <string_view>

class ErrorLog;
class ServerMetrics;

struct Reply {
  int status = 500;
  std::string body;
  std::string contentType = "text/plain";
  int retryAfter = 0;   // seconds, for 429; 0: no Retry-After
  std::string cacheControl = "no-store";
  std::string headers{};  // further header lines, each ending in CRLF
  std::string location{}; // for a redirect: where the resource is
  std::string allow{};    // for 405: the methods the target takes
};

class RequestHandler {
public:
  // Rounds: where replays are posted (POST only, read by the session and
  // handed to submitRound); Replay: one stored replay.
  enum class Route { Records, Submit, Page, Json, Health, Metrics, Redirect, Favicon, Rounds, Replay, Invalid, NotFound };

  // Where replays are posted, and where each stored one is served.
  static constexpr std::string_view kRoundsPath = "/api/rounds";
  // The most a posted replay may have.
  static constexpr std::size_t kMaxReplayBytes = 64 * 1024;

  // Asked before a valid submission is stored: false refuses it (429),
  // with the seconds the client should wait in retryAfter.
  using SubmitGate = std::function<bool(int &retryAfter)>;

  explicit RequestHandler(ScoreStore &store);
  // The counters /metrics shows; without them /metrics is not found.
  void setMetrics(const ServerMetrics *metrics) { metrics_ = metrics; }
  // The leaderboard page links to the browser game (served at /play/).
  void setPlayLink(bool playLink) { playLink_ = playLink; }

  static Route route(std::string_view target);
  // The methods a target takes ("GET, HEAD"; "GET" for a submission, which
  // HEAD must never make; "POST" where replays are posted); empty for a
  // target the server does not have.
  static std::string allowedMethods(std::string_view target);
  // Runtime errors (a failed commit, a table that cannot be read) are told
  // here for the operator's log; none: not told.
  void setErrorLog(ErrorLog *log) { errorLog_ = log; }

  Reply handle(std::string_view target, const SubmitGate &gate = nullptr);
  // A replay posted to kRoundsPath: within the address's rate, played again
  // by the rules; a round that holds up, ended, with a name and a score the
  // table takes, is stored with the score the rules came to, verified: 201
  // (200 for the same replay again) with JSON id, score, verified and the
  // replay's URL. One that does not hold up: 422 with the reason, nothing
  // stored.
  Reply submitRound(std::string_view body, const SubmitGate &gate = nullptr);
  // True when handle(target) answers from memory, without waiting for the
  // database, so the server may answer it on its network thread.
  bool answersAtOnce(std::string_view target);

  // The fetch answer for the store's current table.
  std::string tableAnswer();

private:
  // One reading of the table, and each form it is served in, written out
  // the first time it is asked for.
  struct Table {
    enum Form { Records, Html, HtmlVerified, Json, kForms };
    std::vector<ScoreRecord> rows;
    bool playLink = false;
    std::time_t readAt = 0; // when the rows were read, for the page
    mutable std::once_flag written[kForms];
    mutable std::string forms[kForms];
    const std::string &form(Form f) const;
  };
  std::shared_ptr<const Table> table();

  using Clock = std::chrono::steady_clock;
  // How long a kept table is answered without looking whether someone else
  // changed the file.
  static constexpr std::chrono::milliseconds kOutsideCheckInterval{1000};

  ScoreStore &store_;
  const ServerMetrics *metrics_ = nullptr;
  bool playLink_ = false;
  ErrorLog *errorLog_ = nullptr;
  std::mutex cacheMutex_;
  std::shared_ptr<const Table> cached_; // the last table read, if it may be kept
  std::uint64_t cachedGeneration_ = 0;  // store generation it was read at
  Clock::time_point outsideCheckedAt_{}; // when the store last looked for changes by others
};
