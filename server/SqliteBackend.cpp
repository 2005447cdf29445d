// SqliteBackend: the schema, the seeding of a new file, and the statements.
// Only bound parameters reach the statements; the schema's CHECKs repeat the
// request rules.
#include "server/SqliteBackend.h"

#include "server/ScoreStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS scores ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT," // arrival order, breaks ties
    "  name TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 8),"
    "  score INTEGER NOT NULL CHECK (score BETWEEN 1 AND 999999),"
    "  UNIQUE (name, score));"
    "CREATE INDEX IF NOT EXISTS scores_rank ON scores (score DESC, id ASC);";

// Version 2: verified rounds. A score row says whether the server played its
// round again, and which stored replay it came from; the replays keep their
// own table. Files of version 1 gain the columns (every old row unverified)
// and the table in one transaction.
const char *const kVerifiedRounds =
    "ALTER TABLE scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0 CHECK (verified IN (0, 1));"
    "ALTER TABLE scores ADD COLUMN round_id INTEGER;"
    "CREATE TABLE IF NOT EXISTS rounds ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  digest TEXT NOT NULL UNIQUE,"
    "  name TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 8),"
    "  score INTEGER NOT NULL CHECK (score BETWEEN 1 AND 999999),"
    "  difficulty INTEGER NOT NULL, levels INTEGER NOT NULL, frames INTEGER NOT NULL,"
    "  result TEXT NOT NULL,"
    "  replay BLOB NOT NULL CHECK (length(replay) <= 65536));";

bool prepare(sqlite3 *db, const char *sql, sqlite3_stmt **stmt) {
  return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
}

} // namespace

void SqliteBackend::Connection::close() {
  sqlite3_finalize(insert);
  sqlite3_finalize(best);
  sqlite3_finalize(contains);
  sqlite3_finalize(count);
  sqlite3_finalize(insertRound);
  sqlite3_finalize(roundId);
  sqlite3_finalize(markVerified);
  sqlite3_finalize(replay);
  sqlite3_finalize(dataVersion);
  if (db) sqlite3_close(db);
  insert = best = contains = count = insertRound = roundId = markVerified = replay = dataVersion = nullptr;
  db = nullptr;
}

SqliteBackend::Connection::~Connection() { close(); }

std::shared_ptr<SqliteBackend> SqliteBackend::open(const std::string &path, std::string &why) {
  std::shared_ptr<SqliteBackend> backend(new SqliteBackend(path));
  bool inMemory = path == ":memory:" || path.empty();
  backend->reader_ = inMemory ? &backend->writer_ : &backend->ownReader_;
  if ((!inMemory && !backend->lockFile()) || !backend->openConnection(backend->writer_, true) ||
      (!inMemory && !backend->openConnection(backend->ownReader_, false))) {
    why = backend->error();
    return nullptr;
  }
  return backend;
}

// The server keeps the table's answer in memory until it stores a row
// itself, so a second server writing the same file would go unseen by the
// first, which would then serve a stale table. The lock is an flock on the
// database file itself: it follows the file whatever path or link names it,
// is released by the kernel when the process dies (kill -9 included), and
// is separate from SQLite's own record locks, so readers (an operator's
// sqlite3 shell, a backup) are not kept out. The descriptor stays open until
// the connections are closed: closing another descriptor of the file while
// SQLite holds record locks on it would drop those.
bool SqliteBackend::lockFile() {
  lockFd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ < 0) {
    std::lock_guard<std::mutex> lock(errorMutex_);
    error_ = std::strerror(errno);
    return false;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
  int reason = errno;
  std::lock_guard<std::mutex> lock(errorMutex_);
  error_ = reason == EWOULDBLOCK ? "another kelo-score-server uses it (one server per SQLite file)"
                                 : std::string("cannot lock it: ") + std::strerror(reason);
  return false;
}

