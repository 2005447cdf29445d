// ScoreStore: validation, group commit and the generation counter over a
// storage backend. The request rules are checked here once more, so that even
// a caller that skipped validation cannot store a name or score the game
// could not show.
#include "server/ScoreStore.h"

#include "server/PostgresBackend.h"
#include "server/ScoreRequest.h"
#include "server/SqliteBackend.h"

#include <algorithm>

ScoreStore::ScoreStore() = default;

ScoreStore::~ScoreStore() { close(); }

ScoreRecord ScoreStore::defaultEntry(int k) {
  return ScoreRecord{"VORNAX", static_cast<std::uint32_t>(10000 - 100 * k)};
}

bool ScoreStore::isPostgresUri(std::string_view location) {
  return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

bool ScoreStore::open(const std::string &location) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (backend_) {
    error_ = "already open";
    return false;
  }
  std::string why;
  std::shared_ptr<ScoreBackend> backend;
  if (isPostgresUri(location))
    backend = PostgresBackend::open(location, why);
  else
    backend = SqliteBackend::open(location, why);
  if (!backend) {
    error_ = why;
    return false;
  }
  {
    std::lock_guard<std::mutex> batchLock(batchMutex_);
    maxCommitters_ = std::max(1u, backend->concurrentBatches());
  }
  backend_ = std::move(backend);
  error_.clear();
  // A reopened table may differ from what was read before: answers kept
  // from the old one must not be reused.
  ++generation_;
  return true;
}

void ScoreStore::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  backend_.reset();
}

bool ScoreStore::isOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return backend_ != nullptr;
}

std::string ScoreStore::error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

std::string ScoreStore::describe() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return backend_ ? backend_->describe() : std::string("(closed)");
}

bool ScoreStore::shared() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return backend_ && backend_->shared();
}

struct ScoreStore::Pending {
  std::string_view name;
  std::uint32_t score = 0;
  SubmitResult result = SubmitResult::Failed;
  bool taken = false; // in a batch being written
  bool done = false;
};

ScoreStore::SubmitResult ScoreStore::submit(std::string_view name, std::uint32_t score) {
  if (!ScoreRequest::isValidName(name) || score < 1 || score > ScoreRequest::kMaxScore)
    return SubmitResult::Rejected;
  Pending mine{name, score};
  std::unique_lock<std::mutex> lock(batchMutex_);
  pending_.push_back(&mine);
  while (!mine.done) {
    if (mine.taken || committers_ >= maxCommitters_) {
      batchDone_.wait(lock);
      continue;
    }
    // A writer is free: this thread commits everything that is waiting,
    // its own submission included.
    ++committers_;
    std::deque<Pending *> batch;
    batch.swap(pending_);
    for (Pending *p : batch) p->taken = true;
    lock.unlock();
    commitBatch(batch);
    lock.lock();
    for (Pending *p : batch) p->done = true;
    --committers_;
    batchDone_.notify_all();
  }
  return mine.result;
}

// Writes one batch in one transaction. A failure stores nothing of the batch
// and reports every submission in it as failed, so nothing is acknowledged
// that is not durable.
void ScoreStore::commitBatch(std::deque<Pending *> &batch) {
  std::shared_ptr<ScoreBackend> backend;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    backend = backend_;
  }
  std::vector<BatchRow> rows;
  rows.reserve(batch.size());
  for (Pending *p : batch) rows.push_back(BatchRow{p->name, p->score, false});
  bool ok = backend && backend->insertBatch(rows);
  std::uint64_t stored = 0;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (!ok) {
      batch[i]->result = SubmitResult::Failed;
      continue;
    }
    batch[i]->result = rows[i].isNew ? SubmitResult::Stored : SubmitResult::Duplicate;
    stored += rows[i].isNew ? 1 : 0;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (ok) {
    generation_ += stored;
    ++commits_;
  } else {
    error_ = backend ? backend->error() : "not open";
  }
}

std::vector<ScoreRecord> ScoreStore::best(int limit, std::uint64_t *generation) {
  std::shared_ptr<ScoreBackend> backend;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    backend = backend_;
    // Taken before the read: a row stored meanwhile makes the answer look
    // older than it is, never newer.
    if (generation) *generation = generation_;
  }
  std::vector<ScoreRecord> rows;
  if (!backend || limit <= 0) return rows;
  if (!backend->best(limit, rows)) rows.clear();
  return rows;
}

std::uint64_t ScoreStore::generation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return generation_;
}

void ScoreStore::noticeOutsideChanges() {
  std::shared_ptr<ScoreBackend> backend;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    backend = backend_;
  }
  if (!backend || !backend->changedElsewhere()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  ++generation_;
}

std::uint64_t ScoreStore::commitCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commits_;
}

bool ScoreStore::contains(std::string_view name, std::uint32_t score) {
  std::shared_ptr<ScoreBackend> backend;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    backend = backend_;
  }
  return backend && backend->contains(name, score);
}

std::int64_t ScoreStore::rowCount() {
  std::shared_ptr<ScoreBackend> backend;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    backend = backend_;
  }
  return backend ? backend->rowCount() : -1;
}

ScoreStore::RoundResult ScoreStore::storeRound(const RoundRow &row, std::int64_t &id) {
  std::shared_ptr<ScoreBackend> backend;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    backend = backend_;
  }
  bool isNew = false;
  if (!backend || !backend->storeRound(row, id, isNew)) {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = backend ? backend->error() : "not open";
    return RoundResult::Failed;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  ++commits_;
  // A new round may have made a row verified: tables read before are old.
  if (isNew) ++generation_;
  return isNew ? RoundResult::Stored : RoundResult::Duplicate;
}

int ScoreStore::roundReplay(std::int64_t id, std::string &replay) {
  std::shared_ptr<ScoreBackend> backend;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    backend = backend_;
  }
  return backend ? backend->roundReplay(id, replay) : -1;
}
