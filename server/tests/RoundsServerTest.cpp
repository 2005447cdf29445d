// Verified rounds on a real server on loopback with a SQLite file, and a
// file written before verified rounds taken over as it was.
#include "RoundsOnServer.h"
#include "TempDir.h"

#include <sqlite3.h>

namespace {

using namespace roundsonserver;

TEST(RoundsOnSqlite, PostedRoundsAreVerifiedAndStoredOnce) {
  TempDir dir;
  postedRoundsAreVerifiedAndStoredOnce(dir.file("scores.db"));
}

TEST(RoundsOnSqlite, ForgeriesAreRefusedAndNothingStored) {
  TempDir dir;
  forgeriesAreRefusedAndNothingStored(dir.file("scores.db"));
}

TEST(RoundsOnSqlite, BodiesComeAsHttpSendsThem) {
  TempDir dir;
  bodiesComeAsHttpSendsThem(dir.file("scores.db"));
}

TEST(RoundsOnSqlite, PostsCountAgainstTheAddressRate) {
  TempDir dir;
  postsCountAgainstTheAddressRate(dir.file("scores.db"));
}

// A file of the version before verified rounds (its table, its defaults
// and a player's score, user_version 1) keeps every row, unverified, and
// takes verified rounds from then on.
TEST(RoundsOnSqlite, AFileFromBeforeVerifiedRoundsIsTakenOver) {
  TempDir dir;
  const std::string path = dir.file("old.db");
  sqlite3 *db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " name TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 8),"
                         " score INTEGER NOT NULL CHECK (score BETWEEN 1 AND 999999), UNIQUE (name, score));"
                         "CREATE INDEX scores_rank ON scores (score DESC, id ASC);"
                         "INSERT INTO scores (name, score) VALUES ('OLDIE', 123456), ('VORNAX', 10000);"
                         "PRAGMA user_version=1;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  {
    ScoreStore store;
    ASSERT_TRUE(store.open(path)) << store.error();
    const std::vector<ScoreRecord> rows = store.best(10);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (ScoreRecord{"OLDIE", 123456, false, 0}));
  }
  postedRoundsAreVerifiedAndStoredOnce(path);
}

}  // namespace
