// The store: default table, one row per name and score, order by score and
// arrival, validation as a last line, durability across reopening, and
// concurrent submissions gathered into shared commits.
#include "server/ScoreStore.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>
#include <vector>

namespace {

using Result = ScoreStore::SubmitResult;

std::vector<ScoreRecord> defaultTable() {
  std::vector<ScoreRecord> rows;
  for (int k = 0; k < 100; ++k) rows.push_back(ScoreRecord{"VORNAX", static_cast<std::uint32_t>(10000 - 100 * k)});
  return rows;
}

class ScoreStoreTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(store.open(dir.file("scores.db"))) << store.error(); }
  TempDir dir;
  ScoreStore store;
};

TEST_F(ScoreStoreTest, NewStoreHoldsTheGamesDefaultTable) {
  EXPECT_EQ(store.best(100), defaultTable());
  EXPECT_EQ(store.rowCount(), 100);
  EXPECT_EQ(store.best(500).size(), 100u);
  EXPECT_EQ(ScoreStore::defaultEntry(99), (ScoreRecord{"VORNAX", 100}));
}

TEST_F(ScoreStoreTest, ReopeningDoesNotAddTheDefaultsAgain) {
  store.close();
  ASSERT_TRUE(store.open(dir.file("scores.db")));
  store.close();
  ASSERT_TRUE(store.open(dir.file("scores.db")));
  EXPECT_EQ(store.rowCount(), 100);
  EXPECT_EQ(store.best(100), defaultTable());
}

TEST_F(ScoreStoreTest, SameNameAndScoreIsStoredOnce) {
  std::uint64_t generation = store.generation();
  EXPECT_EQ(store.submit("ANNA", 12345), Result::Stored);
  EXPECT_EQ(store.submit("ANNA", 12345), Result::Duplicate);
  EXPECT_EQ(store.rowCount(), 101);
  EXPECT_EQ(store.generation(), generation + 1);
  // Other scores of the same name, and the same score of another name, are
  // new rows; so is a player called VORNAX with a new score, but not one
  // matching a default row.
  EXPECT_EQ(store.submit("ANNA", 12346), Result::Stored);
  EXPECT_EQ(store.submit("BERT", 12345), Result::Stored);
  EXPECT_EQ(store.submit("VORNAX", 5000), Result::Duplicate);
  EXPECT_EQ(store.submit("VORNAX", 5001), Result::Stored);
  EXPECT_EQ(store.rowCount(), 104);
  std::vector<ScoreRecord> top = store.best(3);
  EXPECT_EQ(top, (std::vector<ScoreRecord>{{"ANNA", 12346}, {"ANNA", 12345}, {"BERT", 12345}}));
}

TEST_F(ScoreStoreTest, HighestFirstAndEqualScoresInOrderOfArrival) {
  ASSERT_EQ(store.submit("LATE", 5000), Result::Stored);
  ASSERT_EQ(store.submit("LATER", 5000), Result::Stored);
  ASSERT_EQ(store.submit("TOP", 999999), Result::Stored);
  ASSERT_EQ(store.submit("LOW", 1), Result::Stored);
  std::vector<ScoreRecord> rows = store.best(100);
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(rows[0], (ScoreRecord{"TOP", 999999}));
  EXPECT_EQ(rows[1], (ScoreRecord{"VORNAX", 10000}));
  // The default 5000 came first, then the two new ones in the order sent.
  EXPECT_EQ(rows[51], (ScoreRecord{"VORNAX", 5000}));
  EXPECT_EQ(rows[52], (ScoreRecord{"LATE", 5000}));
  EXPECT_EQ(rows[53], (ScoreRecord{"LATER", 5000}));
  EXPECT_EQ(rows[54], (ScoreRecord{"VORNAX", 4900}));
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].score, rows[i].score);
  // Three new rows above 100 pushed the lowest defaults out; LOW is below.
  EXPECT_EQ(rows[99], (ScoreRecord{"VORNAX", 400}));
  EXPECT_TRUE(store.contains("LOW", 1));
}

