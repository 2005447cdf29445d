// The exchange sends replays: an unsent entry that keeps its round's
// replay is posted to the real kelo-score-server's rounds, which plays it
// again; the entry comes back verified (the server's JSON says so and
// links the replay) and keeps its replay here; an entry without a replay
// still goes by the GET. A server of before the rounds (a stand-in on
// loopback that only knows the GET, as old servers do) gets every entry
// by the GET, and is asked for rounds only once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppGameContext.h"
#include "platform/CurlHttp.h"
#include "rules/tests/replay_fixture.h"
#include "scores/OnlineExchange.h"
#include "scores/ScoreServer.h"
#include "scores/ScoreTable.h"
#include "score_test_support.h"

namespace {

using scoretest::ProgramFolder;
using scoretest::ServerProcess;
using scoretest::ServerSetting;
using scoretest::TestServer;
using scoretest::kServerBinary;

std::u16string nameOf(const ScoreEntry& e) {
  std::u16string s;
  for (int i = 0; i < 9 && e.name[i] != 0; ++i) s += e.name[i];
  return s;
}

ScoreEntry* find(ScoreTable& table, const std::u16string& name) {
  for (int k = 0; k < ScoreTable::kRows; ++k) {
    if (nameOf(table.entry(k)) == name) return &table.entry(k);
  }
  return nullptr;
}

struct Recorded {
  std::vector<uint8_t> bytes;
  uint32_t score = 0;
};

Recorded recordedRound(uint64_t seed, int32_t difficulty) {
  const replayfixture::Played played = replayfixture::play(seed, difficulty, {.pairEvery = 5});
  return {played.bytes, played.file.score};
}

// The table with ANNA and CARL, each with the replay of a finished round,
// and BEN without one; all unsent.
class ExchangeReplays : public ::testing::Test {
 protected:
  void enter(ScoreTable& table) {
    ScoreEntry* anna = table.insert(u"ANNA", anna_.score);
    ASSERT_NE(anna, nullptr);
    ASSERT_TRUE(table.attachReplay(anna, anna_.bytes));
    ScoreEntry* carl = table.insert(u"CARL", carl_.score);
    ASSERT_NE(carl, nullptr);
    ASSERT_TRUE(table.attachReplay(carl, carl_.bytes));
    ASSERT_NE(table.insert(u"BEN", 9990), nullptr);
  }
  std::vector<std::string> posts() {
    std::vector<std::string> found;
    for (const std::string& r : home.platform().requests) {
      if (r.rfind("POST ", 0) == 0) found.push_back(r);
    }
    return found;
  }
  std::vector<std::string> submissions() {
    std::vector<std::string> found;
    for (const std::string& r : home.platform().requests) {
      if (r.rfind("POST ", 0) != 0 && r.find("?myname=") != std::string::npos) found.push_back(r);
    }
    return found;
  }

