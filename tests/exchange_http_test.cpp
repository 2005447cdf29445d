// The libcurl HTTP client of the exchange: what it sends, the cap on what it
// reads, and how it gives up on a dead, silent, broken or flooding server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/CurlHttp.h"
#include "score_test_support.h"

namespace {

using scoretest::Gate;
using scoretest::TestServer;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(CurlHttp, PlainGetWithOurUserAgentAndNoCache) {
  TestServer server;
  server.server().Get("/page", [&](const httplib::Request& req, httplib::Response& res) {
    server.record(req);
    res.status = 201;
    res.set_content("hello", "text/plain");
  });
  platform::HttpResponse r = platform::curlHttpGet(server.url("/page?a=1"), 100);
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.body, "hello");
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/page?a=1");
  EXPECT_EQ(seen[0].userAgent, "VexomHttp");
  EXPECT_EQ(seen[0].cacheControl, "no-cache");
  EXPECT_EQ(seen[0].pragma, "no-cache");
}

TEST(CurlHttp, BodyIsCappedAtTheRequestedSize) {
  TestServer server;
  const std::string body(20000, 'b');
  server.server().Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "text/plain");
  });
  struct Case { std::size_t cap; std::size_t expected; };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{8191, 8191}, Case{20000, 20000}, Case{50000, 20000}}) {
    platform::HttpResponse r = platform::curlHttpGet(server.url("/big"), c.cap);
    EXPECT_EQ(r.status, 200) << c.cap;
    EXPECT_EQ(r.body.size(), c.expected) << c.cap;
  }
}

// A proxy named in the environment is not used: the request goes straight
// to the server.
TEST(CurlHttp, ProxyFromTheEnvironmentIsIgnored) {
  TestServer server;
  server.server().Get("/direct", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("direct", "text/plain");
  });
  int deadPort;
  {
    TestServer gone;
    deadPort = gone.port();
  }
  std::string proxy = "http://127.0.0.1:" + std::to_string(deadPort);
  setenv("http_proxy", proxy.c_str(), 1);
  setenv("HTTP_PROXY", proxy.c_str(), 1);
  setenv("no_proxy", "", 1);
  platform::HttpResponse r = platform::curlHttpGet(server.url("/direct"), 100);
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  unsetenv("no_proxy");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "direct");
}

TEST(CurlHttp, RedirectIsNotFollowed) {
  TestServer server;
  server.server().Get("/from", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/to");
  });
  server.server().Get("/to", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(";EVIL,1", "text/plain");
  });
  platform::HttpResponse r = platform::curlHttpGet(server.url("/from"), 100);
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.body.find("EVIL"), std::string::npos);
}

TEST(CurlHttp, OnlyPlainHttp) {
  platform::HttpResponse r = platform::curlHttpGet("file:///etc/hostname", 100);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.body.empty());
}

TEST(CurlHttp, NobodyListeningIsNoAnswerAtOnce) {
  int port;
  {
    TestServer gone;
    port = gone.port();
  }
  auto start = Clock::now();
  platform::HttpResponse r = platform::curlHttpGet("http://127.0.0.1:" + std::to_string(port) + "/", 100);
  EXPECT_EQ(r.status, 0);
  EXPECT_LT(secondsSince(start), 2.0);
}

// A server that takes the request and never answers: the call gives up by
// itself after its time-out, with no answer.
TEST(CurlHttp, SilentServerTimesOut) {
  Gate gate;
  TestServer server;
  server.server().Get("/silent", [&](const httplib::Request&, httplib::Response& res) {
    gate.wait(std::chrono::seconds(30));
    res.set_content(";LATE,1", "text/plain");
  });
  auto start = Clock::now();
  platform::HttpResponse r = platform::curlHttpGet(server.url("/silent"), 100);
  double took = secondsSince(start);
  gate.open();
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.body.empty());
  EXPECT_GE(took, 2.0);  // it did wait for an answer
  EXPECT_LT(took, 8.0);  // and gave up after its few seconds
}

