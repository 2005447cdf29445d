// AddressLimits: connection counts and submission buckets per address.
#include "server/AddressLimits.h"

#include <algorithm>
#include <cmath>

bool AddressLimits::addConnection(const std::string &address) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t &count = connections_[address];
  if (maxConnections_ != 0 && count >= maxConnections_) {
    if (count == 0) connections_.erase(address);
    return false;
  }
  ++count;
  return true;
}

void AddressLimits::removeConnection(const std::string &address) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = connections_.find(address);
  if (it == connections_.end()) return;
  if (--it->second == 0) connections_.erase(it);
}

std::size_t AddressLimits::connections(const std::string &address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = connections_.find(address);
  return it == connections_.end() ? 0 : it->second;
}

void AddressLimits::refill(Bucket &bucket, Clock::time_point now) const {
  double seconds = std::chrono::duration<double>(now - bucket.updated).count();
  if (seconds > 0) {
    bucket.tokens = std::min<double>(perMinute_, bucket.tokens + seconds * perMinute_ / 60.0);
    bucket.updated = now;
  }
}

// A bucket that has filled up again says nothing a new one would not: drop
// it. Swept at most once a second, so the cost stays small.
void AddressLimits::forgetFullBuckets(Clock::time_point now) {
  if (now - lastSweep_ < std::chrono::seconds(1)) return;
  lastSweep_ = now;
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    refill(it->second, now);
    if (it->second.tokens >= perMinute_)
      it = buckets_.erase(it);
    else
      ++it;
  }
}

bool AddressLimits::allowSubmission(const std::string &address, Clock::time_point now, int &retryAfter) {
  retryAfter = 0;
  if (perMinute_ == 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  forgetFullBuckets(now);
  auto [it, isNew] = buckets_.try_emplace(address);
  Bucket &bucket = it->second;
  if (isNew) {
    bucket.tokens = perMinute_;
    bucket.updated = now;
  }
  refill(bucket, now);
  if (bucket.tokens >= 1.0) {
    bucket.tokens -= 1.0;
    return true;
  }
  double wait = (1.0 - bucket.tokens) * 60.0 / perMinute_;
  // (less a hair, so 3.0000000001 s of rounding says 3)
  retryAfter = std::max(1, static_cast<int>(std::ceil(wait - 1e-6)));
  return false;
}

std::size_t AddressLimits::trackedBuckets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return buckets_.size();
}