SqliteBackend::~SqliteBackend() {
  // The connections go first (members are destroyed after this body), then
  // the lock is let go.
  ownReader_.close();
  writer_.close();
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::string SqliteBackend::error() const {
  std::lock_guard<std::mutex> lock(errorMutex_);
  return error_;
}

bool SqliteBackend::commitOrRollBack(sqlite3 *db, bool ok) {
  if (ok && exec(db, "COMMIT;")) return true;
  if (!sqlite3_get_autocommit(db)) {
    // The reason of the failure is kept, not the rollback's.
    std::string why = error();
    exec(db, "ROLLBACK;");
    std::lock_guard<std::mutex> errorLock(errorMutex_);
    error_ = why;
  }
  return false;
}

void SqliteBackend::setError(sqlite3 *db, const char *what) {
  std::lock_guard<std::mutex> lock(errorMutex_);
  error_ = std::string("sqlite: ") + what;
  if (db) {
    error_ += ": ";
    error_ += sqlite3_errmsg(db);
  }
}

bool SqliteBackend::exec(sqlite3 *db, const char *sql) {
  char *message = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::lock_guard<std::mutex> lock(errorMutex_);
    error_ = std::string("sqlite: ") + (message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return false;
  }
  return true;
}

bool SqliteBackend::openConnection(Connection &c, bool seed) {
  int rc = sqlite3_open_v2(path_.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    setError(c.db, "open");
    return false;
  }
  // Another process (an operator's sqlite3 shell) may hold the lock briefly.
  sqlite3_busy_timeout(c.db, 5000);
  bool ok = exec(c.db, "PRAGMA journal_mode=WAL;") &&
            // FULL: the WAL is synced at every commit, so a committed score
            // survives even a power loss, not only a killed process.
            exec(c.db, "PRAGMA synchronous=FULL;") && (!seed || seedIfNew(c.db));
  if (!ok) return false;
  if (!prepare(c.db,
               "INSERT INTO scores (name, score) VALUES (?1, ?2)"
               " ON CONFLICT (name, score) DO NOTHING",
               &c.insert) ||
      !prepare(c.db,
               "SELECT name, score, verified, coalesce(round_id, 0) FROM scores ORDER BY score DESC, id ASC LIMIT ?1",
               &c.best) ||
      !prepare(c.db,
               "INSERT INTO rounds (digest, name, score, difficulty, levels, frames, result, replay)"
               " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT (digest) DO NOTHING",
               &c.insertRound) ||
      !prepare(c.db, "SELECT id FROM rounds WHERE digest = ?1", &c.roundId) ||
      !prepare(c.db,
               "INSERT INTO scores (name, score, verified, round_id) VALUES (?1, ?2, 1, ?3)"
               " ON CONFLICT (name, score) DO UPDATE SET verified = 1, round_id = coalesce(round_id, excluded.round_id)",
               &c.markVerified) ||
      !prepare(c.db, "SELECT replay FROM rounds WHERE id = ?1", &c.replay) ||
      !prepare(c.db, "SELECT 1 FROM scores WHERE name = ?1 AND score = ?2", &c.contains) ||
      !prepare(c.db, "SELECT count(*) FROM scores", &c.count) ||
      !prepare(c.db, "PRAGMA data_version", &c.dataVersion)) {
    setError(c.db, "prepare");
    return false;
  }
  return true;
}

// Creates the table and, in the same transaction, the 100 default entries, so
// a store is either new and full or untouched. user_version marks that the
// defaults went in, so a restart never adds them twice.
bool SqliteBackend::seedIfNew(sqlite3 *db) {
  if (!exec(db, "BEGIN IMMEDIATE;")) return false;
  bool ok = exec(db, kSchema);
  sqlite3_stmt *version = nullptr;
  int userVersion = -1;
  if (ok && prepare(db, "PRAGMA user_version", &version)) {
    if (sqlite3_step(version) == SQLITE_ROW) userVersion = sqlite3_column_int(version, 0);
  }
  sqlite3_finalize(version);
  if (ok && userVersion < 0) setError(db, "read user_version");
  ok = ok && userVersion >= 0;
  if (ok && userVersion == 0) {
    sqlite3_stmt *insert = nullptr;
    ok = prepare(db, "INSERT OR IGNORE INTO scores (name, score) VALUES (?1, ?2)", &insert);
    if (!ok) setError(db, "prepare seed");
    for (int k = 0; ok && k < ScoreStore::kTableSize; ++k) {
      ScoreRecord entry = ScoreStore::defaultEntry(k);
      sqlite3_bind_text(insert, 1, entry.name.data(), static_cast<int>(entry.name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 2, entry.score);
      if (sqlite3_step(insert) != SQLITE_DONE) {
        setError(db, "seed");
        ok = false;
      }
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && exec(db, "PRAGMA user_version=1;");
    userVersion = 1;
  }
  if (ok && userVersion == 1) ok = exec(db, kVerifiedRounds) && exec(db, "PRAGMA user_version=2;");
  if (!ok) {
    std::string why = error();
    exec(db, "ROLLBACK;");
    std::lock_guard<std::mutex> lock(errorMutex_);
    error_ = why;
    return false;
  }
  return exec(db, "COMMIT;");
}

bool SqliteBackend::insertBatch(std::vector<BatchRow> &rows) {
  Connection &c = writer_;
  std::lock_guard<std::mutex> lock(c.mutex);
  bool ok = exec(c.db, "BEGIN IMMEDIATE;");
  for (std::size_t i = 0; ok && i < rows.size(); ++i) {
    BatchRow &row = rows[i];
    sqlite3_bind_text(c.insert, 1, row.name.data(), static_cast<int>(row.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(c.insert, 2, row.score);
    if (sqlite3_step(c.insert) == SQLITE_DONE) {
      row.isNew = sqlite3_changes(c.db) == 1;
    } else {
      setError(c.db, "insert");
      ok = false;
    }
    sqlite3_reset(c.insert);
    sqlite3_clear_bindings(c.insert);
  }
  // With synchronous=FULL the commit returns once the WAL is synced.
  return commitOrRollBack(c.db, ok);
}

bool SqliteBackend::best(int limit, std::vector<ScoreRecord> &rows) {
  Connection &c = *reader_;
  std::lock_guard<std::mutex> lock(c.mutex);
  rows.reserve(static_cast<std::size_t>(limit));
  sqlite3_bind_int(c.best, 1, limit);
  int rc;
  while ((rc = sqlite3_step(c.best)) == SQLITE_ROW) {
    const unsigned char *text = sqlite3_column_text(c.best, 0);
    int bytes = sqlite3_column_bytes(c.best, 0);
    ScoreRecord row;
    if (text) row.name.assign(reinterpret_cast<const char *>(text), static_cast<std::size_t>(bytes));
    row.score = static_cast<std::uint32_t>(sqlite3_column_int64(c.best, 1));
    row.verified = sqlite3_column_int(c.best, 2) != 0;
    row.roundId = sqlite3_column_int64(c.best, 3);
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) setError(c.db, "read");
  sqlite3_reset(c.best);
  return rc == SQLITE_DONE;
}

bool SqliteBackend::contains(std::string_view name, std::uint32_t score) {
  Connection &c = *reader_;
  std::lock_guard<std::mutex> lock(c.mutex);
  sqlite3_bind_text(c.contains, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(c.contains, 2, score);
  bool found = sqlite3_step(c.contains) == SQLITE_ROW;
  sqlite3_reset(c.contains);
  sqlite3_clear_bindings(c.contains);
  return found;
}

std::int64_t SqliteBackend::rowCount() {
  Connection &c = *reader_;
  std::lock_guard<std::mutex> lock(c.mutex);
  std::int64_t n = -1;
  if (sqlite3_step(c.count) == SQLITE_ROW) n = sqlite3_column_int64(c.count, 0);
  sqlite3_reset(c.count);
  return n;
}

bool SqliteBackend::storeRound(const RoundRow &row, std::int64_t &id, bool &isNew) {
  Connection &c = writer_;
  std::lock_guard<std::mutex> lock(c.mutex);
  bool ok = exec(c.db, "BEGIN IMMEDIATE;");
  if (ok) {
    sqlite3_stmt *s = c.insertRound;
    sqlite3_bind_text(s, 1, row.digest.data(), static_cast<int>(row.digest.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, row.name.data(), static_cast<int>(row.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 3, row.score);
    sqlite3_bind_int(s, 4, row.difficulty);
    sqlite3_bind_int(s, 5, row.levels);
    sqlite3_bind_int64(s, 6, row.frames);
    sqlite3_bind_text(s, 7, row.result.data(), static_cast<int>(row.result.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 8, row.replay.data(), static_cast<int>(row.replay.size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(s) == SQLITE_DONE;
    isNew = ok && sqlite3_changes(c.db) == 1;
    if (!ok) setError(c.db, "insert round");
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
  if (ok) {
    sqlite3_bind_text(c.roundId, 1, row.digest.data(), static_cast<int>(row.digest.size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(c.roundId) == SQLITE_ROW;
    if (ok) id = sqlite3_column_int64(c.roundId, 0);
    else setError(c.db, "read round");
    sqlite3_reset(c.roundId);
    sqlite3_clear_bindings(c.roundId);
  }
  if (ok && isNew) {
    sqlite3_bind_text(c.markVerified, 1, row.name.data(), static_cast<int>(row.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(c.markVerified, 2, row.score);
    sqlite3_bind_int64(c.markVerified, 3, id);
    ok = sqlite3_step(c.markVerified) == SQLITE_DONE;
    if (!ok) setError(c.db, "mark verified");
    sqlite3_reset(c.markVerified);
    sqlite3_clear_bindings(c.markVerified);
  }
  return commitOrRollBack(c.db, ok);
}

int SqliteBackend::roundReplay(std::int64_t id, std::string &replay) {
  Connection &c = *reader_;
  std::lock_guard<std::mutex> lock(c.mutex);
  sqlite3_bind_int64(c.replay, 1, id);
  int rc = sqlite3_step(c.replay);
  int found = rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
  if (found == 1) {
    const void *bytes = sqlite3_column_blob(c.replay, 0);
    int size = sqlite3_column_bytes(c.replay, 0);
    replay.assign(static_cast<const char *>(bytes), bytes ? static_cast<std::size_t>(size) : 0);
  } else if (found < 0) {
    setError(c.db, "read replay");
  }
  sqlite3_reset(c.replay);
  sqlite3_clear_bindings(c.replay);
  return found;
}

// data_version of a connection changes whenever another connection commits
// to the file: the server's own writer (already counted by the store) or
// anyone else. Reading it costs no disk access in WAL mode.
bool SqliteBackend::changedElsewhere() {
  Connection &c = *reader_;
  std::lock_guard<std::mutex> lock(c.mutex);
  long long version = -1;
  if (sqlite3_step(c.dataVersion) == SQLITE_ROW) version = sqlite3_column_int64(c.dataVersion, 0);
  sqlite3_reset(c.dataVersion);
  // A failed read says changed.
  bool changed = version < 0 || version != lastDataVersion_;
  lastDataVersion_ = version;
  return changed;
}
