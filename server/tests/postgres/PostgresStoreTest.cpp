// The store on a real PostgreSQL (started by tools/with_postgres.sh): the
// same contract as on SQLite, now with several servers on one table: the
// defaults seeded once however many start together, each (name, score)
// stored once whichever server gets it, every server answering the same
// table at once, and a lost connection opened again.
#include "server/PostgresBackend.h"
#include "server/RequestHandler.h"
#include "server/ScoreStore.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using Result = ScoreStore::SubmitResult;

std::string env(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}

// A fresh database for one test on the cluster the script started.
class PostgresTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(env("KELO_TEST_PG_URI").empty()) << "run through server/tools/with_postgres.sh";
    std::random_device seed;
    database_ = "kelo_test_" + std::to_string(seed() % 1000000000u);
    admin("CREATE DATABASE " + database_);
    uri_ = "postgresql:///" + database_ + "?host=" + env("KELO_TEST_PG_HOST") + "&user=" + env("KELO_TEST_PG_USER");
  }
  void TearDown() override {
    if (!database_.empty()) admin("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
  }

  // Runs one statement of ours on the "postgres" database.
  void admin(const std::string &sql) {
    PGconn *conn = PQconnectdb(env("KELO_TEST_PG_URI").c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult *r = PQexec(conn, sql.c_str());
    EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
        << sql << ": " << PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
  }

  std::string database_;
  std::string uri_;
};

std::vector<ScoreRecord> defaultTable() {
  std::vector<ScoreRecord> rows;
  for (int k = 0; k < 100; ++k) rows.push_back(ScoreStore::defaultEntry(k));
  return rows;
}

TEST_F(PostgresTest, ServersStartingTogetherSeedTheDefaultsOnce) {
  constexpr int kServers = 6;
  std::vector<std::unique_ptr<ScoreStore>> stores;
  for (int i = 0; i < kServers; ++i) stores.push_back(std::make_unique<ScoreStore>());
  std::vector<std::thread> starts;
  std::vector<int> opened(kServers, 0);
  for (int i = 0; i < kServers; ++i)
    starts.emplace_back([&, i] { opened[i] = stores[i]->open(uri_) ? 1 : 0; });
  for (std::thread &t : starts) t.join();
  for (int i = 0; i < kServers; ++i) ASSERT_EQ(opened[i], 1) << stores[i]->error();
  EXPECT_EQ(stores[0]->rowCount(), 100);
  EXPECT_EQ(stores[kServers - 1]->best(100), defaultTable());
  EXPECT_TRUE(stores[0]->shared());
  // A restart adds nothing either.
  stores[0]->close();
  ASSERT_TRUE(stores[0]->open(uri_));
  EXPECT_EQ(stores[0]->rowCount(), 100);
  EXPECT_EQ(stores[0]->describe().find("password"), std::string::npos);
}

TEST_F(PostgresTest, EachPairIsStoredOnceWhicheverServerGetsIt) {
  ScoreStore a, b;
  ASSERT_TRUE(a.open(uri_)) << a.error();
  ASSERT_TRUE(b.open(uri_)) << b.error();
  constexpr int kThreads = 4;
  constexpr int kPairs = 30;
  std::vector<std::thread> threads;
  std::vector<std::vector<Result>> results(2 * kThreads);
  for (int t = 0; t < 2 * kThreads; ++t) {
    threads.emplace_back([&, t] {
      ScoreStore &store = t % 2 ? b : a;
      // Every thread sends the same pairs, in its own order.
      for (int i = 0; i < kPairs; ++i) {
        int k = (i * 7 + t * 3) % kPairs;
        std::string name = "DUP" + std::string(1, static_cast<char>('A' + k % 26));
        results[t].push_back(store.submit(name, static_cast<std::uint32_t>(20000 + k)));
      }
    });
  }
  for (std::thread &t : threads) t.join();
  int stored = 0, duplicates = 0;
  for (const auto &list : results)
    for (Result r : list) {
      stored += r == Result::Stored;
      duplicates += r == Result::Duplicate;
    }
  EXPECT_EQ(stored, kPairs);
  EXPECT_EQ(duplicates, (2 * kThreads - 1) * kPairs);
  EXPECT_EQ(a.rowCount(), 100 + kPairs);
  EXPECT_EQ(b.submit("DUPA", 20000), Result::Duplicate);
}

TEST_F(PostgresTest, EveryServerAnswersTheSameTableAtOnce) {
  ScoreStore a, b;
  ASSERT_TRUE(a.open(uri_));
  ASSERT_TRUE(b.open(uri_));
  RequestHandler first(a), second(b);
  const std::string base = "/Kelo/updateScore_ppc.php";
  ASSERT_EQ(second.handle(base).status, 200); // read once, before the change
  ASSERT_EQ(first.handle(base + "?myname=LATE&myscore=5000").status, 200);
  ASSERT_EQ(first.handle(base + "?myname=TOP&myscore=777777").status, 200);
  Reply one = first.handle(base);
  Reply two = second.handle(base);
  EXPECT_EQ(one.body, two.body);
  // Highest first; equal scores in order of arrival (the default 5000 came first).
  EXPECT_EQ(two.body.rfind(";TOP,777777;VORNAX,10000;", 0), 0u);
  EXPECT_NE(two.body.find(";VORNAX,5000;LATE,5000;VORNAX,4900;"), std::string::npos);
  EXPECT_EQ(first.handle("/api/scores").body, second.handle("/api/scores").body);
  EXPECT_FALSE(second.answersAtOnce(base)) << "a shared table is read for every fetch";
}

TEST_F(PostgresTest, RefusesWhatTheGameCannotSend) {
  ScoreStore store;
  ASSERT_TRUE(store.open(uri_));
  for (std::string name : {"", "abc", "A'); DROP TABLE kelo_scores;--", "ABCDEFGHI"})
    EXPECT_EQ(store.submit(name, 5), Result::Rejected) << name;
  EXPECT_EQ(store.submit("OK", 0), Result::Rejected);
  EXPECT_EQ(store.submit("OK", 1000000), Result::Rejected);
  EXPECT_EQ(store.rowCount(), 100);
}

TEST_F(PostgresTest, LostConnectionsAreOpenedAgain) {
  ScoreStore store;
  ASSERT_TRUE(store.open(uri_));
  ASSERT_EQ(store.submit("BEFORE", 10), Result::Stored);
  ASSERT_EQ(store.best(1).size(), 1u);
  // What a restart of the database does to the server's connections.
  admin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database_ + "'");
  EXPECT_EQ(store.submit("AFTER", 11), Result::Stored) << store.error();
  EXPECT_EQ(store.best(100).size(), 100u);
  EXPECT_TRUE(store.contains("BEFORE", 10));
  EXPECT_TRUE(store.contains("AFTER", 11));
}