  ProgramFolder home;
  Recorded anna_ = recordedRound(7, 0);
  Recorded carl_ = recordedRound(1, 2);
};

TEST_F(ExchangeReplays, RepliesGoToTheServersRoundsAndComeBackVerified) {
  if (!std::filesystem::exists(kServerBinary)) GTEST_SKIP() << "kelo-score-server is not built";
  ServerProcess server(home.folder() / "scores.db");
  ASSERT_TRUE(server.running());
  ServerSetting setting(server.hostPort());
  ScoreTable table(appContext());
  enter(table);

  EXPECT_EQ(OnlineExchange(scoreServerBaseUrl()).run(gInstance, table), OnlineExchange::Outcome::Shared);

  // Two replays posted, BEN's score by the GET.
  const std::string rounds = "POST http://" + server.hostPort() + "/api/rounds";
  EXPECT_EQ(posts(), (std::vector<std::string>{rounds, rounds}));
  ASSERT_EQ(submissions().size(), 1u);
  EXPECT_NE(submissions()[0].find("myname=BEN&myscore=9990"), std::string::npos);
  for (int k = 0; k < ScoreTable::kRows; ++k) EXPECT_EQ(table.entry(k).unsent, 0) << k;

  // The server's table holds the rounds as it counted them, verified, each
  // with its replay's address; BEN's score is there, not verified.
  const platform::HttpResponse json = platform::curlHttpGet("http://" + server.hostPort() + "/api/scores", 1 << 20);
  ASSERT_EQ(json.status, 200);
  for (const auto& [name, score] : {std::pair{"ANNA", anna_.score}, std::pair{"CARL", carl_.score}}) {
    SCOPED_TRACE(name);
    const std::string entry = "\"name\":\"" + std::string(name) + "\",\"score\":" + std::to_string(score) +
                              ",\"verified\":true,\"replay\":\"/api/rounds/";
    EXPECT_NE(json.body.find(entry), std::string::npos) << json.body.substr(0, 400);
  }
  EXPECT_NE(json.body.find("\"name\":\"BEN\",\"score\":9990,\"verified\":false"), std::string::npos);

  // Back in the table from the server, the rounds keep their replays here.
  for (const std::u16string& name : {std::u16string(u"ANNA"), std::u16string(u"CARL")}) {
    ScoreEntry* entry = find(table, name);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(table.replayOf(*entry).empty());
  }
  ASSERT_NE(find(table, u"BEN"), nullptr);
  EXPECT_TRUE(find(table, u"BEN")->replay.empty());

  // Nothing is sent twice.
  const std::size_t asked = home.platform().requests.size();
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
  EXPECT_EQ(home.platform().requests.size(), asked + 1);
}

// The server's count of a round stands for the entry: a replay whose round
// came to more than the entry says (an entry put right by hand, say) comes
// back with the round's own score.
TEST_F(ExchangeReplays, TheServersScoreReplacesTheLocalOne) {
  if (!std::filesystem::exists(kServerBinary)) GTEST_SKIP() << "kelo-score-server is not built";
  ServerProcess server(home.folder() / "scores.db");
  ASSERT_TRUE(server.running());
  ServerSetting setting(server.hostPort());
  ScoreTable table(appContext());
  ScoreEntry* anna = table.insert(u"ANNA", anna_.score - 7);
  ASSERT_NE(anna, nullptr);
  ASSERT_TRUE(table.attachReplay(anna, anna_.bytes));

  OnlineExchange exchange(scoreServerBaseUrl());
  platform::HttpLimit limit;
  OnlineExchange::Result result = OnlineExchange::perform(*gInstance, exchange.plan(table), limit);
  ASSERT_EQ(result.acknowledged.size(), 1u);
  EXPECT_TRUE(result.acknowledged[0].verified);
  EXPECT_EQ(result.acknowledged[0].serverScore, anna_.score);
  result.tableFetched = false;  // the entry alone, without the server's table over it
  ASSERT_TRUE(OnlineExchange::apply(result, table));
  EXPECT_EQ(anna->score, anna_.score);
  EXPECT_EQ(anna->unsent, 0);
  EXPECT_EQ(find(table, u"ANNA"), anna);
}

TEST_F(ExchangeReplays, AnOlderServerGetsEveryEntryByTheGet) {
  TestServer old;
  old.serveScores(";VORNAX,10000\n");
  ServerSetting setting(old.hostPort());
  ScoreTable table(appContext());
  enter(table);

  EXPECT_EQ(OnlineExchange(scoreServerBaseUrl()).run(gInstance, table), OnlineExchange::Outcome::Shared);

  // Asked for rounds once; told there are none, every entry goes by the GET.
  EXPECT_EQ(posts().size(), 1u);
  std::vector<std::string> names;
  for (const scoretest::SeenRequest& seen : old.seen()) {
    if (seen.hasQuery) names.push_back(seen.name + " " + seen.score);
  }
  // In table order: the best score first.
  std::vector<std::pair<uint32_t, std::string>> entered = {
      {anna_.score, "ANNA"}, {carl_.score, "CARL"}, {9990u, "BEN"}};
  std::sort(entered.begin(), entered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> expected;
  for (const auto& [score, name] : entered) expected.push_back(name + " " + std::to_string(score));
  EXPECT_EQ(names, expected);
  for (int k = 0; k < ScoreTable::kRows; ++k) EXPECT_EQ(table.entry(k).unsent, 0) << k;
}

}  // namespace
