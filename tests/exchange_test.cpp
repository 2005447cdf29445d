// The online score exchange: the answer's parsing, the submissions and the
// fetch against a stand-in score server on a loopback port, the failures
// that end an exchange, and the server setting.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppGameContext.h"
#include "scores/ExchangeWorker.h"
#include "scores/NameText.h"
#include "scores/OnlineExchange.h"
#include "scores/ScoreServer.h"
#include "scores/ScoreTable.h"
#include "score_test_support.h"

namespace {

using scoretest::ProgramFolder;
using scoretest::TestServer;

std::u16string nameOf(const ScoreEntry& e) {
  std::u16string s;
  for (int i = 0; i < 9 && e.name[i] != 0; ++i) s += e.name[i];
  return s;
}

void setName(ScoreEntry& e, std::u16string_view name) {
  for (std::size_t i = 0; i < 9; ++i) e.name[i] = i < name.size() ? name[i] : 0;
}

// Points the exchange at a server for the length of a test.
class ServerSetting {
 public:
  explicit ServerSetting(const std::string& server) : previous_(scoreServer()) { EXPECT_TRUE(setScoreServer(server)); }
  // Back to what was set before, none included.
  ~ServerSetting() {
    if (previous_.empty()) clearScoreServer();
    else setScoreServer(previous_);
  }

