// PostgresBackend: connections, the schema and the statements, with bound
// parameters only.
#include "server/PostgresBackend.h"

#include "server/ScoreStore.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <string>

namespace {

// Held while the schema is created and seeded, so servers starting
// together create it once.
const char *const kSchemaLock = "SELECT pg_advisory_xact_lock(7356120340)";

const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS kelo_scores ("
    "  id BIGSERIAL PRIMARY KEY," // arrival order, breaks ties
    "  name TEXT NOT NULL CHECK (name ~ '^[A-Z_.]{1,8}$'),"
    "  score INTEGER NOT NULL CHECK (score BETWEEN 1 AND 999999),"
    "  UNIQUE (name, score));"
    "CREATE INDEX IF NOT EXISTS kelo_scores_rank ON kelo_scores (score DESC, id ASC);"
    "CREATE TABLE IF NOT EXISTS kelo_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    // Verified rounds: a score row says whether the server played its round
    // again and which stored replay it came from. A table made before gains
    // the columns (its rows unverified) under the same lock.
    "ALTER TABLE kelo_scores ADD COLUMN IF NOT EXISTS verified BOOLEAN NOT NULL DEFAULT false;"
    "ALTER TABLE kelo_scores ADD COLUMN IF NOT EXISTS round_id BIGINT;"
    "CREATE TABLE IF NOT EXISTS kelo_rounds ("
    "  id BIGSERIAL PRIMARY KEY,"
    "  digest TEXT NOT NULL UNIQUE,"
    "  name TEXT NOT NULL CHECK (name ~ '^[A-Z_.]{1,8}$'),"
    "  score INTEGER NOT NULL CHECK (score BETWEEN 1 AND 999999),"
    "  difficulty INTEGER NOT NULL, levels INTEGER NOT NULL, frames BIGINT NOT NULL,"
    "  result TEXT NOT NULL,"
    "  replay BYTEA NOT NULL CHECK (octet_length(replay) <= 65536));";

struct Statement {
  const char *name;
  const char *sql;
  int params;
};

const Statement kStatements[] = {
    // One statement, so one round trip and one transaction, for a whole
    // batch: the names and scores come as two array parameters, in the
    // order they arrived; the rows that were new come back.
    {"kelo_insert",
     "INSERT INTO kelo_scores (name, score)"
     " SELECT name, score FROM unnest($1::text[], $2::integer[]) WITH ORDINALITY AS batch(name, score, arrival)"
     " ORDER BY arrival"
     " ON CONFLICT (name, score) DO NOTHING RETURNING name, score",
     2},
    {"kelo_best",
     "SELECT name, score, verified, coalesce(round_id, 0) FROM kelo_scores ORDER BY score DESC, id ASC"
     " LIMIT $1::integer",
     1},
    // The round's row, new or already there (the same replay sent before).
    {"kelo_round_insert",
     "WITH added AS (INSERT INTO kelo_rounds (digest, name, score, difficulty, levels, frames, result, replay)"
     " VALUES ($1, $2, $3::integer, $4::integer, $5::integer, $6::bigint, $7, $8::bytea)"
     " ON CONFLICT (digest) DO NOTHING RETURNING id)"
     " SELECT id, true FROM added UNION ALL SELECT id, false FROM kelo_rounds WHERE digest = $1",
     8},
    {"kelo_mark_verified",
     "INSERT INTO kelo_scores (name, score, verified, round_id) VALUES ($1, $2::integer, true, $3::bigint)"
     " ON CONFLICT (name, score) DO UPDATE SET verified = true,"
     " round_id = coalesce(kelo_scores.round_id, excluded.round_id)",
     3},
    {"kelo_replay", "SELECT replay FROM kelo_rounds WHERE id = $1::bigint", 1},
    {"kelo_contains", "SELECT 1 FROM kelo_scores WHERE name = $1 AND score = $2::integer", 2},
    {"kelo_count", "SELECT count(*) FROM kelo_scores", 0},
};

// A result that frees itself.
class Result {
public:
  explicit Result(PGresult *r) : r_(r) {}
  ~Result() { PQclear(r_); }
  Result(const Result &) = delete;
  Result &operator=(const Result &) = delete;
  PGresult *get() const { return r_; }
  ExecStatusType status() const { return PQresultStatus(r_); }
  bool ok() const { return status() == PGRES_COMMAND_OK || status() == PGRES_TUPLES_OK; }
  std::string sqlState() const {
    const char *s = r_ ? PQresultErrorField(r_, PG_DIAG_SQLSTATE) : nullptr;
    return s ? s : "";
  }

private:
  PGresult *r_;
};

// A PostgreSQL array literal of text elements: each one quoted, with '"'
// and '\\' escaped (names never hold them, but the literal stays right
// whatever it is given).
std::string textArray(const std::vector<BatchRow> &rows) {
  std::string out = "{";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    for (char c : rows[i].name) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

std::string integerArray(const std::vector<BatchRow> &rows) {
  std::string out = "{";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(rows[i].score);
  }
  return out + "}";
}

} // namespace

PostgresBackend::Connection::~Connection() {
  if (conn) PQfinish(conn);
}

PostgresBackend::~PostgresBackend() = default;

std::string PostgresBackend::error() const {
  std::lock_guard<std::mutex> lock(errorMutex_);
  return error_;
}

void PostgresBackend::setError(PGconn *conn, const std::string &what) {
  std::string message = conn ? PQerrorMessage(conn) : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  std::lock_guard<std::mutex> lock(errorMutex_);
  error_ = "postgresql: " + what + (message.empty() ? "" : ": " + message);
}

std::shared_ptr<PostgresBackend> PostgresBackend::open(const std::string &uri, std::string &why) {
  std::shared_ptr<PostgresBackend> backend(new PostgresBackend(uri));
  for (int i = 0; i < kReaders; ++i) backend->readers_.push_back(std::make_unique<Connection>());
  for (int i = 0; i < kWriters; ++i) backend->writers_.push_back(std::make_unique<Connection>());
  Connection &first = *backend->writers_[0];
  if (!backend->ready(first) || !backend->createSchema(first)) {
    why = backend->error();
    return nullptr;
  }
  PGconn *c = first.conn;
  std::string host = PQhost(c) ? PQhost(c) : "";
  backend->description_ = std::string("PostgreSQL database ") + (PQdb(c) ? PQdb(c) : "") + " on " + host +
                          (PQport(c) && *PQport(c) ? std::string(":") + PQport(c) : std::string());
  return backend;
}

bool PostgresBackend::ready(Connection &c) {
  if (c.conn && PQstatus(c.conn) == CONNECTION_OK) return true;
  if (c.conn) PQfinish(c.conn);
  // Our defaults first: whatever the URI says overrides them.
  const char *keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char *values[] = {"10", "kelo-score-server", uri_.c_str(), nullptr};
  c.conn = PQconnectdbParams(keys, values, 1);
  if (!c.conn || PQstatus(c.conn) != CONNECTION_OK) {
    setError(c.conn, "connect");
    if (c.conn) PQfinish(c.conn);
    c.conn = nullptr;
    return false;
  }
  // The database's notices ("relation already exists, skipping") are not
  // for the operator's log.
  PQsetNoticeProcessor(c.conn, [](void *, const char *) {}, nullptr);
  for (const Statement &s : kStatements) {
    Result r(PQprepare(c.conn, s.name, s.sql, s.params, nullptr));
    if (!r.ok()) {
      // The table may not exist yet on the very first connection.
      // A table made before verified rounds lacks their columns (42703).
      if ((r.sqlState() == "42P01" || r.sqlState() == "42703") && createSchema(c)) {
        Result again(PQprepare(c.conn, s.name, s.sql, s.params, nullptr));
        if (again.ok()) continue;
      }
      setError(c.conn, std::string("prepare ") + s.name);
      PQfinish(c.conn);
      c.conn = nullptr;
      return false;
    }
  }
  return true;
}

// Creates the table and, once, the default entries: kelo_meta remembers that
// they went in, so a restart never adds them twice, and the advisory lock
// makes servers that start together take turns.
bool PostgresBackend::createSchema(Connection &c) {
  Result begin(PQexec(c.conn, "BEGIN"));
  bool ok = begin.ok();
  if (ok) {
    Result lock(PQexec(c.conn, kSchemaLock));
    Result schema(PQexec(c.conn, kSchema));
    ok = lock.ok() && schema.ok();
  }
  bool seed = false;
  if (ok) {
    Result mark(PQexec(c.conn, "INSERT INTO kelo_meta (key, value) VALUES ('seeded', '1') ON CONFLICT DO NOTHING"));
    ok = mark.ok();
    seed = ok && std::string(PQcmdTuples(mark.get())) == "1";
  }
  for (int k = 0; ok && seed && k < ScoreStore::kTableSize; ++k) {
    ScoreRecord entry = ScoreStore::defaultEntry(k);
    std::string score = std::to_string(entry.score);
    const char *params[] = {entry.name.c_str(), score.c_str()};
    Result r(PQexecParams(c.conn,
                          "INSERT INTO kelo_scores (name, score) VALUES ($1, $2::integer)"
                          " ON CONFLICT (name, score) DO NOTHING",
                          2, nullptr, params, nullptr, nullptr, 0));
    ok = r.ok();
  }
  if (ok) {
    Result commit(PQexec(c.conn, "COMMIT"));
    ok = commit.ok();
  }
  if (!ok) {
    setError(c.conn, "create table");
    Result rollback(PQexec(c.conn, "ROLLBACK"));
  }
  return ok;
}

PostgresBackend::Connection &PostgresBackend::freeWriter(std::unique_lock<std::mutex> &lock) {
  // A free writer: the store never has more batches under way than there
  // are writers, so one is free or about to be.
  for (auto &candidate : writers_) {
    std::unique_lock<std::mutex> attempt(candidate->mutex, std::try_to_lock);
    if (attempt.owns_lock()) {
      lock = std::move(attempt);
      return *candidate;
    }
  }
  lock = std::unique_lock<std::mutex>(writers_[0]->mutex);
  return *writers_[0];
}

bool PostgresBackend::insertBatch(std::vector<BatchRow> &rows) {
  std::unique_lock<std::mutex> lock;
  Connection *writer = &freeWriter(lock);
  // A batch that lost a race with another server's (a deadlock on the same
  // pairs, a serialization failure) is tried again as a whole.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!ready(*writer)) return false;
    bool retry = false;
    if (tryInsertBatch(*writer, rows, retry)) return true;
    if (!retry) return false;
  }
  return false;
}

