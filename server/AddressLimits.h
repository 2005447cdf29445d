// AddressLimits: what one client address may take of the score server: at
// most so many open connections, and submissions at most at a rate per
// minute (a token bucket: a full minute's worth may come at once, then they
// refill evenly). Addresses are kept only while they have connections or a
// bucket that is not yet full again, so memory stays bounded by the clients
// seen in the last minute.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

class AddressLimits {
public:
  using Clock = std::chrono::steady_clock;

  // maxConnections 0: no cap; submissionsPerMinute 0: no rate limit.
  AddressLimits(std::size_t maxConnections, unsigned submissionsPerMinute)
      : maxConnections_(maxConnections), perMinute_(submissionsPerMinute) {}

  // Counts a new connection from address; false (and nothing counted) when
  // the address already has its most.
  bool addConnection(const std::string &address);
  void removeConnection(const std::string &address);
  std::size_t connections(const std::string &address) const;

  // Takes one submission from address's allowance; false when it has none
  // left, with the seconds until it has one in retryAfter.
  bool allowSubmission(const std::string &address, Clock::time_point now, int &retryAfter);
  std::size_t trackedBuckets() const;

private:
  struct Bucket {
    double tokens = 0;        // submissions it may still send now
    Clock::time_point updated; // when tokens was last brought up to date
  };
  void refill(Bucket &bucket, Clock::time_point now) const;
  void forgetFullBuckets(Clock::time_point now);

  std::size_t maxConnections_;
  unsigned perMinute_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::size_t> connections_; // open connections per address
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point lastSweep_{};
};
