// ScoreStore: the score server's table, in SQLite (a file path: one
// machine) or in PostgreSQL (a postgresql:// URI: several servers).
// Every score that was ever accepted stays in it, once per name and score;
// the best 100 (highest first, equal scores in order of arrival) form the
// table that the game fetches. A new store starts with the same 100 entries a
// new game has, so a fetch always answers 100 records. Writes are durable
// before submit returns, so a score that was acknowledged survives a crash of
// the server. Submissions that arrive while a commit is on its way to disk
// are gathered into the next transaction (group commit): one disk sync then
// serves them all.
#pragma once

#include "server/ScoreBackend.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ScoreStore {
public:
  enum class SubmitResult {
    Stored,    // a new row, committed
    Duplicate, // this name already has this score: nothing changed
    Rejected,  // name or score outside what the game can send
    Failed     // the database refused (disk full, broken file, server gone, ...)
  };

  static constexpr int kTableSize = 100;

  ScoreStore();
  ~ScoreStore();
  ScoreStore(const ScoreStore &) = delete;
  ScoreStore &operator=(const ScoreStore &) = delete;

  // True for a location naming a PostgreSQL database rather than a file.
  static bool isPostgresUri(std::string_view location);

  // Opens (and if new, creates and fills with the default entries) the table
  // at location: a SQLite file path (":memory:" gives a private in-memory
  // table) or a postgresql:// URI. Returns false with error() set when it
  // cannot be used.
  bool open(const std::string &location);
  void close();
  bool isOpen() const;
  std::string error() const;
  // Where the table is, fit for a log line (a URI's password left out).
  std::string describe() const;
  // True when other servers may change the table (PostgreSQL).
  bool shared() const;

  SubmitResult submit(std::string_view name, std::uint32_t score);

  enum class RoundResult {
    Stored,    // a new round, its score marked verified, committed
    Duplicate, // this very replay was stored before: nothing changed
    Failed     // the database refused
  };
  // Stores a round the server has verified (see ScoreBackend::storeRound);
  // `id` is the round's, new or old.
  RoundResult storeRound(const RoundRow &row, std::int64_t &id);
  // 1 with the replay of round `id`, 0 when there is none, -1 on failure.
  int roundReplay(std::int64_t id, std::string &replay);

  // The best `limit` rows, highest first, equal scores oldest first; and the
  // generation they were read at (it grows with every row this process
  // stores), so callers can keep an answer until the table changes. Empty
  // when the table cannot be read.
  std::vector<ScoreRecord> best(int limit, std::uint64_t *generation = nullptr);
  std::uint64_t generation() const;
  // Looks whether someone other than this store changed the table (an
  // operator's sqlite3 shell); if so the generation grows, so answers kept
  // from before are read again.
  void noticeOutsideChanges();
  // Transactions committed with at least one submission in them.
  std::uint64_t commitCount() const;

  bool contains(std::string_view name, std::uint32_t score);
  std::int64_t rowCount();

  // Default entry k of a new table: "VORNAX" with 10000 - 100 k.
  static ScoreRecord defaultEntry(int k);

private:
  struct Pending; // one submission waiting for a commit

  void commitBatch(std::deque<Pending *> &batch);

  std::mutex batchMutex_;           // guards pending_, committers_ and maxCommitters_
  std::condition_variable batchDone_;
  std::deque<Pending *> pending_;  // submissions for the next commit
  unsigned committers_ = 0;        // threads writing a batch now
  unsigned maxCommitters_ = 1;     // batches the backend takes at once
  mutable std::mutex mutex_;       // guards backend_ (open and close), generation_, error_
  std::shared_ptr<ScoreBackend> backend_;
  std::uint64_t generation_ = 0;   // counts rows stored since open
  std::uint64_t commits_ = 0;      // transactions committed
  std::string error_;              // last failure, for the operator
};
