// OnlineExchange: submissions and the fetch of the shared table; see
// OnlineExchange.h.
#include "scores/OnlineExchange.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <utility>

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

std::string OnlineExchange::roundsUrl() const {
  // "http://HOST[:PORT]" and the path of the rounds.
  const std::size_t scheme = baseUrl_.find("://");
  const std::size_t path = baseUrl_.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return baseUrl_.substr(0, path) + "/api/rounds";
}

bool OnlineExchange::readRoundAnswer(std::string_view json, uint32_t& score) {
  // Only the two fields this needs, each a plain JSON value.
  if (json.find("\"verified\":true") == std::string_view::npos) return false;
  const std::size_t at = json.find("\"score\":");
  if (at == std::string_view::npos) return false;
  std::size_t p = at + 8;
  uint64_t value = 0;
  std::size_t digits = 0;
  for (; p < json.size() && json[p] >= '0' && json[p] <= '9' && digits < 10; ++p, ++digits) {
    value = value * 10 + static_cast<uint64_t>(json[p] - '0');
  }
  if (digits == 0 || value > std::numeric_limits<uint32_t>::max()) return false;
  score = static_cast<uint32_t>(value);
  return true;
}

OnlineExchange::Plan OnlineExchange::plan(const ScoreTable& table) const {
  Plan plan;
  plan.rounds = roundsUrl();
  for (int k = 0; k < ScoreTable::kRows; ++k) {
    const ScoreEntry& e = table.entry(k);
    if (!e.unsent) continue;
    plan.submissions.push_back(submissionUrl(e));
    plan.replays.push_back(table.replayOf(e));
    std::size_t length = 0;
    while (length < kMaxNameUnits && e.name[length] != 0) ++length;
    plan.entries.push_back({&e, std::u16string(e.name, length), e.score});
  }
  plan.fetch = baseUrl_;
  return plan;
}

OnlineExchange::Result OnlineExchange::perform(platform::Platform& platform, const Plan& plan,
                                               const platform::HttpLimit& limit) {
  auto givenUp = [&] { return limit.cancelled != nullptr && limit.cancelled->load(std::memory_order_acquire); };
  auto taken = [](int status) { return status >= 200 && status <= 299; };
  Result result;
  bool allTaken = true;
  bool roundsOffered = !plan.rounds.empty();  // until the server says it takes no replays
  for (std::size_t i = 0; i < plan.submissions.size(); ++i) {
    const bool hasReplay = i < plan.replays.size() && !plan.replays[i].empty();
    if (hasReplay && roundsOffered) {
      platform::HttpResponse posted =
          platform.httpPostWithin(plan.rounds, "application/octet-stream", plan.replays[i], kMaxRoundAnswer, limit);
      if (givenUp()) result.outcome = Outcome::Cancelled;
      if (posted.status == 0 || givenUp()) return result;
      uint32_t verifiedScore = 0;
      if (taken(posted.status) && i < plan.entries.size() && readRoundAnswer(posted.body, verifiedScore)) {
        SentEntry sent = plan.entries[i];
        sent.verified = true;
        sent.serverScore = verifiedScore;
        result.acknowledged.push_back(std::move(sent));
        continue;
      }
      // An older server has no rounds: the GET from now on. A replay it
      // refused (or an answer it did not give as a round) goes as the
      // plain score. Anything else (too many requests, a server error)
      // waits for next time.
      const long status = posted.status;
      if (status == 404 || status == 405 || status == 501) {
        roundsOffered = false;
      } else if (status != 422 && status != 413 && !taken(status)) {
        allTaken = false;
        continue;
      }
    }
    // Only a 2xx answer means the server took the score; a refusal (a
    // server error, too many requests) leaves the entry unsent, to go again
    // next time. No answer at all ends the exchange.
    platform::HttpResponse sent = platform.httpGetWithin(plan.submissions[i], 0, limit);
    if (givenUp()) result.outcome = Outcome::Cancelled;
    if (sent.status == 0 || givenUp()) return result;
    if (taken(sent.status) && i < plan.entries.size()) result.acknowledged.push_back(plan.entries[i]);
    else allTaken = false;
  }

  platform::HttpResponse fetched = platform.httpGetWithin(plan.fetch, kMaxResponse, limit);
  if (givenUp()) result.outcome = Outcome::Cancelled;
  if (fetched.status == 0 || givenUp()) return result;
  // Only the server's table is read: an error page (a proxy's, or another
  // web server on that host) must not be taken for names and scores.
  if (!taken(fetched.status)) return result;
  if (fetched.body.size() > kMaxResponse) fetched.body.resize(kMaxResponse);
  result.tableFetched = true;
  result.table = std::move(fetched.body);
  if (allTaken) result.outcome = Outcome::Shared;
  return result;
}