 private:
  std::string previous_;
};

std::string records(int count, int firstScore) {
  std::string text;
  for (int i = 0; i < count; ++i) text += ";R" + std::to_string(i) + "," + std::to_string(firstScore - i);
  return text;
}

// --- parsing, through a server -------------------------------------------

struct ResponseCase {
  const char* what;
  std::string text;
  int taken;                   // records taken
  std::u16string names[2];     // entries 0 and 1 after the exchange
  uint32_t scores[2];
};

class ExchangeResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(ExchangeResponse, ServedAnswerReplacesEntriesInPlace) {
  const ResponseCase& c = GetParam();
  ProgramFolder home;
  TestServer server;
  server.serveScores(c.text);
  ServerSetting setting(server.hostPort());
  ScoreTable table(appContext());
  table.setScrollMode(ScoreTable::ScrollDown);
  for (int i = 0; i < 4; ++i) table.scrollStep();
  const ScoreEntry* records[3] = {&table.entry(0), &table.entry(1), &table.entry(2)};

  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);

  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(nameOf(table.entry(i)), c.names[i]) << "entry " << i;
    EXPECT_EQ(table.entry(i).score, c.scores[i]) << "entry " << i;
    EXPECT_EQ(table.entry(i).unsent, 0) << "entry " << i;
    EXPECT_EQ(&table.entry(i), records[i]);  // replaced in place, not re-sorted
  }
  EXPECT_EQ(&table.entry(2), records[2]);
  EXPECT_EQ(table.entry(2).score, 9800u);
  EXPECT_EQ(table.topRow(), 4);  // fewer than 100 records leave the view where it was
  // The replaced rows show their new scores at once.
  if (c.taken > 0) {
    uint32_t s = c.scores[0];
    EXPECT_EQ(table.entry(0).scoreDigits[5], s == 0 ? -1 : static_cast<int32_t>(s % 10));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExchangeResponse,
    ::testing::Values(
        ResponseCase{"two_records", ";A,1;B,2", 2, {u"A", u"B"}, {1, 2}},
        ResponseCase{"nine_letter_name_stops", ";ABCDEFGHI,900", 0, {u"VORNAX", u"VORNAX"}, {10000, 9900}},
        ResponseCase{"empty_name", ";,50", 1, {u"", u"VORNAX"}, {50, 9900}},
        ResponseCase{"score_ends_at_non_digit", ";ABC,12x;", 1, {u"ABC", u"VORNAX"}, {12, 9900}},
        ResponseCase{"text_before_and_after", "hello;AAA,5230;BBB,4100 trailing", 2, {u"AAA", u"BBB"}, {5230, 4100}},
        ResponseCase{"empty_answer", "", 0, {u"VORNAX", u"VORNAX"}, {10000, 9900}},
        ResponseCase{"no_comma", ";AAA", 0, {u"VORNAX", u"VORNAX"}, {10000, 9900}},
        ResponseCase{"second_record_cut", ";AAA,7;BBB", 1, {u"AAA", u"VORNAX"}, {7, 9900}},
        ResponseCase{"zero_byte_ends_the_text", std::string(";AAA,7\0;BBB,8", 13), 1, {u"AAA", u"VORNAX"}, {7, 9900}},
        ResponseCase{"no_digits_is_zero", ";AAA,;BBB,3", 2, {u"AAA", u"BBB"}, {0, 3}},
        ResponseCase{"utf8_names", ";\xC3\x84\xC3\x96,5;\xE2\x82\xAC_,6", 2, {u"\u00C4\u00D6", u"\u20AC_"}, {5, 6}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ExchangeFetch, HundredRecordsReplaceTheWholeTableAndReturnToTheTop) {
  ProgramFolder home;
  TestServer server;
  server.serveScores(records(101, 90000) + ";EXTRA,1");
  ServerSetting setting(server.hostPort());
  ScoreTable table(appContext());
  table.setScrollMode(ScoreTable::ScrollDown);
  for (int i = 0; i < 30; ++i) table.scrollStep();
  table.entry(99).unsent = 1;
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
  for (int k = 0; k < 100; ++k) {
    std::string expected = "R" + std::to_string(k);
    EXPECT_EQ(nameOf(table.entry(k)), std::u16string(expected.begin(), expected.end()));
    EXPECT_EQ(table.entry(k).score, 90000u - k);
    EXPECT_EQ(table.entry(k).unsent, 0);
  }
  EXPECT_EQ(table.topRow(), 0);
  EXPECT_EQ(table.entry(0).scoreDigits[0], -1);
  EXPECT_EQ(table.entry(0).scoreDigits[1], 9);
  EXPECT_EQ(table.entry(99).nameGlyphs[0][0], 1);  // "R" drawn from the cache
}

// The answer is read up to 8191 bytes: a record that straddles the cut is
// read as far as it got.
TEST(ExchangeFetch, AnswerIsCutAfter8191Bytes) {
  ProgramFolder home;
  TestServer server;
  std::string text = ";A,1" + std::string(8191 - 4 - 7, ' ') + ";ABC,12" + "345;B,2";
  ASSERT_EQ(text.find("345"), 8191u);
  server.serveScores(text);
  ServerSetting setting(server.hostPort());
  ScoreTable table(appContext());
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
  EXPECT_EQ(nameOf(table.entry(1)), u"ABC");
  EXPECT_EQ(table.entry(1).score, 12u);
  EXPECT_EQ(nameOf(table.entry(2)), u"VORNAX");
  ASSERT_EQ(home.platform().requestCaps.size(), 1u);
  EXPECT_EQ(home.platform().requestCaps[0], 8191u);
}

// A page that is not the server's table (an error page of whatever answers
// on that host) is not read into the table.
TEST(ExchangeFetch, ErrorAnswerIsNotTakenForScores) {
  ProgramFolder home;
  TestServer server;
  server.serveScores(";A,1;B,2", 404);
  ServerSetting setting(server.hostPort());
  ScoreTable table(appContext());
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
  EXPECT_EQ(nameOf(table.entry(0)), u"VORNAX");
  EXPECT_EQ(table.entry(0).score, 10000u);
  EXPECT_EQ(server.seen().size(), 1u);
}

// --- submissions -------------------------------------------------------------

TEST(ExchangeSubmit, DefaultTableOnlyFetches) {
  ProgramFolder home;
  TestServer server;
  server.serveScores(";A,1");
  ServerSetting setting(server.hostPort());
  ScoreTable table(appContext());
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/Kelo/updateScore_ppc.php");
  EXPECT_FALSE(seen[0].hasQuery);
  EXPECT_EQ(seen[0].userAgent, "VexomHttp");
  EXPECT_EQ(seen[0].cacheControl, "no-cache");
  EXPECT_EQ(seen[0].pragma, "no-cache");
}

TEST(ExchangeSubmit, UnsentEntriesGoInTableOrderThenTheFetch) {
  ProgramFolder home;
  TestServer server;
  server.serveScores(";NEW,20000;VORNAX,10000");
  ServerSetting setting(server.hostPort());
  ScoreTable table(appContext());
  table.entry(3).unsent = 1;
  setName(table.entry(3), u"AL_X.");
  table.entry(40).unsent = 1;
  setName(table.entry(40), u"B");
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);

  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].target, "/Kelo/updateScore_ppc.php?myname=AL_X.&myscore=9700");
  EXPECT_EQ(seen[1].target, "/Kelo/updateScore_ppc.php?myname=B&myscore=6000");
  EXPECT_FALSE(seen[2].hasQuery);
  for (const auto& s : seen) EXPECT_EQ(s.userAgent, "VexomHttp");
  EXPECT_EQ(home.platform().requestCaps, (std::vector<std::size_t>{0, 0, 8191}));
  // The server took both (it answered 2xx): neither is sent again, and
  // below the two fetched records they stay where they were.
  EXPECT_EQ(table.entry(3).unsent, 0);
  EXPECT_EQ(table.entry(40).unsent, 0);
  EXPECT_EQ(nameOf(table.entry(3)), u"AL_X.");
  EXPECT_EQ(nameOf(table.entry(40)), u"B");
  EXPECT_EQ(table.entry(0).unsent, 0);
}

