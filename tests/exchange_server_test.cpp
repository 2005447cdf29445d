// The online exchange against the real kelo-score-server, run as a child
// process on a loopback port with its own database: entries go up in table
// order and come back in the server's table, and a server that dies in the
// middle of an exchange costs nothing but a second try.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "app/AppGameContext.h"
#include "scores/OnlineExchange.h"
#include "scores/ScoreServer.h"
#include "scores/ScoreTable.h"
#include "score_test_support.h"

namespace {

using scoretest::ProgramFolder;
using scoretest::ServerProcess;
using scoretest::ServerSetting;
using scoretest::kServerBinary;

std::u16string nameOf(const ScoreEntry& e) {
  std::u16string s;
  for (int i = 0; i < 9 && e.name[i] != 0; ++i) s += e.name[i];
  return s;
}

class ExchangeWithServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kServerBinary)) GTEST_SKIP() << "kelo-score-server is not built";
  }
  std::filesystem::path db() const { return home.folder() / "scores.db"; }

  ProgramFolder home;
};

TEST_F(ExchangeWithServer, UnsentEntriesGoUpInOrderAndComeBackInTheServersTable) {
  ServerProcess server(db());
  ASSERT_TRUE(server.running());
  ServerSetting setting(server.hostPort());
  ScoreTable table(appContext());
  table.insert(u"ALICE", 9750);
  table.insert(u"BOB", 6150);
  ASSERT_EQ(nameOf(table.entry(3)), u"ALICE");
  ASSERT_EQ(nameOf(table.entry(40)), u"BOB");
  table.setScrollMode(ScoreTable::ScrollDown);
  for (int i = 0; i < 12; ++i) table.scrollStep();

  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);

  const auto& urls = home.platform().requests;
  ASSERT_EQ(urls.size(), 3u);
  EXPECT_NE(urls[0].find("?myname=ALICE&myscore=9750"), std::string::npos);
  EXPECT_NE(urls[1].find("?myname=BOB&myscore=6150"), std::string::npos);
  EXPECT_EQ(urls[2].find('?'), std::string::npos);
  // The server's table: its 100 starting entries with the two new ones in
  // place, every entry now the server's.
  EXPECT_EQ(nameOf(table.entry(3)), u"ALICE");
  EXPECT_EQ(table.entry(3).score, 9750u);
  EXPECT_EQ(nameOf(table.entry(40)), u"BOB");
  EXPECT_EQ(table.entry(40).score, 6150u);
  EXPECT_EQ(table.entry(4).score, 9700u);
  EXPECT_EQ(table.entry(99).score, 300u);
  for (int k = 0; k < 100; ++k) EXPECT_EQ(table.entry(k).unsent, 0) << k;
  EXPECT_EQ(table.topRow(), 0);  // a whole table shows from the top

  // Nothing left to send: the next exchange only fetches.
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
  ASSERT_EQ(urls.size(), 4u);
  EXPECT_EQ(urls[3].find('?'), std::string::npos);
  EXPECT_EQ(nameOf(table.entry(3)), u"ALICE");
}

// The server is killed after the first of three submissions: the exchange
// ends quietly; the first, which the server took, is no longer unsent, the
// other two are; with the server back on the same table, the next exchange
// sends those two and takes the table, in which the first appears once.
TEST_F(ExchangeWithServer, ServerDyingMidRunLeavesEntriesForTheNextRun) {
  auto server = std::make_unique<ServerProcess>(db());
  ASSERT_TRUE(server->running());
  auto setting = std::make_unique<ServerSetting>(server->hostPort());
  ScoreTable table(appContext());
  table.insert(u"CARL", 9950);
  table.insert(u"DORA", 5050);
  table.insert(u"EMIL", 2050);
  int sent = 0;
  home.platform().scriptedHttp = [&](const std::string& url, std::size_t cap) {
    platform::HttpResponse r = platform::curlHttpGet(url, cap);
    if (++sent == 1) server->kill(SIGKILL);
    return r;
  };
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
  EXPECT_EQ(home.platform().requests.size(), 2u);  // the second got no answer; no third, no fetch
  EXPECT_EQ(nameOf(table.entry(1)), u"CARL");
  EXPECT_EQ(table.entry(1).unsent, 0) << "a score the server took is sent again";
  for (int k : {51, 82}) EXPECT_EQ(table.entry(k).unsent, 1) << k;

  home.platform().scriptedHttp = nullptr;
  home.platform().requests.clear();
  server = std::make_unique<ServerProcess>(db());
  ASSERT_TRUE(server->running());
  setting.reset();  // the old setting puts back what it found before the new one takes over
  setting = std::make_unique<ServerSetting>(server->hostPort());
  OnlineExchange(scoreServerBaseUrl()).run(gInstance, table);
  ASSERT_EQ(home.platform().requests.size(), 3u);
  EXPECT_EQ(nameOf(table.entry(1)), u"CARL");
  EXPECT_EQ(table.entry(1).score, 9950u);
  EXPECT_EQ(nameOf(table.entry(51)), u"DORA");
  EXPECT_EQ(nameOf(table.entry(82)), u"EMIL");
  int carls = 0;
  for (int k = 0; k < 100; ++k) {
    EXPECT_EQ(table.entry(k).unsent, 0) << k;
    if (nameOf(table.entry(k)) == u"CARL") ++carls;
  }
  EXPECT_EQ(carls, 1);
}

}  // namespace
