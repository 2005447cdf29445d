// Fuzzes the score server's request handling: arbitrary bytes as what a
// client sends go through the request-head reader, and the target it yields
// (or, to reach the query rules with any bytes, the input itself) through
// routing, validation and, when they pass, into an in-memory store. No input
// may crash, read out of bounds, or get anything into the table that the
// game could not send; every answer is one of the documented statuses. A
// request with a body goes through Beast's request parser with the server's
// limits, as the server reads it, and a body posted to /api/rounds through
// the verifier into the store: only a replay that holds up is stored.
#include "server/HttpRequestHead.h"
#include "server/RequestHandler.h"
#include "server/ScoreRequest.h"
#include "server/ScoreStore.h"

#include "rules/ReplayVerifier.h"

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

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

// The body as the server reads it: Content-Length or chunked, at most a
// replay's size. True with `body` when the bytes hold a whole POST to
// /api/rounds.
bool postedBody(std::string_view bytes, std::string &body) {
  namespace http = boost::beast::http;
  http::request_parser<http::string_body> parser;
  parser.header_limit(20 * 1024);
  parser.body_limit(RequestHandler::kMaxReplayBytes);
  parser.eager(true);
  boost::beast::error_code ec;
  std::size_t used = 0;
  while (used < bytes.size() && !parser.is_done()) {
    std::size_t n = parser.put(boost::asio::buffer(bytes.data() + used, bytes.size() - used), ec);
    used += n;
    if (ec || n == 0) break;
  }
  if (used > bytes.size()) std::abort();
  if (!parser.is_done() || ec) return false;
  if (parser.get().body().size() > RequestHandler::kMaxReplayBytes) std::abort();
  // Routed as the server routes a POST: by the path, whatever the query.
  const auto target = parser.get().target();
  if (parser.get().method() != http::verb::post ||
      RequestHandler::route(std::string_view(target.data(), target.size())) != RequestHandler::Route::Rounds)
    return false;
  body = std::move(parser.get().body());
  return true;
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
  // An Allow header names methods for every target the server has, and for
  // no other.
  if (RequestHandler::allowedMethods(target).empty() != (route == RequestHandler::Route::NotFound)) std::abort();
  // Every other input finds its address over the rate.
  bool allowed = size % 2 == 0;
  Reply reply = handler.handle(target, [allowed](int &retryAfter) {
    retryAfter = 1;
    return allowed;
  });
  std::string body;
  if (postedBody(bytes, body)) {
    Reply posted = handler.submitRound(body, [allowed](int &retryAfter) {
      retryAfter = 1;
      return allowed;
    });
    const bool holdsUp = ReplayVerifier::verify(std::span<const std::uint8_t>(
                                                    reinterpret_cast<const std::uint8_t *>(body.data()), body.size()))
                             .valid;
    switch (posted.status) {
    case 200:
    case 201:
      if (!holdsUp || !allowed) std::abort();
      break;
    case 422:
      if (!allowed) std::abort();
      break;
    case 429:
      if (allowed) std::abort();
      break;
    default:
      std::abort();
    }
  }
  switch (reply.status) {
  case 200:
    if (route == RequestHandler::Route::Invalid || route == RequestHandler::Route::NotFound) std::abort();
    if (request.kind == ScoreRequest::Kind::Submit && !store().contains(request.name, request.score)) std::abort();
    break;
  case 301:
    // Only "/Kelo" is sent on, and only to "/Kelo/" with its query.
    if (route != RequestHandler::Route::Redirect || reply.location.rfind("/Kelo/", 0) != 0) std::abort();
    break;
  case 400:
    if (request.kind != ScoreRequest::Kind::Invalid || route != RequestHandler::Route::Invalid) std::abort();
    break;
  case 405:
    // Nothing is fetched from where replays are posted.
    if (route != RequestHandler::Route::Rounds || reply.allow != "POST") std::abort();
    break;
  case 404:
    if (route != RequestHandler::Route::NotFound && route != RequestHandler::Route::Metrics &&
        route != RequestHandler::Route::Replay)
      std::abort();
    break;
  case 429:
    if (route != RequestHandler::Route::Submit || allowed) std::abort();
    break;
  default:
    std::abort();
  }
  return 0;
}