TEST(ExchangeSubmit, NamesAreUtf8PercentEncoded) {
  ProgramFolder home;
  TestServer server;
  server.serveScores("");
  ServerSetting setting(server.hostPort());
  ScoreTable table(appContext());
  table.entry(0).unsent = 1;
  setName(table.entry(0), u"a b&=\u00E9\U0001F600");
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "/Kelo/updateScore_ppc.php?myname=a%20b%26%3D%C3%A9%F0%9F%98%80&myscore=10000");
  EXPECT_EQ(seen[0].name, "a b&=\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(seen[0].score, "10000");
}

// A submission answered with an error does not end the exchange, but the
// entry stays unsent and in the table, sorted in with the fetched records.
TEST(ExchangeSubmit, ARefusedSubmissionStaysUnsentAndTheTableStillComes) {
  ProgramFolder home;
  TestServer server;
  server.server().Get("/Kelo/updateScore_ppc.php", [&](const httplib::Request& req, httplib::Response& res) {
    server.record(req);
    if (req.has_param("myname")) {
      res.status = 500;
    } else {
      res.set_content(";X,5", "text/plain");
    }
  });
  ServerSetting setting(server.hostPort());
  ScoreTable table(appContext());
  table.entry(1).unsent = 1;
  table.entry(2).unsent = 1;
  EXPECT_EQ(OnlineExchange(scoreServerBaseUrl()).run(gInstance, table), OnlineExchange::Outcome::NotShared);
  EXPECT_EQ(server.seen().size(), 3u);
  EXPECT_EQ(table.entry(0).score, 9900u);
  EXPECT_EQ(table.entry(0).unsent, 1);
  EXPECT_EQ(table.entry(1).score, 9800u);
  EXPECT_EQ(table.entry(1).unsent, 1);
  EXPECT_EQ(nameOf(table.entry(2)), u"X");
  EXPECT_EQ(table.entry(3).score, 9700u);
}

// The second of three submissions gets no answer: the third is not sent,
// nothing is fetched; only the first, which the server took, is no longer
// unsent.
TEST(ExchangeSubmit, FailedSubmissionEndsTheExchange) {
  ProgramFolder home;
  ScoreTable table(appContext());
  for (int k : {5, 6, 7}) table.entry(k).unsent = 1;
  int calls = 0;
  home.platform().scriptedHttp = [&](const std::string&, std::size_t) {
    platform::HttpResponse r;
    r.status = ++calls == 2 ? 0 : 200;
    r.body = ";A,1";
    return r;
  };
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
  const auto& urls = home.platform().requests;
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_NE(urls[0].find("myscore=9500"), std::string::npos);
  EXPECT_NE(urls[1].find("myscore=9400"), std::string::npos);
  EXPECT_EQ(table.entry(5).unsent, 0);
  for (int k : {6, 7}) EXPECT_EQ(table.entry(k).unsent, 1);
  EXPECT_EQ(nameOf(table.entry(0)), u"VORNAX");
}

