// ServerMetrics: the score server's counters, written out in the Prometheus
// text format for GET /metrics: requests by status, a latency histogram,
// commits, open connections, rate-limited submissions and refused
// connections. Counting is lock-free, from any thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

class ServerMetrics {
public:
  // Statuses counted on their own; any other is counted as "other".
  static constexpr std::array<int, 11> kStatuses = {200, 400, 404, 405, 408, 413, 414, 429, 500, 503, 505};
  // Upper bounds of the latency buckets, in seconds.
  static constexpr std::array<double, 14> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                      0.1,    0.25,  0.5,    1.0,   2.5,  5.0,   10.0};

  // One answered request and the time from its head's arrival to its answer.
  void countRequest(int status, double seconds);
  void connectionOpened() {
    open_.fetch_add(1, std::memory_order_relaxed);
    accepted_.fetch_add(1, std::memory_order_relaxed);
  }
  void connectionClosed() { open_.fetch_sub(1, std::memory_order_relaxed); }
  void connectionRefused() { refused_.fetch_add(1, std::memory_order_relaxed); }
  void rateLimited() { rateLimited_.fetch_add(1, std::memory_order_relaxed); }

  std::int64_t openConnections() const { return open_.load(std::memory_order_relaxed); }
  std::uint64_t requests(int status) const;
  std::uint64_t rateLimitedCount() const { return rateLimited_.load(std::memory_order_relaxed); }
  std::uint64_t refusedCount() const { return refused_.load(std::memory_order_relaxed); }

  // The text of GET /metrics; commits come from the store.
  std::string render(std::uint64_t commits) const;

private:
  std::array<std::atomic<std::uint64_t>, kStatuses.size() + 1> byStatus_{}; // last: other
  std::array<std::atomic<std::uint64_t>, kBuckets.size()> buckets_{};        // not cumulative
  std::atomic<std::uint64_t> latencyCount_{0};
  std::atomic<std::uint64_t> latencyMicros_{0};
  std::atomic<std::int64_t> open_{0};
  std::atomic<std::uint64_t> accepted_{0};
  std::atomic<std::uint64_t> refused_{0};
  std::atomic<std::uint64_t> rateLimited_{0};
};