bool OnlineExchange::apply(const Result& result, ScoreTable& table) {
  if (result.outcome == Outcome::Cancelled) return false;
  bool changed = false;
  // A record sent is marked taken only while it still holds what was sent.
  for (const SentEntry& sent : result.acknowledged) {
    for (int k = 0; k < ScoreTable::kRows; ++k) {
      ScoreEntry& e = table.entry(k);
      if (&e != sent.entry || !e.unsent || e.score != sent.score) continue;
      std::size_t length = 0;
      while (length < kMaxNameUnits && e.name[length] != 0) ++length;
      if (std::u16string_view(e.name, length) != sent.name) continue;
      e.unsent = 0;
      changed = true;
      // The server's own count of the round stands for it from now on.
      if (sent.verified && sent.serverScore != e.score) table.replaceScore(&e, sent.serverScore);
      break;
    }
  }
  if (result.tableFetched && applyResponse(result.table, table) > 0) changed = true;
  if (changed) table.markEntriesChanged();
  return changed;
}

OnlineExchange::Outcome OnlineExchange::run(platform::Platform* platform, ScoreTable& table) const {
  if (platform == nullptr) return Outcome::NotShared;
  platform::HttpLimit limit;
  limit.deadline = std::chrono::steady_clock::now() + kDeadline;
  Result result = perform(*platform, plan(table), limit);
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

  struct Row {
    std::u16string name;
    uint32_t score = 0;
    bool unsent = false;
    std::string replay;  // the link to the round's replay, which goes with the row
  };
  std::vector<Row> rows;
  std::size_t p = 0;
  while (rows.size() < static_cast<std::size_t>(kMaxRecords)) {
    std::size_t semicolon = text.find(';', p);
    if (semicolon == std::string_view::npos) break;
    std::size_t comma = text.find(',', semicolon);
    if (comma == std::string_view::npos) break;
    std::u16string name = decodeUtf8(text.substr(semicolon + 1, comma - semicolon - 1));
    if (name.size() > kMaxNameUnits) break;
    rows.push_back({std::move(name), parseScore(text, comma + 1), false, {}});
    p = comma;
  }
  const int taken = static_cast<int>(rows.size());

  auto rowOf = [](const ScoreEntry& e) {
    std::size_t length = 0;
    while (length < kMaxNameUnits && e.name[length] != 0) ++length;
    return Row{std::u16string(e.name, length), e.score, e.unsent != 0, {}};
  };
  // A server record that is one of the entries here (the same name and
  // score) keeps that entry's replay.
  std::vector<std::string> links;
  std::vector<std::string> before;
  for (int k = 0; k < ScoreTable::kRows; ++k) {
    before.push_back(table.entry(k).replay);
    links.push_back(table.entry(k).unsent ? std::string() : table.entry(k).replay);
  }
  for (Row& row : rows) {
    for (int k = 0; k < ScoreTable::kRows; ++k) {
      const ScoreEntry& e = table.entry(k);
      if (links[k].empty() || e.score != row.score || rowOf(e).name != row.name) continue;
      row.replay = std::move(links[k]);
      links[k].clear();
      break;
    }
  }
  // The server's records take the first places, the entries below them
  // stay where they are; every entry still unsent is kept, placed below
  // every row with a higher or equal score.
  std::vector<Row> unsent;
  for (int k = 0; k < ScoreTable::kRows; ++k) {
    const ScoreEntry& e = table.entry(k);
    if (e.unsent) {
      unsent.push_back(rowOf(e));
      unsent.back().replay = e.replay;
    } else if (k >= taken) {
      rows.push_back(rowOf(e));
      rows.back().replay = std::move(links[k]);
      links[k].clear();
    }
  }
  for (Row& row : unsent) {
    auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.score < row.score; });
    rows.insert(at, std::move(row));
  }
  // The lowest rows that the server has (or never needed) make room.
  for (std::size_t k = rows.size(); rows.size() > static_cast<std::size_t>(ScoreTable::kRows) && k-- > 0;) {
    if (!rows[k].unsent) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(k));
  }
  for (int k = 0; k < ScoreTable::kRows && k < static_cast<int>(rows.size()); ++k) {
    ScoreEntry& e = table.entry(k);
    for (std::size_t i = 0; i < 9; ++i) e.name[i] = i < rows[k].name.size() ? rows[k].name[i] : 0;
    e.score = rows[k].score;
    e.unsent = rows[k].unsent ? 1 : 0;
    e.replay = rows[k].replay;
  }
  // A replay whose entry has left the table goes with it.
  for (const std::string& link : before) {
    bool kept = link.empty();
    for (int k = 0; k < ScoreTable::kRows && !kept; ++k) kept = table.entry(k).replay == link;
    if (!kept) table.shelf().remove(link);
  }

  if (taken == kMaxRecords) {
    table.prepareAllRows();
  } else {
    // The replaced rows show their new names and scores at once; the list
    // stays where the player left it.
    for (int r = 0; r < ScoreTable::kRows; ++r) table.prepareRow(r);
  }
  return taken;
}
