// RequestHandler: route, validation result to answer. The table is kept
// until the store reports a new row, so the many fetches between submissions
// cost no database work. A table other servers also write (PostgreSQL) is
// read for every request instead, so that every server answers the same.
#include "server/RequestHandler.h"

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
  if (path != ScoreRequest::kPath) return Route::NotFound;
  switch (ScoreRequest::parse(target).kind) {
  case ScoreRequest::Kind::Fetch: return Route::Records;
  case ScoreRequest::Kind::Submit: return Route::Submit;
  case ScoreRequest::Kind::Invalid: return Route::Invalid;
  case ScoreRequest::Kind::NotFound: break;
  }
  return Route::NotFound;
}

std::shared_ptr<const RequestHandler::Table> RequestHandler::table() {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  bool keep = !store_.shared();
  if (keep && cached_ && cachedGeneration_ == store_.generation()) return cached_;
  std::uint64_t generation = 0;
  std::vector<ScoreRecord> rows = store_.best(ScoreStore::kTableSize, &generation);
  // An empty list means the store could not be read: do not keep it.
  if (rows.empty()) return nullptr;
  auto fresh = std::make_shared<Table>();
  fresh->rows = std::move(rows);
  fresh->playLink = playLink_;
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
    case Html: forms[f] = LeaderboardPage::html(rows, playLink); break;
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
    return cached_ && !store_.shared() && cachedGeneration_ == store_.generation();
  }
  case Route::Metrics:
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
    if (store_.best(1).empty()) return Reply{503, "storage unavailable\n"};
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
    return Reply{500, "storage error\n"};
  }
  }
  return Reply{500, "storage error\n"};
}
