// RequestHandler: route, validation result to answer. The table is kept
// until the store reports a new row, so the many fetches between submissions
// cost no database work; once a second the store looks (cheaply) whether
// anyone else changed the file, so an operator's edit shows within a second.
// A table other servers also write (PostgreSQL) is read for every request
// instead, so that every server answers the same.
#include "server/RequestHandler.h"

#include "server/ErrorLog.h"
#include "server/Favicon.h"
#include "server/LeaderboardPage.h"
#include "server/ScoreRequest.h"
#include "server/ServerMetrics.h"

#include "rules/ReplayVerifier.h"

#include <boost/uuid/detail/sha1.hpp>

#include <cstdio>

namespace {

// The id of "/api/rounds/ID": 1 to 18 digits, nothing else; 0 when the
// path is not one.
std::int64_t roundIdOf(std::string_view path) {
  constexpr std::string_view prefix = "/api/rounds/";
  if (path.substr(0, prefix.size()) != prefix) return 0;
  std::string_view digits = path.substr(prefix.size());
  // A leading '0' is refused, so each id has one spelling: "/api/rounds/42" gives 42, while
  // "/api/rounds/042" gives 0. At most 18 digits keeps id below 10^18, so id * 10 cannot overflow
  // int64.
  if (digits.empty() || digits.size() > 18 || digits[0] == '0') return 0;
  std::int64_t id = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    id = id * 10 + (c - '0');
  }
  return id;
}

std::string sha1Hex(std::string_view bytes) {
  boost::uuids::detail::sha1 sha;
  sha.process_bytes(bytes.data(), bytes.size());
  boost::uuids::detail::sha1::digest_type digest;
  sha.get_digest(digest);
  std::string hex;
  for (unsigned word : digest) {
    char part[9];
    // Each of the five 32-bit words becomes eight hex digits, giving 40 characters. The same
    // replay bytes always give the same digest.
    std::snprintf(part, sizeof part, "%08x", word);
    hex += part;
  }
  return hex;
}

std::string roundJson(std::int64_t id, std::uint32_t score) {
  // For example, id 7 and score 1200 give
  // {"id":7,"score":1200,"verified":true,"replay":"<kRoundsPath>/7"}.
  return "{\"id\":" + std::to_string(id) + ",\"score\":" + std::to_string(score) +
         ",\"verified\":true,\"replay\":\"" + std::string(RequestHandler::kRoundsPath) + "/" + std::to_string(id) +
         "\"}\n";
}

} // namespace

RequestHandler::RequestHandler(ScoreStore &store) : store_(store) {}

RequestHandler::Route RequestHandler::route(std::string_view target) {
  std::string_view path = target.substr(0, target.find('?'));
  // Exact paths are tested before the round-id prefix. ScoreRequest::kPath is tested last, and
  // there the query decides between fetch, submit and invalid.
  if (path == "/" || path == "/Kelo/") return Route::Page;
  if (path == "/api/scores") return Route::Json;
  if (path == "/healthz") return Route::Health;
  if (path == "/metrics") return Route::Metrics;
  if (path == kRoundsPath) return Route::Rounds;
  if (roundIdOf(path) > 0) return Route::Replay;
  if (path == "/Kelo") return Route::Redirect;
  // The favicon routes exist only while faviconPng() has bytes; otherwise they are not found.
  if (path == "/favicon.png" || path == "/favicon.ico") return faviconPng().empty() ? Route::NotFound : Route::Favicon;
  if (path != ScoreRequest::kPath) return Route::NotFound;
  switch (ScoreRequest::parse(target).kind) {
  case ScoreRequest::Kind::Fetch: return Route::Records;
  case ScoreRequest::Kind::Submit: return Route::Submit;
  case ScoreRequest::Kind::Invalid: return Route::Invalid;
  case ScoreRequest::Kind::NotFound: break;
  }
  return Route::NotFound;
}

std::string RequestHandler::allowedMethods(std::string_view target) {
  switch (route(target)) {
  // An empty answer means the path is unknown, so no method is allowed.
  case Route::NotFound: return {};
  case Route::Submit:
  case Route::Invalid:
    // A query on the game's path asks to submit: GET only.
    return "GET";
  case Route::Rounds:
    // Replays are posted there; nothing is fetched from it.
    return "POST";
  default: return "GET, HEAD";
  }
}

