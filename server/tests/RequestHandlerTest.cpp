// Answers of the score server, read the way the game reads them: a fetch
// gives 100 ";NAME,SCORE" records, highest first, within the 8191 bytes the
// game reads; a submission is answered once it is stored; bad input stores
// nothing.
#include "server/RequestHandler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The score path the game calls: without a query it fetches the table, and with myname and myscore
// it submits a score.
const std::string kBase = "/Kelo/updateScore_ppc.php";

// The game's reading of a fetched table: records start at ";", the name ends
// at ",", the score is the decimal number after it; at most 100 records.
std::vector<ScoreRecord> readLikeTheGame(const std::string &answer) {
  std::vector<ScoreRecord> rows;
  std::string text = answer.substr(0, 8191);
  std::size_t p = 0;
  while (rows.size() < 100) {
    std::size_t semi = text.find(';', p);
    if (semi == std::string::npos) break;
    std::size_t comma = text.find(',', semi);
    if (comma == std::string::npos) break;
    std::string name = text.substr(semi + 1, comma - semi - 1);
    if (name.size() > 8) break;
    rows.push_back(ScoreRecord{name, static_cast<std::uint32_t>(std::atol(text.c_str() + comma + 1))});
    p = comma;
  }
  return rows;
}

std::string submission(const std::string &name, std::uint32_t score) {
  return kBase + "?myname=" + name + "&myscore=" + std::to_string(score);
}

class RequestHandlerTest : public ::testing::Test {
protected:
  // Each test gets a fresh in-memory store, so the table starts as the defaults.
  void SetUp() override { ASSERT_TRUE(store.open(":memory:")); }
  ScoreStore store;
  // Declared after store, so the handler is built on a store that already exists.
  RequestHandler handler{store};
};

TEST_F(RequestHandlerTest, FetchOfNewServerIsTheDefaultTable) {
  Reply reply = handler.handle(kBase);
  ASSERT_EQ(reply.status, 200);
  std::string expected;
  // The defaults run from 10000 (k=0) down to 100 (k=99), in steps of 100.
  for (int k = 0; k < 100; ++k) expected += ";VORNAX," + std::to_string(10000 - 100 * k);
  EXPECT_EQ(reply.body, expected);
  // An empty query is answered like no query.
  EXPECT_EQ(handler.handle(kBase + "?").body, expected);
}

TEST_F(RequestHandlerTest, SubmissionIsAnsweredAndShowsInTheNextFetch) {
  Reply first = handler.handle(kBase);
  Reply sent = handler.handle(submission("ZOE", 10000));
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(sent.body, "OK\n");
  std::vector<ScoreRecord> rows = readLikeTheGame(handler.handle(kBase).body);
  ASSERT_EQ(rows.size(), 100u);
  // Equal to the best default, so right below it.
  EXPECT_EQ(rows[0], (ScoreRecord{"VORNAX", 10000}));
  EXPECT_EQ(rows[1], (ScoreRecord{"ZOE", 10000}));
  // ZOE's row pushes the last default (100) out, so the hundredth row is now 200.
  EXPECT_EQ(rows[99], (ScoreRecord{"VORNAX", 200}));
  EXPECT_NE(first.body, handler.handle(kBase).body);
}

TEST_F(RequestHandlerTest, ResentEntryIsAcknowledgedButListedOnce) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(handler.handle(submission("AGAIN", 20000)).status, 200);
  std::vector<ScoreRecord> rows = readLikeTheGame(handler.handle(kBase).body);
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(rows[0], (ScoreRecord{"AGAIN", 20000}));
  EXPECT_EQ(rows[1], (ScoreRecord{"VORNAX", 10000}));
  // Three sends leave 101 rows: the 100 defaults and one AGAIN.
  EXPECT_EQ(store.rowCount(), 101);
}

TEST_F(RequestHandlerTest, FullestTableFitsTheGamesReadAndParsesBack) {
  std::vector<ScoreRecord> sent;
  for (int i = 0; i < 100; ++i) {
    // Each name is "ABCDEF" plus two letters, 8 characters (i=27 gives "ABCDEFBB"); scores run
    // from 999999 down to 999900, so each record is 1 + 8 + 1 + 6 = 16 bytes.
    std::string name = "ABCDEF" + std::string(1, static_cast<char>('A' + i / 26)) + std::string(1, static_cast<char>('A' + i % 26));
    std::uint32_t score = 999999 - static_cast<std::uint32_t>(i);
    sent.push_back(ScoreRecord{name, score});
    ASSERT_EQ(handler.handle(submission(name, score)).status, 200);
  }
  Reply reply = handler.handle(kBase);
  EXPECT_EQ(reply.body.size(), 100u * 16u);
  EXPECT_LE(reply.body.size(), 8191u);
  EXPECT_EQ(readLikeTheGame(reply.body), sent);
}

TEST_F(RequestHandlerTest, BadInputIsAnswered400AndStoresNothing) {
  // A name over 8 characters, scores of 0 and 1000000, a missing score, an extra parameter,
  // escaped quote and semicolon, a broken escape, and a 300-digit score.
  const std::vector<std::string> targets = {
      kBase + "?myname=toolongname&myscore=5",
      kBase + "?myname=A&myscore=0",
      kBase + "?myname=A&myscore=1000000",
      kBase + "?myname=A",
      kBase + "?myname=A&myscore=5&extra=1",
      kBase + "?myname=A%27%3B&myscore=5",
      kBase + "?myname=A%2&myscore=5",
      kBase + "?myname=A&myscore=" + std::string(300, '9'),
  };
  std::string before = handler.handle(kBase).body;
  for (const std::string &target : targets) {
    Reply reply = handler.handle(target);
    EXPECT_EQ(reply.status, 400) << target;
    EXPECT_EQ(reply.body.rfind("bad request", 0), 0u) << reply.body;
  }
  // Only the 100 default rows remain, and the fetched table is unchanged.
  EXPECT_EQ(store.rowCount(), 100);
  EXPECT_EQ(handler.handle(kBase).body, before);
}

