// BoundedTaskQueue: the connection queue of the score server's HTTP layer.
// cpp-httplib hands every accepted connection to a task queue; its own pool
// keeps them in a list without bound, so a flood of connections grows memory
// and latency without limit. This queue runs connections on a fixed set of
// workers and holds at most `capacity` waiting. When it is full the
// connection is handled at once on the accepting thread in "shedding" mode:
// ScoreServer answers it 503 without touching the store and closes it, and
// accepting slows to that pace, so the excess waits in the kernel's backlog.
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BoundedTaskQueue : public httplib::TaskQueue {
public:
  // shedCounter, when given, counts the connections answered 503; it must
  // outlive the queue.
  BoundedTaskQueue(std::size_t workers, std::size_t capacity,
                   std::atomic<std::size_t> *shedCounter = nullptr);
  ~BoundedTaskQueue() override;

  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

  // True while the calling thread handles a connection the queue had no
  // room for.
  static bool shedding();

private:
  void work();

  std::size_t capacity_;                        // most connections waiting
  std::vector<std::thread> workers_;
  std::deque<std::function<void()>> jobs_;      // waiting connections, oldest first
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::atomic<std::size_t> *shedCounter_;       // may be null
};
