// Fuzzes the score server's request handling: arbitrary bytes as the request
// target (path and query) go through validation and, when they pass, into an
// in-memory store. No input may crash, read out of bounds, or get anything
// into the table that the game could not send; every answer is one of the
// documented statuses.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view target(reinterpret_cast<const char *>(data), size);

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
  Reply reply = handler.handle(target);
  switch (reply.status) {
  case 200:
    if (request.kind == ScoreRequest::Kind::Submit && !store().contains(request.name, request.score)) std::abort();
    break;
  case 400:
    if (request.kind != ScoreRequest::Kind::Invalid) std::abort();
    break;
  case 404:
    if (request.kind != ScoreRequest::Kind::NotFound) std::abort();
    break;
  default:
    std::abort();
  }
  return 0;
}