TEST_F(RequestHandlerTest, EachPathHasItsAnswer) {
  struct Case {
    std::string target;
    int status;
    std::string contentType;
    std::string bodyStart;
  };
  const std::vector<Case> cases = {
      {"/", 200, "text/html; charset=utf-8", "<!DOCTYPE html>"},
      {"/Kelo/", 200, "text/html; charset=utf-8", "<!DOCTYPE html>"},
      {"/?utm=x", 200, "text/html; charset=utf-8", "<!DOCTYPE html>"},
      {"/api/scores", 200, "application/json", "{\"scores\":[{\"rank\":1,\"name\":\"VORNAX\",\"score\":10000,\"verified\":false},"},
      {"/healthz", 200, "text/plain", "ok"},
      // Without a server's counters there is nothing to show.
      {"/metrics", 404, "text/plain", "not found"},
      // The game's folder without its slash leads on to it.
      {"/Kelo", 301, "text/plain", "moved to /Kelo/"},
      // The game's icon, painted by our generator.
      {"/favicon.png", 200, "image/png", "\x89PNG\r\n\x1a\n"},
      {"/favicon.ico", 200, "image/png", "\x89PNG\r\n\x1a\n"},
      {"/index.html", 404, "text/plain", "not found"},
      {"/api/scores/", 404, "text/plain", "not found"},
      {"/Kelo/updateScore.php?myname=A&myscore=5", 404, "text/plain", "not found"},
      // Replays are posted there, never fetched; a round not stored is not found.
      {"/api/rounds", 405, "text/plain", "method not allowed: POST"},
      {"/api/rounds/12", 404, "text/plain", "no such round"},
      {"/api/rounds/012", 404, "text/plain", "not found"},
  };
  for (const Case &c : cases) {
    Reply reply = handler.handle(c.target);
    EXPECT_EQ(reply.status, c.status) << c.target;
    EXPECT_EQ(reply.contentType, c.contentType) << c.target;
    EXPECT_EQ(reply.body.rfind(c.bodyStart, 0), 0u) << c.target << ": " << reply.body.substr(0, 80);
  }
  EXPECT_EQ(store.rowCount(), 100);
}

TEST_F(RequestHandlerTest, PageAndJsonFollowTheTable) {
  ASSERT_EQ(handler.handle(submission("TOP", 20000)).status, 200);
  // A submission leaves the page to be built again from the store; the reading after it is
  // answered from memory.
  EXPECT_FALSE(handler.answersAtOnce("/")) << "the table changed since it was last read";
  std::string page = handler.handle("/").body;
  EXPECT_TRUE(handler.answersAtOnce("/")) << "a second reading comes from memory";
  EXPECT_NE(page.find("<td class=\"name\">TOP</td><td class=\"score\">20000</td>"), std::string::npos);
  EXPECT_EQ(handler.handle("/api/scores").body.rfind("{\"scores\":[{\"rank\":1,\"name\":\"TOP\",\"score\":20000,\"verified\":false},", 0), 0u);
  // A new row makes the kept table stale.
  ASSERT_EQ(handler.handle(submission("NEWER", 30000)).status, 200);
  EXPECT_FALSE(handler.answersAtOnce("/api/scores"));
  EXPECT_EQ(handler.handle("/api/scores").body.rfind("{\"scores\":[{\"rank\":1,\"name\":\"NEWER\"", 0), 0u);
  // Submissions always need the store.
  EXPECT_FALSE(handler.answersAtOnce(submission("X", 1)));
}

TEST_F(RequestHandlerTest, RefusedSubmissionIsAnswered429AndNotStored) {
  int asked = 0;
  // The gate is asked once per submission, sets the wait in retryAfter, and refuses by returning
  // false.
  RequestHandler::SubmitGate refuse = [&](int &retryAfter) {
    ++asked;
    retryAfter = 17;
    return false;
  };
  Reply reply = handler.handle(submission("LIMIT", 5), refuse);
  EXPECT_EQ(reply.status, 429);
  EXPECT_EQ(reply.retryAfter, 17);
  EXPECT_FALSE(store.contains("LIMIT", 5));
  // Only valid submissions count against the rate.
  EXPECT_EQ(handler.handle(kBase, refuse).status, 200);
  EXPECT_EQ(handler.handle(kBase + "?myname=bad&myscore=5", refuse).status, 400);
  // A fetch and a bad submission never consult the gate, so it was asked only once.
  EXPECT_EQ(asked, 1);
}

TEST(RequestHandlerStorage, StoreFailureIsNotAcknowledged) {
  // Never opened, so every store call in this test fails.
  ScoreStore closed; // never opened: every write and read fails
  RequestHandler handler(closed);
  EXPECT_EQ(handler.handle(submission("LOST", 5)).status, 500);
  EXPECT_EQ(handler.handle(kBase).status, 500);
  EXPECT_EQ(handler.handle("/").status, 500);
  // The health check answers 503 where the other failing requests give 500.
  EXPECT_EQ(handler.handle("/healthz").status, 503);
}

} // namespace
