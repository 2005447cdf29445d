// ScoreStore: the score server's table, kept in one SQLite file.
// Every score that was ever accepted stays in it, once per name and score;
// the best 100 (highest first, equal scores in order of arrival) form the
// table that the game fetches. A new store starts with the same 100 entries a
// new game has, so a fetch always answers 100 records. Writes are committed
// to disk (WAL, full synchronous) before submit returns, so a score that was
// acknowledged survives a crash of the server. Submissions that arrive while
// a commit is on its way to disk are gathered into the next transaction
// (group commit): one disk sync then serves them all.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One row of the table as it is handed out.
struct ScoreRecord {
  std::string name;
  std::uint32_t score = 0;
  bool operator==(const ScoreRecord &) const = default;
};

class ScoreStore {
public:
  enum class SubmitResult {
    Stored,    // a new row, committed
    Duplicate, // this name already has this score: nothing changed
    Rejected,  // name or score outside what the game can send
    Failed     // the database refused (disk full, broken file, ...)
  };

  static constexpr int kTableSize = 100;

  ScoreStore();
  ~ScoreStore();
  ScoreStore(const ScoreStore &) = delete;
  ScoreStore &operator=(const ScoreStore &) = delete;

  // Opens (and if new, creates and fills with the default entries) the
  // database at path; ":memory:" gives a private in-memory table. Returns
  // false with error() set when the file cannot be used.
  bool open(const std::string &path);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  const std::string &error() const { return error_; }

  SubmitResult submit(std::string_view name, std::uint32_t score);

  // The best `limit` rows, highest first, equal scores oldest first; and the
  // generation they were read at (it grows with every stored row), so callers
  // can keep an answer until the table changes.
  std::vector<ScoreRecord> best(int limit, std::uint64_t *generation = nullptr);
  std::uint64_t generation() const;

  bool contains(std::string_view name, std::uint32_t score);
  std::int64_t rowCount();

  // Default entry k of a new table: "VORNAX" with 10000 - 100 k.
  static ScoreRecord defaultEntry(int k);

private:
  struct Pending; // one submission waiting for a commit

  void commitBatch(std::deque<Pending *> &batch);
  bool exec(const char *sql);
  bool prepare(const char *sql, sqlite3_stmt **stmt);
  bool seedIfNew();
  void setError(const char *what);

  std::mutex batchMutex_;           // guards pending_ and committing_
  std::condition_variable batchDone_;
  std::deque<Pending *> pending_;  // submissions for the next commit
  bool committing_ = false;        // a thread is writing a batch now
  mutable std::mutex mutex_;       // one connection, used by one thread at a time
  sqlite3 *db_ = nullptr;
  sqlite3_stmt *insertStmt_ = nullptr;
  sqlite3_stmt *bestStmt_ = nullptr;
  sqlite3_stmt *containsStmt_ = nullptr;
  sqlite3_stmt *countStmt_ = nullptr;
  std::uint64_t generation_ = 0;   // counts rows stored since open
  std::string error_;              // last failure, for the operator
};
