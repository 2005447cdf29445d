// ScoreStore: SQLite storage of the score server.
// Only bound parameters reach the statements; the schema's CHECKs repeat the
// request rules so that even a caller that skipped validation cannot store a
// name or score the game could not show.
#include "server/ScoreStore.h"

#include "server/ScoreRequest.h"

#include <sqlite3.h>

namespace {

const char *const kSchema =
    "CREATE TABLE IF NOT EXISTS scores ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT," // arrival order, breaks ties
    "  name TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 8),"
    "  score INTEGER NOT NULL CHECK (score BETWEEN 1 AND 999999),"
    "  UNIQUE (name, score));"
    "CREATE INDEX IF NOT EXISTS scores_rank ON scores (score DESC, id ASC);";

} // namespace

ScoreStore::ScoreStore() = default;

ScoreStore::~ScoreStore() { close(); }

ScoreRecord ScoreStore::defaultEntry(int k) {
  return ScoreRecord{"VORNAX", static_cast<std::uint32_t>(10000 - 100 * k)};
}

void ScoreStore::setError(const char *what) {
  error_ = what;
  if (db_) {
    error_ += ": ";
    error_ += sqlite3_errmsg(db_);
  }
}

bool ScoreStore::exec(const char *sql) {
  char *message = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    error_ = std::string("sqlite: ") + (message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return false;
  }
  return true;
}

bool ScoreStore::prepare(const char *sql, sqlite3_stmt **stmt) {
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
    setError("prepare");
    return false;
  }
  return true;
}

