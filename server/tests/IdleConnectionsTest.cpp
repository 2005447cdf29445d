// Many connections that send nothing, or a request head they never finish,
// must not keep real clients from being served: a public port gets both all
// day. The held connections stay open meanwhile and are still served when
// they do send.
#include "server/ScoreServer.h"

#include "RawHttp.h"
#include "ServerThread.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

const std::string kBase = "/Kelo/updateScore_ppc.php";

TEST(ScoreServerIdle, HeldConnectionsDoNotStarveRealClients) {
  TempDir dir;
  ScoreStore store;
  ASSERT_TRUE(store.open(dir.file("scores.db")));
  RequestHandler handler(store);
  ScoreServer::Options options;
  options.host = "127.0.0.1";
  options.port = 0;
  options.keepAlive = std::chrono::milliseconds(30000); // idle holders are not timed out during the test
  ScoreServer server(handler, options);
  ASSERT_TRUE(server.bind());
  ServerThread serving(server);

  // 400 silent connections and 100 that stopped in the middle of a head,
  // from ten client addresses, none of them the real clients' one.
  constexpr int kSilent = 400;
  constexpr int kStalled = 100;
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < kSilent + kStalled; ++i) {
    std::string from = "127.0.0." + std::to_string(2 + i % 10);
    held.push_back(std::make_unique<RawConnection>(server.port(), from));
    ASSERT_TRUE(held.back()->connected()) << i;
    if (i >= kSilent) {
      ASSERT_TRUE(held.back()->send("GET " + kBase + " HTTP/1.1\r\nHost: x\r\nX-Slow: "));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  // Real clients: every fetch and submission is answered.
  for (int i = 0; i < 20; ++i) {
    RawAnswer answer = rawGet(server.port(), i % 2 ? kBase : kBase + "?myname=REAL&myscore=" + std::to_string(100 + i));
    ASSERT_EQ(answer.status, 200) << "request " << i;
    if (i % 2) {
      EXPECT_EQ(std::count(answer.body.begin(), answer.body.end(), ';'), 100);
    }
  }

  // The held connections were kept, and are served once they ask.
  for (int i : {0, kSilent - 1, kSilent, kSilent + kStalled - 1}) {
    RawConnection &c = *held[static_cast<std::size_t>(i)];
    std::string rest = i < kSilent ? "GET " + kBase + " HTTP/1.1\r\nHost: x\r\n\r\n" : "1\r\n\r\n";
    ASSERT_TRUE(c.send(rest)) << i;
    EXPECT_EQ(c.read().status, 200) << "held connection " << i;
  }
  held.clear();
  EXPECT_TRUE(store.contains("REAL", 118));
}

} // namespace
