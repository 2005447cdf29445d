// The server over real HTTP on loopback: what the game sends and receives,
// the limits on request size, the bounded connection queue, concurrent
// clients, and the table surviving a restart.
#include "server/ScoreServer.h"

#include "RawHttp.h"
#include "RunningServer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

const std::string kBase = "/Kelo/updateScore_ppc.php";

class ScoreServerTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(server.ok()); }
  TempDir dir;
  RunningServer server{dir.file("scores.db")};
};

std::string submission(const std::string &name, std::uint32_t score) {
  return kBase + "?myname=" + name + "&myscore=" + std::to_string(score);
}

TEST_F(ScoreServerTest, GameExchangeSubmitsThenFetchesTheTable) {
  RawAnswer sent = rawGet(server.port(), submission("PIA", 12000));
  EXPECT_EQ(sent.status, 200);
  EXPECT_EQ(sent.body, "OK\n");
  RawAnswer table = rawGet(server.port(), kBase);
  ASSERT_EQ(table.status, 200);
  EXPECT_NE(table.head.find("Content-Type: text/plain"), std::string::npos);
  EXPECT_NE(table.head.find("Cache-Control: no-store"), std::string::npos);
  EXPECT_EQ(table.body.rfind(";PIA,12000;VORNAX,10000;VORNAX,9900;", 0), 0u) << table.body.substr(0, 60);
  EXPECT_EQ(std::count(table.body.begin(), table.body.end(), ';'), 100);
}

