// RequestHandler: validation result to answer. The table answer is kept
// until the store reports a new row, so the many fetches between submissions
// cost no database work.
#include "server/RequestHandler.h"

#include "server/ScoreRequest.h"

RequestHandler::RequestHandler(ScoreStore &store) : store_(store) {}

std::string RequestHandler::tableAnswer() {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (cacheValid_ && cachedGeneration_ == store_.generation()) return cachedAnswer_;
  std::uint64_t generation = 0;
  std::vector<ScoreRecord> rows = store_.best(ScoreStore::kTableSize, &generation);
  std::string answer;
  answer.reserve(rows.size() * 16);
  for (const ScoreRecord &row : rows) {
    answer += ';';
    answer += row.name;
    answer += ',';
    answer += std::to_string(row.score);
  }
  // An empty list means the store could not be read: do not keep it.
  cacheValid_ = !rows.empty();
  cachedGeneration_ = generation;
  cachedAnswer_ = answer;
  return answer;
}

Reply RequestHandler::handle(std::string_view target) {
  ScoreRequest request = ScoreRequest::parse(target);
  switch (request.kind) {
  case ScoreRequest::Kind::NotFound:
    return Reply{404, "not found\n"};
  case ScoreRequest::Kind::Invalid:
    return Reply{400, "bad request: " + request.reason + "\n"};
  case ScoreRequest::Kind::Fetch: {
    std::string answer = tableAnswer();
    if (answer.empty()) return Reply{500, "storage error\n"};
    return Reply{200, std::move(answer)};
  }
  case ScoreRequest::Kind::Submit:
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
  return Reply{500, "storage error\n"};
}