// A call given a limit ends at its deadline, or soon after it is cancelled
// from another thread, with no answer, while the server still sits on the
// request; a call whose limit has already passed sends nothing at all.
TEST(CurlHttp, CallEndsAtItsDeadlineOrWhenCancelled) {
  Gate gate;
  TestServer server;
  server.server().Get("/silent", [&](const httplib::Request& req, httplib::Response& res) {
    server.record(req);
    gate.wait(std::chrono::seconds(30));
    res.set_content(";LATE,1", "text/plain");
  });
  std::atomic<bool> cancelled{false};

  platform::HttpLimit byDeadline;
  byDeadline.deadline = Clock::now() + std::chrono::milliseconds(300);
  auto start = Clock::now();
  platform::HttpResponse r = platform::curlHttpGet(server.url("/silent"), 100, byDeadline);
  double deadlineTook = secondsSince(start);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.body.empty());

  platform::HttpLimit byCancel;
  byCancel.cancelled = &cancelled;
  std::thread canceller([&] {
    while (server.seen().size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancelled = true;
  });
  start = Clock::now();
  r = platform::curlHttpGet(server.url("/silent"), 100, byCancel);
  double cancelTook = secondsSince(start);
  canceller.join();
  EXPECT_EQ(r.status, 0);

  platform::HttpLimit passed;
  passed.deadline = Clock::now() - std::chrono::milliseconds(1);
  r = platform::curlHttpGet(server.url("/silent"), 100, passed);
  EXPECT_EQ(r.status, 0);
  cancelled = true;
  r = platform::curlHttpGet(server.url("/silent"), 100, byCancel);
  EXPECT_EQ(r.status, 0);
  gate.open();
  EXPECT_EQ(server.seen().size(), 2u) << "nothing sent past the limit";
  // Both ended well inside the request's own five-second time-out.
  EXPECT_LT(deadlineTook, 4.0);
  EXPECT_LT(cancelTook, 4.0);
}

// A server that never stops sending: the client takes the cap and hangs up
// at once instead of reading until the time-out.
TEST(CurlHttp, FloodingServerIsCutOffAtTheCap) {
  TestServer server;
  std::atomic<long> sent{0};
  server.server().Get("/flood", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [&](std::size_t, httplib::DataSink& sink) {
      std::string chunk(16384, ';');
      for (int i = 0; i < 100000; ++i) {
        if (!sink.write(chunk.data(), chunk.size())) return false;
        sent += static_cast<long>(chunk.size());
      }
      sink.done();
      return true;
    });
  });
  auto start = Clock::now();
  platform::HttpResponse r = platform::curlHttpGet(server.url("/flood"), 8191);
  double took = secondsSince(start);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, std::string(8191, ';'));
  EXPECT_LT(took, 2.0);  // well inside the time-out: the cap ended it
  server.stop();
  EXPECT_LT(sent.load(), 1600L * 1000 * 1000);  // nowhere near the whole stream was taken
}

// The answer's head arrives but its body does not come whole: it breaks
// off, or stalls until the client gives up, also for a call that keeps no
// text (a submission). Such a request is no answer at all, so an exchange
// does not go on as if the server had taken the score.
TEST(CurlHttp, BodyThatDoesNotArriveWholeIsNoAnswer) {
  struct Case {
    const char* what;
    bool stalls;  // false: the connection drops after the first piece
    std::size_t cap;
  };
  for (Case c : {Case{"drops", false, 8191}, Case{"stalls", true, 8191}, Case{"stalls, no text kept", true, 0}}) {
    SCOPED_TRACE(c.what);
    Gate gate;
    TestServer server;
    server.server().Get("/broken", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "text/plain", [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (offset > 0) {
          if (c.stalls) gate.wait(std::chrono::seconds(30));
          return false;
        }
        sink.write(";AAA,12", 7);
        return true;
      });
    });
    platform::HttpResponse r = platform::curlHttpGet(server.url("/broken"), c.cap);
    gate.open();
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
  }
}

}  // namespace