TEST_F(ScoreServerTest, KeepAliveConnectionServesSeveralRequests) {
  RawConnection c(server.port());
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(c.send("GET " + submission("KA", static_cast<std::uint32_t>(i)) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(c.read().status, 200);
  }
  EXPECT_EQ(server.store().rowCount(), 103);
}

TEST_F(ScoreServerTest, PipelinedRequestsAreAnsweredInOrder) {
  // Three requests in one write, the last asking to close: three answers in
  // the order asked, then the connection ends.
  RawConnection c(server.port());
  ASSERT_TRUE(c.send("GET " + submission("PIPE", 41) + " HTTP/1.1\r\nHost: x\r\n\r\n" + "GET /healthz HTTP/1.1\r\n\r\n" +
                     "GET " + kBase + " HTTP/1.1\r\nConnection: close\r\n\r\n"));
  RawAnswer first = c.read();
  RawAnswer second = c.read();
  RawAnswer third = c.read();
  EXPECT_EQ(first.body, "OK\n");
  EXPECT_EQ(second.body, "ok\n");
  EXPECT_EQ(third.status, 200);
  EXPECT_EQ(third.body.rfind(";VORNAX,10000;", 0), 0u);
  EXPECT_NE(third.head.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(c.closedByPeer());
  EXPECT_TRUE(server.store().contains("PIPE", 41));
}

TEST_F(ScoreServerTest, Http10ClosesAfterItsAnswerAndHeadHasNoBody) {
  RawConnection c(server.port());
  ASSERT_TRUE(c.send("GET " + kBase + " HTTP/1.0\r\n\r\n"));
  RawAnswer answer = c.read();
  EXPECT_EQ(answer.status, 200);
  EXPECT_TRUE(c.closedByPeer());

  RawConnection h(server.port());
  ASSERT_TRUE(h.send("HEAD / HTTP/1.1\r\nHost: x\r\n\r\nGET /healthz HTTP/1.1\r\nConnection: close\r\n\r\n"));
  RawAnswer head = h.read();
  EXPECT_EQ(head.status, 200);
  EXPECT_NE(head.head.find("Content-Type: text/html"), std::string::npos);
  // HEAD's Content-Length tells the page's size, but no body follows: the
  // next bytes are the next answer. (The reader takes Content-Length bytes
  // as the body, so read the raw head of the second answer instead.)
  EXPECT_EQ(head.body.rfind("HTTP/1.1 200 OK", 0), 0u) << head.body.substr(0, 40);
}

TEST_F(ScoreServerTest, BadRequestsAreRefusedAndStoreNothing) {
  struct Case {
    std::string request;
    int status;
  };
  const std::string longTarget = kBase + "?myname=A&myscore=5&pad=" + std::string(9000, 'x');
  const std::vector<Case> cases = {
      {"GET " + kBase + "?myname=abc&myscore=5 HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"GET " + kBase + "?myname=A&myscore=0 HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"GET " + kBase + "?myname=A%ZZ&myscore=5 HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"GET " + kBase + "?myname=A&myscore=5&myscore=6 HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"GET " + kBase + "?myname=A&myscore=5&pad=" + std::string(200, 'x') + " HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      // The request line is longer than the library takes at all.
      {"GET " + longTarget + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
      // A body, which no request of the game has, beyond the limit.
      {"GET " + submission("BODY", 5) + " HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n" +
           std::string(100000, 'b'),
       413},
      // HEAD may read the table but never store.
      // (An answer to HEAD has no body: close, so reading it ends.)
      {"HEAD " + submission("HEAD", 5) + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405},
      {"POST " + submission("POST", 5) + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 405},
      {"GET /other HTTP/1.1\r\nHost: x\r\n\r\n", 404},
  };
  for (const Case &c : cases) {
    RawConnection conn(server.port());
    ASSERT_TRUE(conn.send(c.request));
    RawAnswer answer = conn.read();
    EXPECT_EQ(answer.status, c.status) << c.request.substr(0, 80);
  }
  EXPECT_EQ(server.store().rowCount(), 100);
}

// Methods are answered as HTTP says: a method HTTP defines but the server
// does not serve gets 405 with the methods the target really takes (a
// submission only GET, since HEAD must not store), or 404 where there is no
// such target; a method HTTP does not define gets 501. "/Kelo" leads on to
// "/Kelo/".
TEST_F(ScoreServerTest, MethodsAndRedirectsAreAnsweredAsHttpSays) {
  struct Case {
    std::string method;
    std::string target;
    int status;
    const char *header; // a header line the answer must hold; null: none asked
  };
  const std::vector<Case> cases = {
      {"POST", submission("POST", 5), 405, "Allow: GET\r\n"},
      {"HEAD", submission("HEAD", 5), 405, "Allow: GET\r\n"},
      {"PUT", kBase, 405, "Allow: GET, HEAD\r\n"},
      {"POST", "/", 405, "Allow: GET, HEAD\r\n"},
      {"DELETE", "/api/scores", 405, "Allow: GET, HEAD\r\n"},
      {"OPTIONS", "/healthz", 405, "Allow: GET, HEAD\r\n"},
      // Replays are posted to /api/rounds and only fetched one by one.
      {"GET", "/api/rounds", 405, "Allow: POST\r\n"},
      {"HEAD", "/api/rounds", 405, "Allow: POST\r\n"},
      {"PUT", "/api/rounds", 405, "Allow: POST\r\n"},
      {"POST", "/api/rounds/7", 405, "Allow: GET, HEAD\r\n"},
      {"DELETE", "/api/rounds/7", 405, "Allow: GET, HEAD\r\n"},
      {"GET", "/api/rounds/7", 404, nullptr},
      {"PATCH", "/nothing-here", 404, nullptr},
      {"BREW", "/", 501, nullptr},
      {"FROBNICATE", kBase, 501, nullptr},
      {"GET", "/Kelo", 301, "Location: /Kelo/\r\n"},
      {"HEAD", "/Kelo", 301, "Location: /Kelo/\r\n"},
      {"GET", "/Kelo?lang=en", 301, "Location: /Kelo/?lang=en\r\n"},
      {"GET", "/Kelo/", 200, "Content-Type: text/html"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    RawConnection conn(server.port());
    ASSERT_TRUE(conn.send(c.method + " " + c.target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    RawAnswer answer = conn.read();
    EXPECT_EQ(answer.status, c.status) << answer.head;
    if (c.header) EXPECT_NE(answer.head.find(c.header), std::string::npos) << answer.head;
    if (c.status != 405) EXPECT_EQ(answer.head.find("Allow:"), std::string::npos) << answer.head;
  }
  EXPECT_EQ(server.store().rowCount(), 100) << "nothing was stored";
}

TEST_F(ScoreServerTest, BodyOnGetIsRefusedNotTakenAsTheNextRequest) {
  // The body is itself a valid submission: it must not be run.
  const std::string inner = "GET " + submission("INNER", 5) + " HTTP/1.1\r\nHost: x\r\n\r\n";
  RawConnection conn(server.port());
  ASSERT_TRUE(conn.send("GET " + submission("OUTER", 5) + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                        std::to_string(inner.size()) + "\r\n\r\n" + inner));
  RawAnswer answer = conn.read();
  EXPECT_EQ(answer.status, 413);
  EXPECT_EQ(answer.body, "no body expected\n");
  EXPECT_TRUE(conn.closedByPeer());
  EXPECT_FALSE(server.store().contains("OUTER", 5));
  EXPECT_FALSE(server.store().contains("INNER", 5));
}

TEST_F(ScoreServerTest, OversizedHeaderLineIsNotServed) {
  RawConnection conn(server.port());
  ASSERT_TRUE(conn.send("GET " + submission("HDR", 5) + " HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(10000, 'p') +
                        "\r\n\r\n"));
  RawAnswer answer = conn.read();
  EXPECT_NE(answer.status, 200);
  EXPECT_FALSE(server.store().contains("HDR", 5));
}

TEST_F(ScoreServerTest, EndlessHeadersAreCutOffAtTheRequestBudget) {
  // Each line is within the library's line limit; together they pass the
  // budget of one request: the request is refused and the connection ended.
  RawConnection conn(server.port());
  std::string request = "GET " + submission("FLOOD", 5) + " HTTP/1.1\r\nHost: x\r\n";
  for (int i = 0; i < 400; ++i) request += "X-Flood-" + std::to_string(i) + ": " + std::string(200, 'f') + "\r\n";
  conn.send(request + "\r\n"); // may fail part-way once the server has closed
  RawAnswer answer = conn.read();
  EXPECT_TRUE(answer.status == 400 || answer.status == -1) << answer.status;
  EXPECT_TRUE(answer.status == -1 || conn.closedByPeer());
  EXPECT_FALSE(server.store().contains("FLOOD", 5));
  // Many small headers within the budget are still served.
  std::string fine = "GET " + submission("FINE", 5) + " HTTP/1.1\r\nHost: x\r\n";
  for (int i = 0; i < 50; ++i) fine += "X-Ok-" + std::to_string(i) + ": v\r\n";
  RawConnection fineConn(server.port());
  ASSERT_TRUE(fineConn.send(fine + "Connection: close\r\n\r\n"));
  EXPECT_EQ(fineConn.read().status, 200);
}

TEST(ScoreServerLimits, SlowRequestIsDroppedAtItsDeadline) {
  TempDir dir;
  ScoreServer::Options options;
  options.requestDeadline = std::chrono::milliseconds(600);
  RunningServer server(dir.file("scores.db"), options);
  ASSERT_TRUE(server.ok());
  // One byte every 100 ms keeps within the read time-out but not within
  // the request's deadline.
  RawConnection conn(server.port());
  std::string request = "GET " + submission("SLOW", 5) + " HTTP/1.1\r\nHost: x\r\n\r\n";
  auto start = std::chrono::steady_clock::now();
  bool dropped = false;
  for (char c : request) {
    if (!conn.send(std::string(1, c))) {
      dropped = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(3)) break;
  }
  RawAnswer answer = conn.read();
  EXPECT_TRUE(dropped || answer.status == -1) << answer.status;
  EXPECT_FALSE(server.store().contains("SLOW", 5));
}

TEST(ScoreServerLimits, SilenceWithinARequestIsLimitedNotItsBytes) {
  TempDir dir;
  ScoreServer::Options options;
  options.readTimeout = std::chrono::milliseconds(300);
  options.requestDeadline = std::chrono::milliseconds(3000);
  RunningServer server(dir.file("scores.db"), options);
  ASSERT_TRUE(server.ok());
  const std::string request = "GET " + submission("TRICKLE", 5) + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

  // A byte every 50 ms takes longer than the longest silence in all, but
  // is never silent that long: it is served.
  RawConnection steady(server.port());
  for (std::size_t i = 0; i < request.size(); i += 4) {
    ASSERT_TRUE(steady.send(request.substr(i, 4))) << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(steady.read().status, 200);
  EXPECT_TRUE(server.store().contains("TRICKLE", 5));

  // Half a request, then silence past the limit: dropped unanswered.
  RawConnection stalled(server.port());
  ASSERT_TRUE(stalled.send(request.substr(0, 30)));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  stalled.send(request.substr(30)); // may fail: the server has closed
  EXPECT_EQ(stalled.read().status, -1);
}

TEST(ScoreServerStop, IdleConnectionsDoNotHoldUpTheStop) {
  TempDir dir;
  ScoreServer::Options options;
  options.keepAlive = std::chrono::milliseconds(30000);
  RunningServer server(dir.file("scores.db"), options);
  ASSERT_TRUE(server.ok());
  RawConnection idle(server.port());
  ASSERT_TRUE(idle.send("GET " + kBase + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_EQ(idle.read().status, 200); // now waiting for a next request
  auto start = std::chrono::steady_clock::now();
  server.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(ScoreServerTest, ConcurrentClientsAreAllStored) {
  constexpr int kClients = 8;
  constexpr int kEach = 15;
  std::vector<std::thread> clients;
  std::vector<int> failures(kClients, 0);
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      RawConnection conn(server.port());
      for (int i = 0; i < kEach; ++i) {
        std::string name = "C" + std::string(1, static_cast<char>('A' + c)) + std::string(1, static_cast<char>('A' + i));
        bool ok = conn.send("GET " + submission(name, 500 + static_cast<std::uint32_t>(i)) +
                            " HTTP/1.1\r\nHost: x\r\n\r\n") &&
                  conn.read().status == 200;
        failures[c] += ok ? 0 : 1;
      }
    });
  }
  for (std::thread &t : clients) t.join();
  for (int c = 0; c < kClients; ++c) EXPECT_EQ(failures[c], 0) << "client " << c;
  EXPECT_EQ(server.store().rowCount(), 100 + kClients * kEach);
  EXPECT_TRUE(server.store().contains("CHO", 514));
}

TEST(ScoreServerRestart, TableSurvivesARestart) {
  TempDir dir;
  {
    RunningServer first(dir.file("scores.db"));
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(rawGet(first.port(), submission("STAY", 65432)).status, 200);
    ASSERT_EQ(rawGet(first.port(), submission("LOWER", 150)).status, 200);
  }
  RunningServer second(dir.file("scores.db"));
  ASSERT_TRUE(second.ok());
  RawAnswer table = rawGet(second.port(), kBase);
  EXPECT_EQ(table.body.rfind(";STAY,65432;VORNAX,10000", 0), 0u);
  EXPECT_EQ(table.body.substr(table.body.size() - 11), ";VORNAX,200");
  EXPECT_TRUE(second.store().contains("LOWER", 150));
  EXPECT_EQ(std::count(table.body.begin(), table.body.end(), ';'), 100);
  EXPECT_EQ(second.store().rowCount(), 102);
}

TEST(ScoreServerLimits, ConnectionsBeyondTheAddressCapAreAnsweredBusy) {
  TempDir dir;
  ScoreServer::Options options;
  options.maxConnectionsPerAddress = 2;
  RunningServer server(dir.file("scores.db"), options);
  ASSERT_TRUE(server.ok());
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };

  // Two connections from one address are held; a third from it is
  // answered 503 and closed, without storing.
  RawConnection first(server.port(), "127.0.0.2");
  RawConnection second(server.port(), "127.0.0.2");
  settle();
  RawConnection refused(server.port(), "127.0.0.2");
  refused.send("GET " + submission("SHED", 9) + " HTTP/1.1\r\nHost: x\r\n\r\n");
  RawAnswer busy = refused.read();
  EXPECT_TRUE(busy.status == 503 || busy.status == -1) << busy.status;
  if (busy.status == 503) {
    EXPECT_EQ(busy.body, "busy\n");
  }
  EXPECT_TRUE(busy.status == -1 || refused.closedByPeer());
  EXPECT_FALSE(server.store().contains("SHED", 9));
  EXPECT_EQ(server.server().metrics().refusedCount(), 1u);

  // Another address is not held up by it.
  RawConnection other(server.port(), "127.0.0.3");
  ASSERT_TRUE(other.send("GET " + submission("OTHER", 8) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(other.read().status, 200);

  // The held ones are served, and once one is gone its place is free again.
  ASSERT_TRUE(first.send("GET " + submission("HOLD", 7) + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(first.read().status, 200);
  EXPECT_TRUE(first.closedByPeer());
  // The server reads off what the client might still send for a moment
  // before it lets the connection go.
  for (int i = 0; i < 3; ++i) settle();
  RawConnection third(server.port(), "127.0.0.2");
  ASSERT_TRUE(third.send("GET " + submission("THIRD", 5) + " HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(third.read().status, 200);
  EXPECT_TRUE(server.store().contains("HOLD", 7));
  EXPECT_TRUE(server.store().contains("THIRD", 5));
}

TEST(ScoreServerLimits, SubmissionsOverTheAddressRateAreRefused429) {
  TempDir dir;
  ScoreServer::Options options;
  options.submissionsPerMinute = 3;
  RunningServer server(dir.file("scores.db"), options);
  ASSERT_TRUE(server.ok());
  RawConnection client(server.port(), "127.0.0.4");
  auto send = [&](RawConnection &c, const std::string &target) {
    EXPECT_TRUE(c.send("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    return c.read();
  };
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(send(client, submission("RATE", static_cast<std::uint32_t>(i))).status, 200);
  RawAnswer refused = send(client, submission("RATE", 4));
  EXPECT_EQ(refused.status, 429);
  EXPECT_NE(refused.head.find("Retry-After: 20"), std::string::npos) << refused.head;
  EXPECT_FALSE(server.store().contains("RATE", 4));
  // Fetches and bad input are not submissions; another address has its own
  // allowance.
  EXPECT_EQ(send(client, kBase).status, 200);
  EXPECT_EQ(send(client, kBase + "?myname=bad&myscore=1").status, 400);
  RawConnection other(server.port(), "127.0.0.5");
  EXPECT_EQ(send(other, submission("OTHER", 4)).status, 200);
  EXPECT_EQ(server.server().metrics().rateLimitedCount(), 1u);
  EXPECT_EQ(server.server().metrics().requests(429), 1u);
}

TEST(ScoreServerStop, StopBeforeOrDuringStartEndsRun) {
  ScoreStore store;
  ASSERT_TRUE(store.open(":memory:"));
  RequestHandler handler(store);
  ScoreServer::Options options;
  options.port = 0;
  {
    ScoreServer server(handler, options);
    ASSERT_TRUE(server.bind());
    server.stop();
    EXPECT_TRUE(server.run()); // returns at once
  }
  for (int i = 0; i < 5; ++i) {
    ScoreServer server(handler, options);
    ASSERT_TRUE(server.bind());
    std::thread runner([&] { server.run(); });
    server.stop(); // races with the start on purpose
    runner.join();
  }
}

} // namespace