std::shared_ptr<const RequestHandler::Table> RequestHandler::table() {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  // A shared store is never cached: every call reads again, so all servers answer the same.
  bool keep = !store_.shared();
  Clock::time_point now = Clock::now();
  // Asking the store about outside changes happens at most once per kOutsideCheckInterval, however
  // many requests arrive.
  if (keep && now - outsideCheckedAt_ >= kOutsideCheckInterval) {
    store_.noticeOutsideChanges();
    outsideCheckedAt_ = now;
  }
  // The kept table is reused only while the store's generation still equals the one it was read
  // at.
  if (keep && cached_ && cachedGeneration_ == store_.generation()) return cached_;
  std::uint64_t generation = 0;
  // best fills generation together with the rows, so the cache is tagged with the generation these
  // rows came from, not a later one.
  std::vector<ScoreRecord> rows = store_.best(ScoreStore::kTableSize, &generation);
  // An empty list means the store could not be read: do not keep it.
  if (rows.empty()) {
    if (errorLog_) errorLog_->report("read", "the score table cannot be read: " + store_.error());
    return nullptr;
  }
  auto fresh = std::make_shared<Table>();
  fresh->rows = std::move(rows);
  fresh->playLink = playLink_;
  fresh->readAt = std::time(nullptr);
  // For a shared store the fresh table is returned but not kept.
  if (keep) {
    cached_ = fresh;
    cachedGeneration_ = generation;
  }
  return fresh;
}

const std::string &RequestHandler::Table::form(Form f) const {
  // Each form is built the first time it is asked for and then reused by every thread holding this
  // table; call_once keeps two threads from building it twice.
  std::call_once(written[f], [this, f] {
    switch (f) {
    case Records: forms[f] = LeaderboardPage::records(rows); break;
    case Html: forms[f] = LeaderboardPage::html(rows, readAt, false, playLink); break;
    case HtmlVerified: forms[f] = LeaderboardPage::html(rows, readAt, true, playLink); break;
    case Json: forms[f] = LeaderboardPage::json(rows); break;
    case kForms: break;
    }
  });
  return forms[f];
}

std::string RequestHandler::tableAnswer() {
  std::shared_ptr<const Table> t = table();
  // A failed read gives an empty string.
  return t ? t->form(Table::Records) : std::string();
}

bool RequestHandler::answersAtOnce(std::string_view target) {
  switch (route(target)) {
  case Route::Records:
  case Route::Page:
  case Route::Json: {
    // This repeats table()'s conditions, so true means table() will return cached_ without
    // touching the store or running the outside check.
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return cached_ && !store_.shared() && cachedGeneration_ == store_.generation() &&
           Clock::now() - outsideCheckedAt_ < kOutsideCheckInterval;
  }
  case Route::Metrics:
  case Route::Redirect:
  case Route::Favicon:
  case Route::Rounds:
  case Route::Invalid:
  case Route::NotFound:
    // These routes answer without reading the score table.
    return true;
  case Route::Submit:
  case Route::Health:
  case Route::Replay:
    // Submit, Health and Replay always go to the store.
    break;
  }
  return false;
}