// A server that sends its answer's head (and perhaps a first piece of its
// body) and then nothing: the first submission gets no whole answer, so the
// exchange ends there instead of feeding the next entries into the same
// stall one time-out after another.
TEST(ExchangeSubmit, ServerThatStallsAfterItsHeadEndsTheExchangeAtTheFirstRequest) {
  for (bool firstPiece : {false, true}) {
    SCOPED_TRACE(firstPiece ? "head and a first piece" : "head only");
    ProgramFolder home;
    scoretest::Gate gate;
    TestServer server;
    server.server().Get("/Kelo/updateScore_ppc.php", [&](const httplib::Request& req, httplib::Response& res) {
      server.record(req);
      res.set_content_provider(100, "text/plain", [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (firstPiece && offset == 0) {
          sink.write("OK", 2);
          return true;
        }
        gate.wait(std::chrono::seconds(60));
        return false;
      });
    });
    ServerSetting setting(server.hostPort());
    ScoreTable table(appContext());
    for (int k : {2, 3, 4, 5}) table.entry(k).unsent = 1;
    OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
    gate.open();
    EXPECT_EQ(server.seen().size(), 1u);
    for (int k : {2, 3, 4, 5}) EXPECT_EQ(table.entry(k).unsent, 1) << k;
    EXPECT_EQ(nameOf(table.entry(0)), u"VORNAX");
  }
}

// One deadline for the whole exchange, however many entries wait: a server
// that takes its time over each answer gets only the submissions that fit,
// the exchange ends unshared, and the table is left as it was.
TEST(ExchangeSubmit, OneDeadlineForTheWholeExchange) {
  ProgramFolder home;
  TestServer server;
  server.server().Get("/Kelo/updateScore_ppc.php", [&](const httplib::Request& req, httplib::Response& res) {
    server.record(req);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    res.set_content("OK", "text/plain");
  });
  ServerSetting setting(server.hostPort());
  ScoreTable table(appContext());
  for (int k = 0; k < 40; ++k) table.entry(k).unsent = 1;
  OnlineExchange exchange(scoreServerBaseUrl());
  platform::HttpLimit limit;
  limit.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
  OnlineExchange::Result result = OnlineExchange::perform(home.platform(), exchange.plan(table), limit);
  EXPECT_EQ(result.outcome, OnlineExchange::Outcome::NotShared);
  EXPECT_TRUE(result.table.empty());
  std::size_t seen = server.seen().size();
  EXPECT_GE(seen, 2u);
  EXPECT_LE(seen, 6u) << "a second's worth of 200 ms answers, not all forty";
  for (const auto& request : server.seen()) EXPECT_TRUE(request.hasQuery) << "the fetch never came";
  for (int k = 0; k < 40; ++k) EXPECT_EQ(table.entry(k).unsent, 1);
}

// The plan is the table's unsent entries in order and the fetch; a
// cancelled exchange comes back as such and is applied as nothing.
TEST(ExchangeSubmit, PlanAndCancelledResult) {
  ProgramFolder home;
  ScoreTable table(appContext());
  table.entry(7).unsent = 1;
  setName(table.entry(7), u"ZOE");
  table.entry(3).unsent = 1;
  setName(table.entry(3), u"AL");
  OnlineExchange exchange("http://h/Kelo/updateScore_ppc.php");
  OnlineExchange::Plan plan = exchange.plan(table);
  EXPECT_EQ(plan.submissions, (std::vector<std::string>{"http://h/Kelo/updateScore_ppc.php?myname=AL&myscore=9700",
                                                        "http://h/Kelo/updateScore_ppc.php?myname=ZOE&myscore=9300"}));
  EXPECT_EQ(plan.fetch, "http://h/Kelo/updateScore_ppc.php");

  std::atomic<bool> cancelled{false};
  home.platform().scriptedHttp = [&](const std::string&, std::size_t) {
    cancelled = true;  // the player left while this request was on its way
    platform::HttpResponse r;
    r.status = 200;
    r.body = ";X,1";
    return r;
  };
  platform::HttpLimit limit;
  limit.cancelled = &cancelled;
  OnlineExchange::Result result = OnlineExchange::perform(home.platform(), plan, limit);
  EXPECT_EQ(result.outcome, OnlineExchange::Outcome::Cancelled);
  EXPECT_EQ(home.platform().requests.size(), 1u);
  OnlineExchange::apply(result, table);
  EXPECT_EQ(nameOf(table.entry(0)), u"VORNAX");
}