bool PostgresBackend::tryInsertBatch(Connection &c, std::vector<BatchRow> &rows, bool &retry) {
  std::string names = textArray(rows);
  std::string scores = integerArray(rows);
  const char *params[] = {names.c_str(), scores.c_str()};
  // Outside a transaction block the statement commits by itself, and
  // returns once the database has made the rows durable. If the answer is
  // lost, the batch counts as failed: nothing is acknowledged, and a resent
  // pair is stored once whatever happened.
  Result r(PQexecPrepared(c.conn, "kelo_insert", 2, params, nullptr, nullptr, 0));
  if (r.status() != PGRES_TUPLES_OK) {
    std::string state = r.sqlState();
    // A deadlock or serialization failure against another server's batch,
    // or a connection lost since its last use (the database restarted):
    // start over.
    retry = state == "40P01" || state == "40001" || PQstatus(c.conn) != CONNECTION_OK;
    setError(c.conn, "insert");
    return false;
  }
  // The first of the batch's rows with a returned pair is the new one; any
  // repeat of it in the same batch found it there.
  std::vector<std::pair<std::string, std::uint32_t>> inserted;
  int n = PQntuples(r.get());
  for (int i = 0; i < n; ++i)
    inserted.emplace_back(PQgetvalue(r.get(), i, 0),
                          static_cast<std::uint32_t>(std::strtoul(PQgetvalue(r.get(), i, 1), nullptr, 10)));
  for (BatchRow &row : rows) {
    row.isNew = false;
    for (auto &pair : inserted) {
      if (pair.second == row.score && pair.first == row.name) {
        row.isNew = true;
        pair.second = 0; // taken: a repeat is not new
        break;
      }
    }
  }
  return true;
}

