// OnlineExchange: submissions and the fetch of the shared table; see
// OnlineExchange.h.
#include "scores/OnlineExchange.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <utility>

#include "app/Globals.h"
#include "platform/Platform.h"
#include "scores/NameText.h"
#include "scores/ScoreTable.h"

OnlineExchange::OnlineExchange(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

std::string OnlineExchange::submissionUrl(const ScoreEntry& entry) const {
  std::size_t length = 0;
  while (length < kMaxNameUnits && entry.name[length] != 0) ++length;
  return baseUrl_ + "?myname=" + encodeQueryValue(std::u16string_view(entry.name, length)) +
         "&myscore=" + std::to_string(entry.score);
}

OnlineExchange::Plan OnlineExchange::plan(const ScoreTable& table) const {
  Plan plan;
  for (int k = 0; k < ScoreTable::kRows; ++k) {
    if (table.entry(k).unsent) plan.submissions.push_back(submissionUrl(table.entry(k)));
  }
  plan.fetch = baseUrl_;
  return plan;
}

OnlineExchange::Result OnlineExchange::perform(platform::Platform& platform, const Plan& plan,
                                               const platform::HttpLimit& limit) {
  auto givenUp = [&] { return limit.cancelled != nullptr && limit.cancelled->load(std::memory_order_acquire); };
  Result result;
  for (const std::string& url : plan.submissions) {
    // Any whole answer counts: the entry stays unsent until a fetched record
    // replaces it, so a score the server refused or lost goes again next time.
    platform::HttpResponse sent = platform.httpGetWithin(url, 0, limit);
    if (givenUp()) result.outcome = Outcome::Cancelled;
    if (sent.status == 0 || givenUp()) return result;
  }

  platform::HttpResponse fetched = platform.httpGetWithin(plan.fetch, kMaxResponse, limit);
  if (givenUp()) result.outcome = Outcome::Cancelled;
  if (fetched.status == 0 || givenUp()) return result;
  // Only the server's table is read: an error page (a proxy's, or another
  // web server on that host) must not be taken for names and scores.
  if (fetched.status < 200 || fetched.status > 299) return result;
  if (fetched.body.size() > kMaxResponse) fetched.body.resize(kMaxResponse);
  result.outcome = Outcome::Shared;
  result.table = std::move(fetched.body);
  return result;
}

void OnlineExchange::apply(const Result& result, ScoreTable& table) {
  if (result.outcome == Outcome::Shared) applyResponse(result.table, table);
}

OnlineExchange::Outcome OnlineExchange::run(ScoreTable& table) const {
  // The platform is the HTTP client; without it nothing is sent or changed.
  if (gInstance == nullptr) return Outcome::NotShared;
  platform::HttpLimit limit;
  limit.deadline = std::chrono::steady_clock::now() + kDeadline;
  Result result = perform(*gInstance, plan(table), limit);
  apply(result, table);
  return result.outcome;
}

uint32_t OnlineExchange::parseScore(std::string_view text, std::size_t at) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  while (at < text.size() && isSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at] - '0');
    if (value > kLimit) value = kLimit;  // stays clamped however many digits follow
    ++at;
  }
  int64_t result = negative ? -value : value;
  if (result > std::numeric_limits<int32_t>::max()) result = std::numeric_limits<int32_t>::max();
  return static_cast<uint32_t>(static_cast<int32_t>(result));
}

int OnlineExchange::applyResponse(std::string_view text, ScoreTable& table) {
  std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);

  int taken = 0;
  std::size_t p = 0;
  while (taken < kMaxRecords) {
    std::size_t semicolon = text.find(';', p);
    if (semicolon == std::string_view::npos) break;
    std::size_t comma = text.find(',', semicolon);
    if (comma == std::string_view::npos) break;
    std::u16string name = decodeUtf8(text.substr(semicolon + 1, comma - semicolon - 1));
    if (name.size() > kMaxNameUnits) break;

    ScoreEntry& e = table.entry(taken);
    for (std::size_t i = 0; i < 9; ++i) e.name[i] = i < name.size() ? name[i] : 0;
    e.score = parseScore(text, comma + 1);
    e.unsent = 0;
    ++taken;
    p = comma;
  }

  if (taken == kMaxRecords) {
    table.prepareAllRows();
  } else {
    // The replaced rows show their new names and scores at once; the list
    // stays where the player left it.
    for (int r = 0; r < taken; ++r) table.prepareRow(r);
  }
  return taken;
}
