// ServerMetrics: counting and the exposition text.
#include "server/ServerMetrics.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Finds a status's slot by linear search; any status not in kStatuses gets kStatuses.size(), the
// extra last slot of byStatus_ that is rendered as "other" (302 gives 11).
std::size_t statusIndex(int status) {
  for (std::size_t i = 0; i < ServerMetrics::kStatuses.size(); ++i)
    if (ServerMetrics::kStatuses[i] == status) return i;
  return ServerMetrics::kStatuses.size();
}

// The format attribute lets the compiler check each call's arguments against its printf format.
void line(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void line(std::string &out, const char *format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // A formatted line longer than 255 characters is cut short here, not overflowed.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  out += text;
  out += '\n';
}

} // namespace

void ServerMetrics::countRequest(int status, double seconds) {
  byStatus_[statusIndex(status)].fetch_add(1, std::memory_order_relaxed);
  // Each request lands in one bucket only, the first whose bound is at least its time (0.003 s
  // goes to 0.005); a request over 10 s lands in none and shows only in +Inf.
  for (std::size_t i = 0; i < kBuckets.size(); ++i) {
    if (seconds <= kBuckets[i]) {
      buckets_[i].fetch_add(1, std::memory_order_relaxed);
      break;
    }
  }
  latencyCount_.fetch_add(1, std::memory_order_relaxed);
  // The sum is kept in whole microseconds so it can be an atomic integer; 0.0012345 s adds 1234.
  latencyMicros_.fetch_add(static_cast<std::uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

std::uint64_t ServerMetrics::requests(int status) const {
  return byStatus_[statusIndex(status)].load(std::memory_order_relaxed);
}

// Counters are read one by one without a lock, so the text is not one consistent snapshot while
// requests are being counted.
std::string ServerMetrics::render(std::uint64_t commits) const {
  std::string out;
  out.reserve(3072);
  line(out, "# HELP kelo_http_requests_total Requests answered, by HTTP status.");
  line(out, "# TYPE kelo_http_requests_total counter");
  for (std::size_t i = 0; i < kStatuses.size(); ++i)
    line(out, "kelo_http_requests_total{code=\"%d\"} %llu", kStatuses[i],
         static_cast<unsigned long long>(byStatus_[i].load(std::memory_order_relaxed)));
  line(out, "kelo_http_requests_total{code=\"other\"} %llu",
       static_cast<unsigned long long>(byStatus_[kStatuses.size()].load(std::memory_order_relaxed)));

  line(out, "# HELP kelo_http_request_duration_seconds Time from a request's head to its answer.");
  line(out, "# TYPE kelo_http_request_duration_seconds histogram");
  // The count is read first: buckets counted afterwards can only be as
  // many or more, and +Inf is made to hold them all.
  std::uint64_t count = latencyCount_.load(std::memory_order_relaxed);
  std::uint64_t micros = latencyMicros_.load(std::memory_order_relaxed);
  // Summing as it goes turns the per-bucket counts into the cumulative counts that each le bucket
  // reports.
  std::uint64_t cumulative = 0;
  for (std::size_t i = 0; i < kBuckets.size(); ++i) {
    cumulative += buckets_[i].load(std::memory_order_relaxed);
    line(out, "kelo_http_request_duration_seconds_bucket{le=\"%g\"} %llu", kBuckets[i],
         static_cast<unsigned long long>(cumulative));
  }
  // This also keeps _count equal to the +Inf bucket, which the histogram format expects.
  if (cumulative > count) count = cumulative;
  line(out, "kelo_http_request_duration_seconds_bucket{le=\"+Inf\"} %llu", static_cast<unsigned long long>(count));
  // The microsecond sum is turned back into seconds.
  line(out, "kelo_http_request_duration_seconds_sum %.6f", static_cast<double>(micros) / 1e6);
  line(out, "kelo_http_request_duration_seconds_count %llu", static_cast<unsigned long long>(count));

  line(out, "# HELP kelo_store_commits_total Transactions that stored submissions.");
  line(out, "# TYPE kelo_store_commits_total counter");
  line(out, "kelo_store_commits_total %llu", static_cast<unsigned long long>(commits));
  line(out, "# HELP kelo_open_connections Client connections open now.");
  line(out, "# TYPE kelo_open_connections gauge");
  line(out, "kelo_open_connections %lld", static_cast<long long>(open_.load(std::memory_order_relaxed)));
  line(out, "# HELP kelo_connections_accepted_total Client connections accepted.");
  line(out, "# TYPE kelo_connections_accepted_total counter");
  line(out, "kelo_connections_accepted_total %llu",
       static_cast<unsigned long long>(accepted_.load(std::memory_order_relaxed)));
  line(out, "# HELP kelo_connections_refused_total Connections closed at once: too many in all or from one address.");
  line(out, "# TYPE kelo_connections_refused_total counter");
  line(out, "kelo_connections_refused_total %llu",
       static_cast<unsigned long long>(refused_.load(std::memory_order_relaxed)));
  line(out, "# HELP kelo_rate_limited_total Submissions answered 429: over the rate of their address.");
  line(out, "# TYPE kelo_rate_limited_total counter");
  line(out, "kelo_rate_limited_total %llu",
       static_cast<unsigned long long>(rateLimited_.load(std::memory_order_relaxed)));
  return out;
}