Reply RequestHandler::handle(std::string_view target, const SubmitGate &gate) {
  Route r = route(target);
  switch (r) {
  case Route::NotFound:
    return Reply{404, "not found\n"};
  case Route::Rounds: {
    // A replay comes with a POST, which submitRound takes; nothing here to get.
    Reply refused{405, "method not allowed: POST\n"};
    refused.allow = "POST";
    return refused;
  }
  case Route::Favicon: {
    Reply icon{200, std::string(faviconPng()), "image/png"};
    return icon;
  }
  case Route::Redirect: {
    Reply moved{301, "moved to /Kelo/\n"};
    std::size_t query = target.find('?');
    // The query is kept, so "/Kelo?verified" moves to "/Kelo/?verified".
    moved.location = "/Kelo/" + std::string(query == std::string_view::npos ? "" : target.substr(query));
    return moved;
  }
  case Route::Invalid:
    return Reply{400, "bad request: " + ScoreRequest::parse(target).reason + "\n"};
  case Route::Records:
  case Route::Page:
  case Route::Json: {
    std::shared_ptr<const Table> t = table();
    if (!t) return Reply{500, "storage error\n"};
    if (r == Route::Page) {
      // "?verified" shows the verified scores only.
      bool verifiedOnly = target.find("?verified") != std::string_view::npos;
      return Reply{200, t->form(verifiedOnly ? Table::HtmlVerified : Table::Html), "text/html; charset=utf-8"};
    }
    if (r == Route::Json) return Reply{200, t->form(Table::Json), "application/json"};
    return Reply{200, t->form(Table::Records)};
  }
  case Route::Replay: {
    std::string replay;
    // roundReplay gives 1 when the round is found, 0 when it does not exist, and any other value
    // on a storage failure.
    switch (store_.roundReplay(roundIdOf(target.substr(0, target.find('?'))), replay)) {
    case 1: return Reply{200, std::move(replay), "application/octet-stream"};
    case 0: return Reply{404, "no such round\n"};
    default: return Reply{500, "storage error\n"};
    }
  }
  case Route::Health:
    // Reading one row is enough to tell whether the table can be read at all.
    if (store_.best(1).empty()) {
      if (errorLog_) errorLog_->report("read", "the score table cannot be read: " + store_.error());
      return Reply{503, "storage unavailable\n"};
    }
    return Reply{200, "ok\n"};
  case Route::Metrics:
    if (!metrics_) return Reply{404, "not found\n"};
    return Reply{200, metrics_->render(store_.commitCount()), "text/plain; version=0.0.4"};
  case Route::Submit: {
    ScoreRequest request = ScoreRequest::parse(target);
    int retryAfter = 0;
    // The request is parsed before the gate, but the gate is asked before the store; a refusing
    // gate sets retryAfter for the 429.
    if (gate && !gate(retryAfter)) {
      Reply busy{429, "too many submissions: try again later\n"};
      busy.retryAfter = retryAfter;
      return busy;
    }
    switch (store_.submit(request.name, request.score)) {
    case ScoreStore::SubmitResult::Stored:
    case ScoreStore::SubmitResult::Duplicate:
      // A pair that was already stored is answered like a new one.
      return Reply{200, "OK\n"};
    case ScoreStore::SubmitResult::Rejected:
      return Reply{400, "bad request: rejected\n"};
    case ScoreStore::SubmitResult::Failed:
      break;
    }
    if (errorLog_) errorLog_->report("commit", "a score could not be stored: " + store_.error());
    return Reply{500, "storage error\n"};
  }
  }
  // Reached only when r is not one of the enumerators handled above.
  return Reply{500, "storage error\n"};
}

Reply RequestHandler::submitRound(std::string_view body, const SubmitGate &gate) {
  // The rate first: a refused address costs no replay.
  int retryAfter = 0;
  if (gate && !gate(retryAfter)) {
    Reply busy{429, "too many submissions: try again later\n"};
    busy.retryAfter = retryAfter;
    return busy;
  }
  // Size is checked before verification, so an oversize body costs no replay run.
  if (body.size() > kMaxReplayBytes) return Reply{413, "a replay has at most 65536 bytes\n"};
  const auto refuse = [](const std::string &why) { return Reply{422, "replay refused: " + why + "\n"}; };
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t *>(body.data()), body.size());
  const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(bytes);
  if (!verdict.valid) return refuse(verdict.reason);
  const ReplayVerifier::Outcome &outcome = verdict.outcome;
  if (outcome.result == ReplayFile::Result::InPlay) return refuse("the round has not ended");
  if (!ScoreRequest::isValidName(verdict.name)) return refuse("it carries no player's name");
  // The verified score must lie in 1..kMaxScore, the same range the submit path uses.
  if (outcome.score < 1 || static_cast<std::uint32_t>(outcome.score) > ScoreRequest::kMaxScore)
    return refuse("a score of " + std::to_string(outcome.score) + " does not enter the table");
  RoundRow row;
  // The digest covers the raw body, so resending the same replay returns the existing round as
  // Duplicate, with its id.
  row.digest = sha1Hex(body);
  row.name = verdict.name;
  row.score = static_cast<std::uint32_t>(outcome.score);
  row.difficulty = verdict.difficulty;
  row.levels = outcome.levels;
  row.frames = static_cast<std::int64_t>(verdict.frames);
  row.result = std::string(ReplayFile::resultName(outcome.result));
  row.replay.assign(body);
  std::int64_t id = 0;
  switch (store_.storeRound(row, id)) {
  // 201 answers a new round and 200 a duplicate; both carry the round's JSON.
  case ScoreStore::RoundResult::Stored: return Reply{201, roundJson(id, row.score), "application/json"};
  case ScoreStore::RoundResult::Duplicate: return Reply{200, roundJson(id, row.score), "application/json"};
  case ScoreStore::RoundResult::Failed: break;
  }
  return Reply{500, "storage error\n"};
}
