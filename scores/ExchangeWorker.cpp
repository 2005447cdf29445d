// ExchangeWorker: see ExchangeWorker.h.
#include "scores/ExchangeWorker.h"

#include <chrono>
#include <utility>

#include "platform/Platform.h"

ExchangeWorker::~ExchangeWorker() {
  cancel();
  reap(true);
}

bool ExchangeWorker::start(platform::Platform& platform, OnlineExchange::Plan plan) {
  if (!reap(false)) return false;
  cancelled_.store(false, std::memory_order_relaxed);
  finished_.store(false, std::memory_order_relaxed);
  result_ = {};
  platform::HttpLimit limit;
  limit.deadline = std::chrono::steady_clock::now() + OnlineExchange::kDeadline;
  limit.cancelled = &cancelled_;
  thread_ = std::thread([this, &platform, plan = std::move(plan), limit] {
    result_ = OnlineExchange::perform(platform, plan, limit);
    finished_.store(true, std::memory_order_release);
  });
  return true;
}

std::optional<OnlineExchange::Result> ExchangeWorker::poll(bool wait) {
  if (!thread_.joinable() || cancelled_.load(std::memory_order_relaxed)) return std::nullopt;
  if (!reap(wait)) return std::nullopt;
  return std::move(result_);
}

void ExchangeWorker::cancel() { cancelled_.store(true, std::memory_order_release); }

bool ExchangeWorker::reap(bool wait) {
  if (!thread_.joinable()) return true;
  if (!wait && !finished_.load(std::memory_order_acquire)) return false;
  // The thread has written its result and is on its way out (or we were
  // asked to wait): the join is immediate, or as long as the call takes to
  // see the cancel.
  thread_.join();
  return true;
}
