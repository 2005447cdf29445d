// /metrics over HTTP, read as a Prometheus scraper reads it: every sample
// line well-formed and of a declared family, the counters following what was
// asked, the histogram cumulative and complete.
#include "server/ScoreServer.h"

#include "RawHttp.h"
#include "ServerThread.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace {

// The score path the game calls: without a query it fetches the table, and with myname and myscore
// it submits a score, so one constant serves both kinds of request.
const std::string kBase = "/Kelo/updateScore_ppc.php";

// One parsed /metrics body: types maps each family from its TYPE line to its type, samples maps a
// metric name plus its literal label block (e.g. kelo_http_requests_total{code="200"}) to its
// value, and order keeps the sample keys in the order the lines came, which the bucket check
// relies on.
struct Scrape {
  std::map<std::string, std::string> types;  // family -> type
  std::map<std::string, double> samples;     // name{labels} -> value
  std::vector<std::string> order;            // sample keys as they came
};

Scrape parse(const std::string &text) {
  Scrape s;
  std::istringstream in(text);
  std::string line;
  // A sample line may carry at most one label pair; a line with two labels matches none of the
  // three patterns and is reported as not exposition format. HELP lines are accepted without
  // further checks.
  const std::regex type(R"(^# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped)$)");
  const std::regex help(R"(^# HELP [a-zA-Z_:][a-zA-Z0-9_:]* .+$)");
  const std::regex sample(R"(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{[a-zA-Z_][a-zA-Z0-9_]*="[^"\\]*"\})? (-?[0-9.e+-]+|\+Inf)$)");
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, m, type)) {
      s.types[m[1]] = m[2];
    } else if (std::regex_match(line, help)) {
      continue;
    } else if (std::regex_match(line, m, sample)) {
      std::string name = m[1];
      std::string family = name;
      // A name is its own family when declared; otherwise one of the suffixes is cut off. Example:
      // kelo_http_request_duration_seconds_bucket has no TYPE, so "_bucket" is cut, the family is
      // found, and the later suffixes are skipped because the first condition now fails.
      for (const char *suffix : {"_bucket", "_sum", "_count"})
        if (!s.types.count(family) && family.size() > std::strlen(suffix) &&
            family.compare(family.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
          family.resize(family.size() - std::strlen(suffix));
      // Types are filled in as lines are read, so a TYPE line that comes after its samples still
      // fails here.
      EXPECT_TRUE(s.types.count(family)) << "no TYPE before " << line;
      std::string key = name + std::string(m[2]);
      EXPECT_FALSE(s.samples.count(key)) << "repeated " << key;
      // std::stod reads "+Inf" as infinity, so the top bucket parses like any other value.
      s.samples[key] = std::stod(m[3]);
      s.order.push_back(key);
    } else {
      ADD_FAILURE() << "not exposition format: '" << line << "'";
    }
  }
  return s;
}

TEST(ScoreServerMetrics, ScrapeFollowsTheRequests) {
  TempDir dir;
  ScoreStore store;
  ASSERT_TRUE(store.open(dir.file("scores.db")));
  RequestHandler handler(store);
  ScoreServer::Options options;
  options.port = 0;
  // With one submission allowed per minute, the second submission below is refused with 429.
  options.submissionsPerMinute = 1;
  ScoreServer server(handler, options);
  ASSERT_TRUE(server.bind());
  ServerThread serving(server);

  // Five requests before the scrape: two answered 200 (the submission and the fetch), one 429, one
  // 404 and one 400; only the first submission reaches the store.
  EXPECT_EQ(rawGet(server.port(), kBase + "?myname=MET&myscore=5").status, 200);
  EXPECT_EQ(rawGet(server.port(), kBase + "?myname=MET&myscore=6").status, 429);
  EXPECT_EQ(rawGet(server.port(), kBase).status, 200);
  EXPECT_EQ(rawGet(server.port(), "/nothing").status, 404);
  EXPECT_EQ(rawGet(server.port(), kBase + "?myname=x").status, 400);
  RawConnection held(server.port()); // open while the scrape is taken
  ASSERT_TRUE(held.connected());
  // A short pause before scraping, so the held connection has been taken in by the server when the
  // gauge is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  RawAnswer answer = rawGet(server.port(), "/metrics");
  ASSERT_EQ(answer.status, 200);
  EXPECT_NE(answer.head.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
  Scrape s = parse(answer.body);
  EXPECT_EQ(s.types["kelo_http_requests_total"], "counter");
  EXPECT_EQ(s.types["kelo_http_request_duration_seconds"], "histogram");
  EXPECT_EQ(s.types["kelo_open_connections"], "gauge");
  // The scrape's own request is not among these counts: 200 stays at 2.
  EXPECT_EQ(s.samples["kelo_http_requests_total{code=\"200\"}"], 2);
  EXPECT_EQ(s.samples["kelo_http_requests_total{code=\"429\"}"], 1);
  EXPECT_EQ(s.samples["kelo_http_requests_total{code=\"404\"}"], 1);
  EXPECT_EQ(s.samples["kelo_http_requests_total{code=\"400\"}"], 1);
  EXPECT_EQ(s.samples["kelo_rate_limited_total"], 1);
  EXPECT_EQ(s.samples["kelo_store_commits_total"], 1);
  // The held connection and the scraping one.
  EXPECT_EQ(s.samples["kelo_open_connections"], 2);
  // At least the five requests, the held connection and the scrape were accepted, which makes 7.
  EXPECT_GE(s.samples["kelo_connections_accepted_total"], 7);

  // Buckets only grow, and the last holds every request counted.
  double previous = 0;
  int buckets = 0;
  for (const std::string &key : s.order) {
    if (key.rfind("kelo_http_request_duration_seconds_bucket", 0) != 0) continue;
    EXPECT_GE(s.samples[key], previous) << key;
    previous = s.samples[key];
    ++buckets;
  }
  // Fifteen bucket lines, the +Inf bucket included; these hold only the five requests made before
  // the scrape.
  EXPECT_EQ(buckets, 15);
  EXPECT_EQ(s.samples["kelo_http_request_duration_seconds_bucket{le=\"+Inf\"}"], 5);
  EXPECT_EQ(s.samples["kelo_http_request_duration_seconds_count"], 5);
  EXPECT_GT(s.samples["kelo_http_request_duration_seconds_sum"], 0);
}

} // namespace
