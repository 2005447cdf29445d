// SqliteBackend: the score table in one SQLite file, for a server on one
// machine. WAL with full synchronous commits: a commit returns once the
// log is on disk. Writes go through one connection and reads through a
// second one, so a fetch never waits for a commit's disk sync (an in-memory
// table, private to its connection, uses one for both). The file belongs to
// one server: it is locked (flock, whichever path names it) for as long as
// the backend lives, and a second server on it is refused at open.
#pragma once

#include "server/ScoreBackend.h"

#include <memory>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class SqliteBackend : public ScoreBackend {
public:
  // Opens the file, creating the table with the default entries if it is
  // new. Null with why set when the file cannot be used.
  static std::shared_ptr<SqliteBackend> open(const std::string &path, std::string &why);
  ~SqliteBackend() override;

  bool insertBatch(std::vector<BatchRow> &rows) override;
  bool best(int limit, std::vector<ScoreRecord> &rows) override;
  bool contains(std::string_view name, std::uint32_t score) override;
  std::int64_t rowCount() override;
  bool storeRound(const RoundRow &row, std::int64_t &id, bool &isNew) override;
  int roundReplay(std::int64_t id, std::string &replay) override;
  bool shared() const override { return false; }
  bool changedElsewhere() override;
  std::string describe() const override { return path_; }
  std::string error() const override;

private:
  // One SQLite connection with its prepared statements, used by one thread
  // at a time.
  struct Connection {
    std::mutex mutex;
    sqlite3 *db = nullptr;
    sqlite3_stmt *insert = nullptr;
    sqlite3_stmt *best = nullptr;
    sqlite3_stmt *contains = nullptr;
    sqlite3_stmt *count = nullptr;
    sqlite3_stmt *insertRound = nullptr;
    sqlite3_stmt *roundId = nullptr;
    sqlite3_stmt *markVerified = nullptr;
    sqlite3_stmt *replay = nullptr;
    sqlite3_stmt *dataVersion = nullptr; // changes when another connection commits
    void close();
    ~Connection();
  };

  explicit SqliteBackend(std::string path) : path_(std::move(path)) {}
  bool openConnection(Connection &c, bool seed);
  bool exec(sqlite3 *db, const char *sql);
  bool seedIfNew(sqlite3 *db);
  void setError(sqlite3 *db, const char *what);
  // Ends the open transaction: commits it when `ok`, else (or when the
  // commit fails) rolls it back. True when it was committed.
  bool commitOrRollBack(sqlite3 *db, bool ok);

  // Takes the file for this backend alone; false with error_ set when
  // another server holds it or it cannot be opened.
  bool lockFile();

  std::string path_;
  int lockFd_ = -1;           // the file held open with its lock; -1: none (in memory)
  Connection writer_;
  Connection ownReader_;      // unused for an in-memory table
  Connection *reader_ = nullptr; // &ownReader_, or &writer_ in memory
  long long lastDataVersion_ = -1; // reader's data_version at the last check; under reader_->mutex
  mutable std::mutex errorMutex_;
  std::string error_;
};
