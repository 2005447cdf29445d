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

RequestHandler::RequestHandler(ScoreStore &store) : store_(store) {}

RequestHandler::Route RequestHandler::route(std::string_view target) {
  std::string_view path = target.substr(0, target.find('?'));
  if (path == "/" || path == "/Kelo/") return Route::Page;
  if (path == "/api/scores") return Route::Json;
  if (path == "/healthz") return Route::Health;
  if (path == "/metrics") return Route::Metrics;
  if (path == "/Kelo") return Route::Redirect;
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
  case Route::NotFound: return {};
  case Route::Submit:
  case Route::Invalid:
    // A query on the game's path asks to submit: GET only.
    return "GET";
  default: return "GET, HEAD";
  }
}

std::shared_ptr<const RequestHandler::Table> RequestHandler::table() {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  bool keep = !store_.shared();
  Clock::time_point now = Clock::now();
  if (keep && now - outsideCheckedAt_ >= kOutsideCheckInterval) {
    store_.noticeOutsideChanges();
    outsideCheckedAt_ = now;
  }
  if (keep && cached_ && cachedGeneration_ == store_.generation()) return cached_;
  std::uint64_t generation = 0;
  std::vector<ScoreRecord> rows = store_.best(ScoreStore::kTableSize, &generation);
  // An empty list means the store could not be read: do not keep it.
  if (rows.empty()) {
    if (errorLog_) errorLog_->report("read", "the score table cannot be read: " + store_.error());
    return nullptr;
  }
  auto fresh = std::make_shared<Table>();
  fresh->rows = std::move(rows);
  fresh->readAt = std::time(nullptr);
  if (keep) {
    cached_ = fresh;
    cachedGeneration_ = generation;
  }
  return fresh;
}

const std::string &RequestHandler::Table::form(Form f) const {
  std::call_once(written[f], [this, f] {
    switch (f) {
    case Records: forms[f] = LeaderboardPage::records(rows); break;
    case Html: forms[f] = LeaderboardPage::html(rows, readAt); break;
    case Json: forms[f] = LeaderboardPage::json(rows); break;
    case kForms: break;
    }
  });
  return forms[f];
}

std::string RequestHandler::tableAnswer() {
  std::shared_ptr<const Table> t = table();
  return t ? t->form(Table::Records) : std::string();
}

bool RequestHandler::answersAtOnce(std::string_view target) {
  switch (route(target)) {
  case Route::Records:
  case Route::Page:
  case Route::Json: {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return cached_ && !store_.shared() && cachedGeneration_ == store_.generation() &&
           Clock::now() - outsideCheckedAt_ < kOutsideCheckInterval;
  }
  case Route::Metrics:
  case Route::Redirect:
  case Route::Favicon:
  case Route::Invalid:
  case Route::NotFound:
    return true;
  case Route::Submit:
  case Route::Health:
    break;
  }
  return false;
}

Reply RequestHandler::handle(std::string_view target, const SubmitGate &gate) {
  Route r = route(target);
  switch (r) {
  case Route::NotFound:
    return Reply{404, "not found\n"};
  case Route::Favicon: {
    Reply icon{200, std::string(faviconPng()), "image/png"};
    return icon;
  }
  case Route::Redirect: {
    Reply moved{301, "moved to /Kelo/\n"};
    std::size_t query = target.find('?');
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
    if (r == Route::Page) return Reply{200, t->form(Table::Html), "text/html; charset=utf-8"};
    if (r == Route::Json) return Reply{200, t->form(Table::Json), "application/json"};
    return Reply{200, t->form(Table::Records)};
  }
  case Route::Health:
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
    if (gate && !gate(retryAfter)) {
      Reply busy{429, "too many submissions: try again later\n"};
      busy.retryAfter = retryAfter;
      return busy;
    }
    switch (store_.submit(request.name, request.score)) {
    case ScoreStore::SubmitResult::Stored:
    case ScoreStore::SubmitResult::Duplicate:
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
  return Reply{500, "storage error\n"};
}