TEST(ExchangeSubmit, NoServerListeningChangesNothing) {
  ProgramFolder home;
  int port;
  {
    TestServer gone;
    port = gone.port();
  }
  ServerSetting setting("127.0.0.1:" + std::to_string(port));
  ScoreTable table(appContext());
  table.entry(10).unsent = 1;
  table.entry(11).unsent = 1;
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
  EXPECT_EQ(home.platform().requests.size(), 1u);  // the first refusal ends it
  EXPECT_EQ(table.entry(10).unsent, 1);
  EXPECT_EQ(nameOf(table.entry(0)), u"VORNAX");
}

TEST(ExchangeSubmit, WithoutAPlatformNothingHappens) {
  ProgramFolder home;
  ScoreTable table(appContext());
  table.entry(0).unsent = 1;
  platform::Platform* saved = gInstance;
  gInstance = nullptr;
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
  gInstance = saved;
  EXPECT_TRUE(home.platform().requests.empty());
  EXPECT_EQ(table.entry(0).unsent, 1);
}

// --- the worker thread ----------------------------------------------------

// The worker hands back nothing while the server sits on a request, drops
// the result of a cancelled exchange, takes a new exchange once the
// cancelled one's thread has ended, and hands that one's result back once.
TEST(ExchangeWorkerThread, CancelThenANewExchange) {
  ProgramFolder home;
  scoretest::Gate gate;
  TestServer silent;
  silent.server().Get("/Kelo/updateScore_ppc.php", [&](const httplib::Request& req, httplib::Response&) {
    silent.record(req);
    gate.wait(std::chrono::seconds(30));
  });
  TestServer answering;
  answering.serveScores(";NEW,20000");
  ScoreTable table(appContext());
  table.entry(9).unsent = 1;

  ExchangeWorker worker;
  ASSERT_TRUE(worker.start(home.platform(), OnlineExchange(silent.url("/Kelo/updateScore_ppc.php")).plan(table)));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (silent.seen().empty() && std::chrono::steady_clock::now() < until) {
    EXPECT_FALSE(worker.poll(false).has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(silent.seen().size(), 1u);
  EXPECT_FALSE(worker.poll(false).has_value());
  worker.cancel();
  EXPECT_FALSE(worker.poll(false).has_value());

  OnlineExchange::Plan second = OnlineExchange(answering.url("/Kelo/updateScore_ppc.php")).plan(table);
  bool started = false;
  until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!(started = worker.start(home.platform(), second)) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(started) << "the cancelled exchange's thread ended";
  std::optional<OnlineExchange::Result> result = worker.poll(true);
  gate.open();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->outcome, OnlineExchange::Outcome::Shared);
  EXPECT_EQ(result->table, ";NEW,20000");
  EXPECT_FALSE(worker.poll(true).has_value()) << "handed back once";
  EXPECT_EQ(silent.seen().size(), 1u) << "the cancelled exchange sent nothing more";
  EXPECT_EQ(answering.seen().size(), 2u);
  EXPECT_EQ(table.entry(9).unsent, 1) << "the worker never touches the table";
}

// --- the parts on their own -------------------------------------------------

TEST(ExchangeParse, ScoreReadsLikeTheCLibrary) {
  struct Case { std::string text; uint32_t score; };
  const Case cases[] = {{"12", 12},        {"12x", 12},          {" \t\n+7;", 7},
                        {"", 0},           {"x1", 0},            {"-", 0},
                        {"-5", 4294967291u}, {"4294967295", 2147483647u}, {"99999999999999999999", 2147483647u},
                        {"-99999999999", 2147483648u}, {"2147483647", 2147483647u}, {"007", 7}};
  for (const Case& c : cases) EXPECT_EQ(OnlineExchange::parseScore(c.text, 0), c.score) << '"' << c.text << '"';
}

TEST(ExchangeParse, NameLengthCountsUtf16Units) {
  ProgramFolder home;
  ScoreTable table(appContext());
  // Eight two-byte characters are eight units; a ninth is one too many.
  std::string eight, nine;
  for (int i = 0; i < 8; ++i) eight += "\xC3\xA9";
  nine = eight + "\xC3\xA9";
  EXPECT_EQ(OnlineExchange::applyResponse(";" + eight + ",1;" + nine + ",2", table), 1);
  EXPECT_EQ(nameOf(table.entry(0)), std::u16string(8, u'\u00E9'));
  EXPECT_EQ(nameOf(table.entry(1)), u"VORNAX");
  // A character beyond U+FFFF takes two units.
  EXPECT_EQ(OnlineExchange::applyResponse(";ABCDEFG\xF0\x9F\x98\x80,3", table), 0);
}

TEST(ExchangeParse, MoreThanAHundredRecordsUseTheFirstHundred) {
  ProgramFolder home;
  ScoreTable table(appContext());
  EXPECT_EQ(OnlineExchange::applyResponse(records(150, 1000), table), 100);
  EXPECT_EQ(table.entry(99).score, 901u);
}

TEST(ExchangeText, Utf8DecodingReplacesBadSequences) {
  struct Case { std::string in; std::u16string out; };
  const Case cases[] = {
      {"AZ_.", u"AZ_."},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xFF", u"\uFFFD"},
      {"\xC3", u"\uFFFD"},                  // cut short at the end
      {"\xE2\x82" "A", u"\uFFFD" "A"},      // cut short before a letter
      {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out);
}

TEST(ExchangeText, QueryEncodingOfUtf16) {
  EXPECT_EQ(encodeQueryValue(u"AZ_.az09-~"), "AZ_.az09-~");
  EXPECT_EQ(encodeQueryValue(u"A B+/?#%"), "A%20B%2B%2F%3F%23%25");
  EXPECT_EQ(encodeQueryValue(u"\u00FC\u20AC"), "%C3%BC%E2%82%AC");
  EXPECT_EQ(encodeQueryValue(u"\U0001F600"), "%F0%9F%98%80");
  EXPECT_EQ(encodeQueryValue(std::u16string(1, char16_t(0xD800)) + u"A"), "%EF%BF%BDA");  // lone surrogate
}

// --- the server setting ------------------------------------------------------

TEST(ScoreServerSetting, AcceptsHostsAndPortsOnly) {
  struct Case { const char* server; bool ok; };
  const Case cases[] = {{"localhost", true},        {"scores.example.org", true}, {"127.0.0.1:8080", true},
                        {"[::1]", true},            {"[::1]:80", true},           {"a-b.c:65535", true},
                        {"", false},                {"host:", false},             {"host:0", false},
                        {"host:65536", false},      {"host:80x", false},          {"user@host", false},
                        {"host/path", false},       {"host?q=1", false},          {"host#x", false},
                        {"ho st", false},           {"-host", false},             {"host-", false},
                        {"a..b", false},            {".host", false},             {"[::1", false},
                        {"[::1]x", false},          {"[zz]", false},              {"http://host", false},
                        {"host\r\nX: y", false},    {"h:1:2", false}};
  for (const Case& c : cases) EXPECT_EQ(isValidScoreServer(c.server), c.ok) << c.server;
}

TEST(ScoreServerSetting, RefusedValueKeepsTheSettingAndTheUrlIsBuiltFromIt) {
  std::string previous = scoreServer();
  EXPECT_TRUE(setScoreServer("example.net:8080"));
  EXPECT_FALSE(setScoreServer("evil.net/x?"));
  EXPECT_EQ(scoreServer(), "example.net:8080");
  EXPECT_EQ(scoreServerBaseUrl(), "http://example.net:8080/Kelo/updateScore_ppc.php");
  setenv(kScoreServerVariable, "10.0.0.2:9000", 1);
  EXPECT_TRUE(scoreServerFromEnvironment());
  EXPECT_EQ(scoreServer(), "10.0.0.2:9000");
  setenv(kScoreServerVariable, "bad host", 1);
  EXPECT_FALSE(scoreServerFromEnvironment());
  EXPECT_EQ(scoreServer(), "10.0.0.2:9000");
  unsetenv(kScoreServerVariable);
  EXPECT_FALSE(scoreServerFromEnvironment());
  if (previous.empty()) clearScoreServer();
  else setScoreServer(previous);
}

// A stock install names no server: there is nothing to ask, no URL, and
// nothing but a valid setting takes its place.
TEST(ScoreServerSetting, NoneUntilOneIsSet) {
  std::string previous = scoreServer();
  clearScoreServer();
  EXPECT_EQ(scoreServer(), "");
  EXPECT_EQ(scoreServerBaseUrl(), "");
  EXPECT_FALSE(setScoreServer(""));
  EXPECT_EQ(scoreServerBaseUrl(), "");
  EXPECT_TRUE(setScoreServer("localhost"));
  EXPECT_EQ(scoreServerBaseUrl(), "http://localhost/Kelo/updateScore_ppc.php");
  if (previous.empty()) clearScoreServer();
  else setScoreServer(previous);
}

}  // namespace

// --- refused submissions ---------------------------------------------------

// Only a 2xx answer means the server took a score. A refused one (a server
// error, too many requests, a proxy's page) stays unsent and stays in the
// table whatever the fetched table holds, and the exchange does not report
// itself as shared.
TEST(ExchangeRefusal, AScoreTheServerRefusedIsKeptAndNotCountedAsShared) {
  struct Case {
    const char* what;
    int submitStatus;  // the answer to the submission of ZED 9950
    bool taken;
  };
  const Case cases[] = {
      {"taken (200)", 200, true}, {"taken (201)", 201, true},     {"server error", 500, false},
      {"too many requests", 429, false}, {"not found", 404, false}, {"redirect", 302, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder home;
    TestServer server;
    const int status = c.submitStatus;
    server.server().Get("/Kelo/updateScore_ppc.php", [&server, status](const httplib::Request& req,
                                                                        httplib::Response& res) {
      server.record(req);
      if (req.has_param("myscore")) {
        res.status = status;
        res.set_content("no", "text/plain");
      } else {
        // A full table of the server's, every score above the refused one.
        res.set_content(records(100, 99000), "text/plain");
      }
    });
    ServerSetting setting(server.hostPort());
    ScoreTable table(appContext());
    table.insert(u"ZED", 9950);

    const OnlineExchange::Outcome outcome = OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);

    int at = -1;
    for (int k = 0; k < ScoreTable::kRows; ++k) {
      if (nameOf(table.entry(k)) == u"ZED") at = k;
    }
    if (c.taken) {
      EXPECT_EQ(outcome, OnlineExchange::Outcome::Shared);
      // The server has it; its table (all above it) stands alone.
      EXPECT_EQ(at, -1);
      EXPECT_EQ(table.entry(0).score, 99000u);
      EXPECT_EQ(table.entry(99).score, 99000u - 99);
    } else {
      EXPECT_EQ(outcome, OnlineExchange::Outcome::NotShared) << "a refused score reported as shared";
      // Kept, unsent, below every higher score; the server's lowest made room.
      ASSERT_EQ(at, 99) << "the refused score was wiped by the fetched table";
      EXPECT_EQ(table.entry(99).unsent, 1) << "the refused entry counts as sent";
      EXPECT_EQ(table.entry(99).score, 9950u);
      EXPECT_EQ(table.entry(98).score, 99000u - 98);
    }
    // The table stays sorted.
    for (int k = 1; k < ScoreTable::kRows; ++k) EXPECT_GE(table.entry(k - 1).score, table.entry(k).score) << k;
  }
}

// Entries the fetched table would have overwritten in place are merged in
// by score instead when they are still unsent.
TEST(ExchangeRefusal, UnsentEntriesAreMergedWithAShortFetchedTable) {
  ProgramFolder home;
  ScoreTable table(appContext());
  table.insert(u"MINE", 9999);
  ASSERT_EQ(nameOf(table.entry(1)), u"MINE");

  EXPECT_EQ(OnlineExchange::applyResponse(";A,20000;B,1", table), 2);

  EXPECT_EQ(nameOf(table.entry(0)), u"A");
  EXPECT_EQ(nameOf(table.entry(1)), u"MINE");
  EXPECT_EQ(table.entry(1).unsent, 1);
  EXPECT_EQ(nameOf(table.entry(2)), u"B");
  // Below them the table is as it was, less its lowest entry.
  EXPECT_EQ(table.entry(3).score, 9900u);
  EXPECT_EQ(table.entry(99).score, 300u);
}
