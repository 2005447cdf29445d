// ScoreBackend: one storage engine of the score table (SQLite for one
// machine, PostgreSQL for several servers sharing a table). ScoreStore
// gathers submissions into batches and keeps the rules; a backend only runs
// the statements, always with bound parameters. insertBatch is called by at
// most concurrentBatches() threads at a time; the reads may run on other
// threads at the same time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One row of the table as it is handed out.
struct ScoreRecord {
  std::string name;
  std::uint32_t score = 0;
  bool verified = false;     // the server played the round again and came to this score
  std::int64_t roundId = 0;  // the round's stored replay, 0 for none
  bool operator==(const ScoreRecord &) const = default;
};

// A verified round as it is stored: its replay, what the rules made of it,
// and the digest that tells the same replay sent again.
struct RoundRow {
  std::string digest; // SHA-1 of the replay's bytes, in hex
  std::string name;
  std::uint32_t score = 0;
  int difficulty = 0;
  int levels = 0;
  std::int64_t frames = 0;
  std::string result; // "finished" or "lost"
  std::string replay; // the file's bytes
};

// One submission of a batch, and what became of it.
struct BatchRow {
  std::string_view name;
  std::uint32_t score = 0;
  bool isNew = false; // filled in: a new row (false: it was there already)
};

class ScoreBackend {
public:
  virtual ~ScoreBackend() = default;

  // Writes every row in one transaction and returns once it is durable.
  // False: nothing of the batch is stored, error() says why.
  virtual bool insertBatch(std::vector<BatchRow> &rows) = 0;
  // The best `limit` rows, highest first, equal scores oldest first. False
  // when the table cannot be read.
  virtual bool best(int limit, std::vector<ScoreRecord> &rows) = 0;
  virtual bool contains(std::string_view name, std::uint32_t score) = 0;
  virtual std::int64_t rowCount() = 0; // -1 when it cannot be read
  // Stores a verified round and its score, marked verified, in one
  // transaction; a replay stored before (same digest) is not stored again.
  // `id` is the round's, new or old; `isNew` says which. False: nothing
  // stored, error() says why.
  virtual bool storeRound(const RoundRow &row, std::int64_t &id, bool &isNew) = 0;
  // The stored replay of round `id`: 1 with `replay` filled, 0 when there is
  // no such round, -1 when the table cannot be read.
  virtual int roundReplay(std::int64_t id, std::string &replay) = 0;
  // How many batches may be written at the same time (each in its own
  // transaction); insertBatch is then called by up to that many threads.
  virtual unsigned concurrentBatches() const { return 1; }
  // True when other servers write the same table, so a table read earlier
  // may be out of date without this process having written anything.
  virtual bool shared() const = 0;
  // True when the table was changed since the last call by anyone but this
  // backend's own writes (an operator's shell removing a row, say); the
  // first call answers true. A backend read afresh for every answer
  // (shared()) may always answer true.
  virtual bool changedElsewhere() { return true; }
  // What the operator is told about the table's location, without secrets.
  virtual std::string describe() const = 0;
  virtual std::string error() const = 0;
};
