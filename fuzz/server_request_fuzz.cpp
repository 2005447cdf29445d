// Fuzzes the score server's request handling: arbitrary bytes as what a
// client sends go through the request-head reader, and the target it yields
// (or, to reach the query rules with any bytes, the input itself) through
// routing, validation and, when they pass, into an in-memory store. No input
// may crash, read out of bounds, or get anything into the table that the
// game could not send; every answer is one of the documented statuses.
#include "server/HttpRequestHead.h"
#include "server/RequestHandler.h"
#include "server/ScoreRequest.h"
#include "server/ScoreStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

ScoreStore &store() {
  static ScoreStore *instance = [] {
    auto *s = new ScoreStore;
    if (!s->open(":memory:")) std::abort();
    return s;
  }();
  return *instance;
}

void checkHead(std::string_view bytes, std::string &target) {
  HttpRequestHead head(20 * 1024);
  switch (head.parse(bytes)) {
  case HttpRequestHead::State::Complete:
    if (head.headLength() == 0 || head.headLength() > bytes.size() || head.method().empty() || head.target().empty())
      std::abort();
    for (char c : head.target())
      if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) std::abort();
    target = head.target();
    break;
  case HttpRequestHead::State::Failed:
    if (head.status() != 400 && head.status() != 414) std::abort();
    break;
  case HttpRequestHead::State::NeedMore:
    if (bytes.size() >= 20 * 1024) std::abort();
    break;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char *>(data), size);
  std::string target(bytes);
  checkHead(bytes, target);

  ScoreRequest request = ScoreRequest::parse(target);
  if (request.kind == ScoreRequest::Kind::Submit) {
    if (!ScoreRequest::isValidName(request.name) || request.score < 1 || request.score > ScoreRequest::kMaxScore)
      std::abort();
  }

  // Keep the in-memory table small so long runs stay fast.
  if (store().rowCount() > 5000) {
    store().close();
    if (!store().open(":memory:")) std::abort();
  }
  static RequestHandler handler(store());
  RequestHandler::Route route = RequestHandler::route(target);
  // Every other input finds its address over the rate.
  bool allowed = size % 2 == 0;
  Reply reply = handler.handle(target, [allowed](int &retryAfter) {
    retryAfter = 1;
    return allowed;
  });
  switch (reply.status) {
  case 200:
    if (route == RequestHandler::Route::Invalid || route == RequestHandler::Route::NotFound) std::abort();
    if (request.kind == ScoreRequest::Kind::Submit && !store().contains(request.name, request.score)) std::abort();
    break;
  case 400:
    if (request.kind != ScoreRequest::Kind::Invalid || route != RequestHandler::Route::Invalid) std::abort();
    break;
  case 404:
    if (route != RequestHandler::Route::NotFound && route != RequestHandler::Route::Metrics) std::abort();
    break;
  case 429:
    if (route != RequestHandler::Route::Submit || allowed) std::abort();
    break;
  default:
    std::abort();
  }
  return 0;
}