PostgresBackend::Connection &PostgresBackend::nextReader() {
  unsigned i = nextReader_.fetch_add(1, std::memory_order_relaxed);
  return *readers_[i % readers_.size()];
}

bool PostgresBackend::best(int limit, std::vector<ScoreRecord> &rows) {
  Connection &c = nextReader();
  std::lock_guard<std::mutex> lock(c.mutex);
  std::string limitText = std::to_string(limit);
  const char *params[] = {limitText.c_str()};
  // One new attempt when the connection was lost since its last use.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!ready(c)) return false;
    Result r(PQexecPrepared(c.conn, "kelo_best", 1, params, nullptr, nullptr, 0));
    if (r.status() == PGRES_TUPLES_OK) {
      int n = PQntuples(r.get());
      rows.clear();
      rows.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        ScoreRecord row;
        row.name = PQgetvalue(r.get(), i, 0);
        row.score = static_cast<std::uint32_t>(std::strtoul(PQgetvalue(r.get(), i, 1), nullptr, 10));
        row.verified = PQgetvalue(r.get(), i, 2)[0] == 't';
        row.roundId = std::strtoll(PQgetvalue(r.get(), i, 3), nullptr, 10);
        rows.push_back(std::move(row));
      }
      return true;
    }
    setError(c.conn, "read");
    if (PQstatus(c.conn) == CONNECTION_OK) return false;
  }
  return false;
}

