// Verified rounds on a real server on loopback with a real PostgreSQL, and a
// database made before verified rounds taken over as it was.
#include "../RoundsOnServer.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <random>

namespace {

using namespace roundsonserver;

std::string env(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}

class PostgresRounds : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(env("KELO_TEST_PG_URI").empty()) << "run through server/tools/with_postgres.sh";
    std::random_device seed;
    database_ = "kelo_rounds_" + std::to_string(seed() % 1000000000u);
    run(env("KELO_TEST_PG_URI"), "CREATE DATABASE " + database_);
    uri_ = "postgresql:///" + database_ + "?host=" + env("KELO_TEST_PG_HOST") + "&user=" + env("KELO_TEST_PG_USER");
  }
  void TearDown() override {
    if (!database_.empty()) run(env("KELO_TEST_PG_URI"), "DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
  }
  static void run(const std::string &uri, const std::string &sql) {
    PGconn *conn = PQconnectdb(uri.c_str());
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

TEST_F(PostgresRounds, PostedRoundsAreVerifiedAndStoredOnce) { postedRoundsAreVerifiedAndStoredOnce(uri_); }
TEST_F(PostgresRounds, ForgeriesAreRefusedAndNothingStored) { forgeriesAreRefusedAndNothingStored(uri_); }
TEST_F(PostgresRounds, PostsCountAgainstTheAddressRate) { postsCountAgainstTheAddressRate(uri_); }

// A database of the version before verified rounds keeps its rows,
// unverified, and takes verified rounds from then on.
TEST_F(PostgresRounds, ADatabaseFromBeforeVerifiedRoundsIsTakenOver) {
  run(uri_,
      "CREATE TABLE kelo_scores (id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL CHECK (name ~ '^[A-Z_.]{1,8}$'),"
      " score INTEGER NOT NULL CHECK (score BETWEEN 1 AND 999999), UNIQUE (name, score));"
      "CREATE INDEX kelo_scores_rank ON kelo_scores (score DESC, id ASC);"
      "CREATE TABLE kelo_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "INSERT INTO kelo_meta VALUES ('seeded', '1');"
      "INSERT INTO kelo_scores (name, score) VALUES ('OLDIE', 123456), ('VORNAX', 10000);");
  {
    ScoreStore store;
    ASSERT_TRUE(store.open(uri_)) << store.error();
    const std::vector<ScoreRecord> rows = store.best(10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (ScoreRecord{"OLDIE", 123456, false, 0}));
  }
  postedRoundsAreVerifiedAndStoredOnce(uri_);
}

}  // namespace
