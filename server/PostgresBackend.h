// PostgresBackend: the score table in a PostgreSQL database, shared by
// several score servers behind a load balancer. A unique constraint on
// (name, score) with ON CONFLICT DO NOTHING keeps one row per pair whichever
// server receives it; the table and its 100 default entries are created once,
// under an advisory lock, however many servers start at the same moment.
// Commits use the database's own durability (synchronous_commit as
// configured; on by default). Writes use a few connections, reads a few more,
// each used by one thread at a time; a lost connection is opened again on
// its next use.
#pragma once

#include "server/ScoreBackend.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct pg_conn PGconn;

class PostgresBackend : public ScoreBackend {
public:
  static constexpr int kReaders = 4;
  // Commits in flight at once: the database syncs its log once for all of
  // them.
  static constexpr int kWriters = 4;

  // Connects with a postgresql:// URI (a password in it, in PGPASSWORD or
  // in ~/.pgpass, as libpq finds it) and creates the table if it is missing.
  // Null with why set when the database cannot be used.
  static std::shared_ptr<PostgresBackend> open(const std::string &uri, std::string &why);
  ~PostgresBackend() override;

  bool insertBatch(std::vector<BatchRow> &rows) override;
  bool best(int limit, std::vector<ScoreRecord> &rows) override;
  bool contains(std::string_view name, std::uint32_t score) override;
  std::int64_t rowCount() override;
  bool shared() const override { return true; }
  bool storeRound(const RoundRow &row, std::int64_t &id, bool &isNew) override;
  int roundReplay(std::int64_t id, std::string &replay) override;
  unsigned concurrentBatches() const override { return kWriters; }
  std::string describe() const override { return description_; }
  std::string error() const override;

private:
  struct Connection {
    std::mutex mutex;
    PGconn *conn = nullptr;
    ~Connection();
  };

  explicit PostgresBackend(std::string uri) : uri_(std::move(uri)) {}
  // Opens c, or opens it again when it was lost, and prepares the
  // statements on it.
  bool ready(Connection &c);
  bool createSchema(Connection &c);
  bool tryInsertBatch(Connection &c, std::vector<BatchRow> &rows, bool &retry);
  bool tryStoreRound(Connection &c, const RoundRow &row, std::int64_t &id, bool &isNew, bool &retry);
  Connection &freeWriter(std::unique_lock<std::mutex> &lock);
  Connection &nextReader();
  void setError(PGconn *conn, const std::string &what);

  std::string uri_;         // never printed: it may hold a password
  std::string description_; // database, host and port, for the log
  std::vector<std::unique_ptr<Connection>> writers_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::atomic<unsigned> nextReader_{0};
  mutable std::mutex errorMutex_;
  std::string error_;
};