bool PostgresBackend::contains(std::string_view name, std::uint32_t score) {
  Connection &c = nextReader();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!ready(c)) return false;
  std::string nameText(name);
  std::string scoreText = std::to_string(score);
  const char *params[] = {nameText.c_str(), scoreText.c_str()};
  Result r(PQexecPrepared(c.conn, "kelo_contains", 2, params, nullptr, nullptr, 0));
  return r.status() == PGRES_TUPLES_OK && PQntuples(r.get()) == 1;
}

std::int64_t PostgresBackend::rowCount() {
  Connection &c = nextReader();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!ready(c)) return -1;
  Result r(PQexecPrepared(c.conn, "kelo_count", 0, nullptr, nullptr, nullptr, 0));
  if (r.status() != PGRES_TUPLES_OK || PQntuples(r.get()) != 1) return -1;
  return std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
}

bool PostgresBackend::storeRound(const RoundRow &row, std::int64_t &id, bool &isNew) {
  std::unique_lock<std::mutex> lock;
  Connection &writer = freeWriter(lock);
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!ready(writer)) return false;
    bool retry = false;
    if (tryStoreRound(writer, row, id, isNew, retry)) return true;
    if (!retry) return false;
  }
  return false;
}

bool PostgresBackend::tryStoreRound(Connection &c, const RoundRow &row, std::int64_t &id, bool &isNew, bool &retry) {
  const auto failed = [&](const Result &r, const char *what) {
    std::string state = r.sqlState();
    retry = state == "40P01" || state == "40001" || state == "23505" || PQstatus(c.conn) != CONNECTION_OK;
    setError(c.conn, what);
    Result rollback(PQexec(c.conn, "ROLLBACK"));
    return false;
  };
  Result begin(PQexec(c.conn, "BEGIN"));
  if (!begin.ok()) return failed(begin, "begin");
  std::string score = std::to_string(row.score), difficulty = std::to_string(row.difficulty),
              levels = std::to_string(row.levels), frames = std::to_string(row.frames);
  const char *params[] = {row.digest.c_str(), row.name.c_str(), score.c_str(),   difficulty.c_str(),
                          levels.c_str(),     frames.c_str(),   row.result.c_str(), row.replay.data()};
  // The replay goes as binary: its bytes as they are.
  const int lengths[] = {0, 0, 0, 0, 0, 0, 0, static_cast<int>(row.replay.size())};
  const int formats[] = {0, 0, 0, 0, 0, 0, 0, 1};
  Result inserted(PQexecPrepared(c.conn, "kelo_round_insert", 8, params, lengths, formats, 0));
  // A replay sent twice at once from two servers: the second waits for the
  // first and finds its row only on a new try.
  if (inserted.status() != PGRES_TUPLES_OK || PQntuples(inserted.get()) < 1) {
    if (inserted.status() == PGRES_TUPLES_OK) {
      retry = true;
      Result rollback(PQexec(c.conn, "ROLLBACK"));
      return false;
    }
    return failed(inserted, "insert round");
  }
  id = std::strtoll(PQgetvalue(inserted.get(), 0, 0), nullptr, 10);
  isNew = PQgetvalue(inserted.get(), 0, 1)[0] == 't';
  if (isNew) {
    std::string idText = std::to_string(id);
    const char *markParams[] = {row.name.c_str(), score.c_str(), idText.c_str()};
    Result marked(PQexecPrepared(c.conn, "kelo_mark_verified", 3, markParams, nullptr, nullptr, 0));
    if (!marked.ok()) return failed(marked, "mark verified");
  }
  Result commit(PQexec(c.conn, "COMMIT"));
  if (!commit.ok()) return failed(commit, "commit");
  return true;
}

int PostgresBackend::roundReplay(std::int64_t id, std::string &replay) {
  Connection &c = nextReader();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!ready(c)) return -1;
  std::string idText = std::to_string(id);
  const char *params[] = {idText.c_str()};
  // Asked for in binary: the bytes as they were stored.
  Result r(PQexecPrepared(c.conn, "kelo_replay", 1, params, nullptr, nullptr, 1));
  if (r.status() != PGRES_TUPLES_OK) {
    setError(c.conn, "read replay");
    return -1;
  }
  if (PQntuples(r.get()) != 1) return 0;
  replay.assign(PQgetvalue(r.get(), 0, 0), static_cast<std::size_t>(PQgetlength(r.get(), 0, 0)));
  return 1;
}