bool ScoreStore::open(const std::string &path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (db_) {
    error_ = "already open";
    return false;
  }
  int rc = sqlite3_open_v2(path.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    setError("open");
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // Another process (an operator's sqlite3 shell) may hold the lock briefly.
  sqlite3_busy_timeout(db_, 5000);
  bool ok = exec("PRAGMA journal_mode=WAL;") &&
            // FULL: the WAL is synced at every commit, so a committed score
            // survives even a power loss, not only a killed process.
            exec("PRAGMA synchronous=FULL;") && seedIfNew() &&
            prepare("INSERT INTO scores (name, score) VALUES (?1, ?2)"
                    " ON CONFLICT (name, score) DO NOTHING",
                    &insertStmt_) &&
            prepare("SELECT name, score FROM scores ORDER BY score DESC, id ASC LIMIT ?1", &bestStmt_) &&
            prepare("SELECT 1 FROM scores WHERE name = ?1 AND score = ?2", &containsStmt_) &&
            prepare("SELECT count(*) FROM scores", &countStmt_);
  if (!ok) {
    std::string why = error_;
    sqlite3_finalize(insertStmt_);
    sqlite3_finalize(bestStmt_);
    sqlite3_finalize(containsStmt_);
    sqlite3_finalize(countStmt_);
    insertStmt_ = bestStmt_ = containsStmt_ = countStmt_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
    error_ = why;
    return false;
  }
  // A reopened table may differ from what was read before: answers kept
  // from the old one must not be reused.
  ++generation_;
  return true;
}

// Creates the table and, in the same transaction, the 100 default entries, so
// a store is either new and full or untouched. user_version marks that the
// defaults went in, so a restart never adds them twice.
bool ScoreStore::seedIfNew() {
  if (!exec("BEGIN IMMEDIATE;")) return false;
  bool ok = exec(kSchema);
  sqlite3_stmt *version = nullptr;
  int userVersion = -1;
  if (ok && prepare("PRAGMA user_version", &version)) {
    if (sqlite3_step(version) == SQLITE_ROW) userVersion = sqlite3_column_int(version, 0);
    sqlite3_finalize(version);
  }
  ok = ok && userVersion >= 0;
  if (ok && userVersion == 0) {
    sqlite3_stmt *insert = nullptr;
    ok = prepare("INSERT OR IGNORE INTO scores (name, score) VALUES (?1, ?2)", &insert);
    for (int k = 0; ok && k < kTableSize; ++k) {
      ScoreRecord entry = defaultEntry(k);
      sqlite3_bind_text(insert, 1, entry.name.data(), static_cast<int>(entry.name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 2, entry.score);
      if (sqlite3_step(insert) != SQLITE_DONE) {
        setError("seed");
        ok = false;
      }
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && exec("PRAGMA user_version=1;");
  }
  if (!ok) {
    std::string why = error_;
    exec("ROLLBACK;");
    error_ = why;
    return false;
  }
  return exec("COMMIT;");
}

void ScoreStore::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!db_) return;
  sqlite3_finalize(insertStmt_);
  sqlite3_finalize(bestStmt_);
  sqlite3_finalize(containsStmt_);
  sqlite3_finalize(countStmt_);
  insertStmt_ = bestStmt_ = containsStmt_ = countStmt_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
}

struct ScoreStore::Pending {
  std::string_view name;
  std::uint32_t score = 0;
  SubmitResult result = SubmitResult::Failed;
  bool done = false;
};

ScoreStore::SubmitResult ScoreStore::submit(std::string_view name, std::uint32_t score) {
  if (!ScoreRequest::isValidName(name) || score < 1 || score > ScoreRequest::kMaxScore)
    return SubmitResult::Rejected;
  Pending mine{name, score};
  std::unique_lock<std::mutex> lock(batchMutex_);
  pending_.push_back(&mine);
  while (!mine.done) {
    if (committing_) {
      batchDone_.wait(lock);
      continue;
    }
    // Nobody is writing: this thread commits everything that is waiting,
    // its own submission included.
    committing_ = true;
    std::deque<Pending *> batch;
    batch.swap(pending_);
    lock.unlock();
    commitBatch(batch);
    lock.lock();
    for (Pending *p : batch) p->done = true;
    committing_ = false;
    batchDone_.notify_all();
  }
  return mine.result;
}

// Writes one batch in one transaction. Any failure rolls the whole batch
// back and reports every submission in it as failed, so nothing is
// acknowledged that is not on disk.
void ScoreStore::commitBatch(std::deque<Pending *> &batch) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool ok = db_ && exec("BEGIN IMMEDIATE;");
  std::uint64_t stored = 0;
  for (std::size_t i = 0; ok && i < batch.size(); ++i) {
    Pending *p = batch[i];
    sqlite3_bind_text(insertStmt_, 1, p->name.data(), static_cast<int>(p->name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insertStmt_, 2, p->score);
    if (sqlite3_step(insertStmt_) == SQLITE_DONE) {
      bool isNew = sqlite3_changes(db_) == 1;
      p->result = isNew ? SubmitResult::Stored : SubmitResult::Duplicate;
      stored += isNew ? 1 : 0;
    } else {
      setError("insert");
      ok = false;
    }
    sqlite3_reset(insertStmt_);
    sqlite3_clear_bindings(insertStmt_);
  }
  // With synchronous=FULL the commit returns once the WAL is synced.
  if (ok && exec("COMMIT;")) {
    generation_ += stored;
    return;
  }
  if (db_ && !sqlite3_get_autocommit(db_)) {
    std::string why = error_;
    exec("ROLLBACK;");
    error_ = why;
  }
  for (Pending *p : batch) p->result = SubmitResult::Failed;
}

std::vector<ScoreRecord> ScoreStore::best(int limit, std::uint64_t *generation) {
  std::vector<ScoreRecord> rows;
  std::lock_guard<std::mutex> lock(mutex_);
  if (generation) *generation = generation_;
  if (!db_ || limit <= 0) return rows;
  rows.reserve(static_cast<std::size_t>(limit));
  sqlite3_bind_int(bestStmt_, 1, limit);
  while (sqlite3_step(bestStmt_) == SQLITE_ROW) {
    const unsigned char *text = sqlite3_column_text(bestStmt_, 0);
    int bytes = sqlite3_column_bytes(bestStmt_, 0);
    ScoreRecord row;
    if (text) row.name.assign(reinterpret_cast<const char *>(text), static_cast<std::size_t>(bytes));
    row.score = static_cast<std::uint32_t>(sqlite3_column_int64(bestStmt_, 1));
    rows.push_back(std::move(row));
  }
  sqlite3_reset(bestStmt_);
  return rows;
}

std::uint64_t ScoreStore::generation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return generation_;
}

bool ScoreStore::contains(std::string_view name, std::uint32_t score) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!db_) return false;
  sqlite3_bind_text(containsStmt_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(containsStmt_, 2, score);
  bool found = sqlite3_step(containsStmt_) == SQLITE_ROW;
  sqlite3_reset(containsStmt_);
  sqlite3_clear_bindings(containsStmt_);
  return found;
}

std::int64_t ScoreStore::rowCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!db_) return -1;
  std::int64_t n = -1;
  if (sqlite3_step(countStmt_) == SQLITE_ROW) n = sqlite3_column_int64(countStmt_, 0);
  sqlite3_reset(countStmt_);
  return n;
}
