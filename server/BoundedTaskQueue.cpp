// BoundedTaskQueue: fixed workers, a capped wait list, overflow shed inline.
#include "server/BoundedTaskQueue.h"

namespace {
thread_local bool tShedding = false;
}

BoundedTaskQueue::BoundedTaskQueue(std::size_t workers, std::size_t capacity,
                                   std::atomic<std::size_t> *shedCounter)
    : capacity_(capacity), shedCounter_(shedCounter) {
  if (workers == 0) workers = 1;
  workers_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

BoundedTaskQueue::~BoundedTaskQueue() { shutdown(); }

bool BoundedTaskQueue::shedding() { return tShedding; }

void BoundedTaskQueue::enqueue(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_ && jobs_.size() < capacity_) {
      jobs_.push_back(std::move(fn));
      wake_.notify_one();
      return;
    }
  }
  // No room: the connection still has to be answered and closed (the task
  // owns its socket), so run it here, marked, and let the server refuse it.
  if (shedCounter_) shedCounter_->fetch_add(1);
  tShedding = true;
  fn();
  tShedding = false;
}

void BoundedTaskQueue::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ && workers_.empty()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread &t : workers_)
    if (t.joinable()) t.join();
  workers_.clear();
}

void BoundedTaskQueue::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Connections already accepted are served even while stopping, so
      // their sockets are closed properly.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}