TEST_F(ScoreStoreTest, RefusesWhatTheGameCannotSendEvenWithoutTheRequestCheck) {
  std::uint64_t generation = store.generation();
  struct Bad {
    std::string name;
    std::uint32_t score;
  };
  for (const Bad &b : std::vector<Bad>{{"", 5},
                                       {"ABCDEFGHI", 5},
                                       {"abc", 5},
                                       {"A'); DROP TABLE scores;--", 5},
                                       {std::string("A\0B", 3), 5},
                                       {"OK", 0},
                                       {"OK", 1000000},
                                       {"OK", 4294967295u}}) {
    EXPECT_EQ(store.submit(b.name, b.score), Result::Rejected) << b.name << " " << b.score;
  }
  EXPECT_EQ(store.rowCount(), 100);
  EXPECT_EQ(store.generation(), generation);
}

TEST_F(ScoreStoreTest, CommittedScoresSurviveReopening) {
  ASSERT_EQ(store.submit("KEEP", 77777), Result::Stored);
  ASSERT_EQ(store.submit("ALSO", 50), Result::Stored);
  store.close();
  ScoreStore again;
  ASSERT_TRUE(again.open(dir.file("scores.db")));
  EXPECT_EQ(again.best(1), (std::vector<ScoreRecord>{{"KEEP", 77777}}));
  EXPECT_TRUE(again.contains("ALSO", 50));
  EXPECT_EQ(again.submit("KEEP", 77777), Result::Duplicate);
  EXPECT_EQ(again.rowCount(), 102);
}

TEST_F(ScoreStoreTest, ConcurrentSubmissionsAreAllStoredOnce) {
  constexpr int kThreads = 8;
  constexpr int kEach = 40;
  std::uint64_t generation = store.generation();
  std::vector<std::thread> threads;
  std::vector<std::vector<Result>> results(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        std::string name = "T" + std::string(1, static_cast<char>('A' + t)) + std::string(1, static_cast<char>('A' + i % 26)) +
                           std::string(1, static_cast<char>('A' + i / 26));
        results[t].push_back(store.submit(name, static_cast<std::uint32_t>(1000 + i)));
        // Every thread also sends the same shared pair: exactly one of
        // those is new.
        results[t].push_back(store.submit("SHARED", static_cast<std::uint32_t>(100 + i)));
      }
    });
  }
  for (std::thread &t : threads) t.join();
  int stored = 0;
  int duplicates = 0;
  for (const auto &list : results)
    for (Result r : list) {
      stored += r == Result::Stored;
      duplicates += r == Result::Duplicate;
    }
  EXPECT_EQ(stored, kThreads * kEach + kEach);
  EXPECT_EQ(duplicates, (kThreads - 1) * kEach);
  EXPECT_EQ(store.rowCount(), 100 + kThreads * kEach + kEach);
  EXPECT_EQ(store.generation() - generation, static_cast<std::uint64_t>(kThreads * kEach + kEach));
  EXPECT_TRUE(store.contains("THAB", 1026));
}

TEST(ScoreStoreOpen, FailsCleanlyOnUnusableFiles) {
  TempDir dir;
  ScoreStore store;
  // A folder where the file should be.
  EXPECT_FALSE(store.open(dir.path().string()));
  EXPECT_FALSE(store.error().empty());
  EXPECT_FALSE(store.isOpen());
  EXPECT_EQ(store.submit("A", 1), ScoreStore::SubmitResult::Failed);
  EXPECT_TRUE(store.best(100).empty());
  EXPECT_FALSE(store.contains("A", 1));

  // A file that is not a database.
  std::string junk = dir.file("junk.db");
  std::ofstream(junk) << std::string(4096, 'x');
  EXPECT_FALSE(store.open(junk));
  EXPECT_FALSE(store.isOpen());

  // A folder that does not exist.
  EXPECT_FALSE(store.open(dir.file("missing/scores.db")));
}

TEST(ScoreStoreOpen, InMemoryStoreWorksForTools) {
  ScoreStore store;
  ASSERT_TRUE(store.open(":memory:"));
  EXPECT_EQ(store.rowCount(), 100);
  EXPECT_EQ(store.submit("MEM", 5), ScoreStore::SubmitResult::Stored);
}

} // namespace