TEST_F(PostgresTest, OneBatchKeepsArrivalOrderAndRepeats) {
  std::string why;
  std::shared_ptr<PostgresBackend> backend = PostgresBackend::open(uri_, why);
  ASSERT_TRUE(backend) << why;
  std::vector<BatchRow> batch = {{"ANN", 500}, {"BOB", 777}, {"ANN", 500}, {"CAT", 500}, {"VORNAX", 500}};
  ASSERT_TRUE(backend->insertBatch(batch)) << backend->error();
  std::vector<bool> isNew;
  for (const BatchRow &row : batch) isNew.push_back(row.isNew);
  EXPECT_EQ(isNew, (std::vector<bool>{true, true, false, true, false}));
  std::vector<BatchRow> again = {{"BOB", 777}, {"DAN", 1}};
  ASSERT_TRUE(backend->insertBatch(again));
  EXPECT_FALSE(again[0].isNew);
  EXPECT_TRUE(again[1].isNew);
  std::vector<ScoreRecord> rows;
  ASSERT_TRUE(backend->best(1000, rows));
  ASSERT_EQ(rows.size(), 104u);
  // Equal scores: the default first, then the batch's in the order sent.
  auto at = std::find(rows.begin(), rows.end(), ScoreRecord{"VORNAX", 500});
  ASSERT_NE(at, rows.end());
  EXPECT_EQ(*(at + 1), (ScoreRecord{"ANN", 500}));
  EXPECT_EQ(*(at + 2), (ScoreRecord{"CAT", 500}));
  EXPECT_EQ(backend->rowCount(), 104);
}

TEST(PostgresOpen, UnreachableDatabaseFailsWithoutTellingThePassword) {
  ScoreStore store;
  // Port 1 on loopback: nothing listens there.
  EXPECT_FALSE(store.open("postgresql://kelo:s3cretword@127.0.0.1:1/kelo?connect_timeout=2"));
  EXPECT_FALSE(store.isOpen());
  EXPECT_FALSE(store.error().empty());
  EXPECT_EQ(store.error().find("s3cretword"), std::string::npos) << store.error();
  EXPECT_EQ(store.submit("A", 1), Result::Failed);
}

} // namespace
