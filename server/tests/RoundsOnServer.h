// Verified rounds over real HTTP on loopback, for either store (a SQLite
// file, or a PostgreSQL database): a posted replay is played again and
// stored once with the score the rules came to; its replay is served; the
// JSON and the page mark it verified beside the legacy submissions; every
// forgery is refused with its reason and stores nothing; the body comes
// with Content-Length or chunked, after "Expect: 100-continue", never past
// 64 KiB, never slower than the request's deadline; posts count against the
// address's rate.
#pragma once

#include "RawHttp.h"
#include "RunningServer.h"
#include "rules/tests/replay_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace roundsonserver {

inline std::string asText(const std::vector<uint8_t> &bytes) { return {bytes.begin(), bytes.end()}; }

// A finished round of the hardest difficulty, named.
inline const replayfixture::Played &finishedRound() {
  static const replayfixture::Played played = [] {
    replayfixture::Played p = replayfixture::play(1, 2, {.pairEvery = 5, .hintEvery = 500});
    p.file.name = "ANNA";
    p.bytes = p.file.encode();
    return p;
  }();
  return played;
}

inline RawAnswer post(int port, const std::string &body, const std::string &extraHeaders = "") {
  RawConnection c(port);
  if (!c.send("POST /api/rounds HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n" +
              extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
              body))
    return RawAnswer{};
  return c.read();
}

inline std::string jsonNumber(const std::string &json, const std::string &key) {
  std::size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return "";
  at += key.size() + 3;
  std::size_t end = json.find_first_not_of("0123456789", at);
  return json.substr(at, end - at);
}

// Everything above on the store at `location` (a fresh one).
inline void postedRoundsAreVerifiedAndStoredOnce(const std::string &location) {
  RunningServer server(location);
  ASSERT_TRUE(server.ok());
  const replayfixture::Played &round = finishedRound();
  const std::string body = asText(round.bytes);
  const uint32_t score = round.file.score;

  const std::int64_t rowsBefore = server.store().rowCount();
  RawAnswer first = post(server.port(), body);
  ASSERT_EQ(first.status, 201) << first.body;
  EXPECT_NE(first.head.find("Content-Type: application/json"), std::string::npos);
  const std::string id = jsonNumber(first.body, "id");
  ASSERT_FALSE(id.empty()) << first.body;
  EXPECT_EQ(first.body, "{\"id\":" + id + ",\"score\":" + std::to_string(score) +
                            ",\"verified\":true,\"replay\":\"/api/rounds/" + id + "\"}\n");

  // The same replay again, chunked this time: the same entry.
  RawConnection chunked(server.port());
  std::string request = "POST /api/rounds HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
                        "Connection: close\r\n\r\n";
  for (std::size_t at = 0; at < body.size(); at += 1000) {
    const std::string piece = body.substr(at, 1000);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    request += size + piece + "\r\n";
  }
  request += "0\r\n\r\n";
  ASSERT_TRUE(chunked.send(request));
  RawAnswer again = chunked.read();
  EXPECT_EQ(again.status, 200) << again.body;
  EXPECT_EQ(jsonNumber(again.body, "id"), id);
  EXPECT_EQ(server.store().rowCount(), rowsBefore + 1);

  // The replay as it was posted.
  RawAnswer replay = rawGet(server.port(), "/api/rounds/" + id);
  ASSERT_EQ(replay.status, 200);
  EXPECT_EQ(replay.body, body);
  EXPECT_EQ(rawGet(server.port(), "/api/rounds/" + id + "0").status, 404);
  EXPECT_EQ(rawGet(server.port(), "/api/rounds/x1").status, 404);

  // A legacy submission stays unverified beside it.
  EXPECT_EQ(rawGet(server.port(), "/Kelo/updateScore_ppc.php?myname=TYPED&myscore=999999").status, 200);
  RawAnswer json = rawGet(server.port(), "/api/scores");
  ASSERT_EQ(json.status, 200);
  EXPECT_NE(json.body.find("\"name\":\"TYPED\",\"score\":999999,\"verified\":false}"), std::string::npos)
      << json.body.substr(0, 300);
  EXPECT_NE(json.body.find("\"name\":\"ANNA\",\"score\":" + std::to_string(score) +
                           ",\"verified\":true,\"replay\":\"/api/rounds/" + id + "\"}"),
            std::string::npos)
      << json.body.substr(0, 300);
  // The game's records are as they always were.
  RawAnswer records = rawGet(server.port(), "/Kelo/updateScore_ppc.php");
  EXPECT_EQ(records.body.rfind(";TYPED,999999;", 0), 0u) << records.body.substr(0, 60);
  EXPECT_NE(records.body.find(";ANNA," + std::to_string(score) + ";"), std::string::npos);

  RawAnswer page = rawGet(server.port(), "/");
  EXPECT_NE(page.body.find("<a href=\"/api/rounds/" + id + "\""), std::string::npos);
  EXPECT_NE(page.body.find("<a href=\"/?verified\">verified only</a>"), std::string::npos);
  RawAnswer verifiedOnly = rawGet(server.port(), "/?verified");
  EXPECT_NE(verifiedOnly.body.find(">ANNA<"), std::string::npos);
  EXPECT_EQ(verifiedOnly.body.find(">TYPED<"), std::string::npos);
  EXPECT_EQ(verifiedOnly.body.find(">VORNAX<"), std::string::npos);
  EXPECT_NE(verifiedOnly.body.find("The best 1 verified scores"), std::string::npos);
}

struct Refused {
  const char *name;
  std::function<std::string()> body;
  int status;
  const char *reason;
};

inline void forgeriesAreRefusedAndNothingStored(const std::string &location) {
  RunningServer server(location);
  ASSERT_TRUE(server.ok());
  const replayfixture::Played &round = finishedRound();
  const auto rewritten = [&](const std::function<void(ReplayFile &)> &change) {
    ReplayFile file = round.file;
    change(file);
    return asText(file.encode());
  };
  const std::vector<Refused> cases = {
      {"the score raised, checksum as it was",
       [&] {
         std::string b = asText(round.bytes);
         b[21] = static_cast<char>(b[21] + 1);
         return b;
       },
       422, "checksum"},
      {"the score raised, checksum made to fit", [&] { return rewritten([](ReplayFile &f) { f.score += 1000; }); },
       422, "claims a score of"},
      {"another seed", [&] { return rewritten([](ReplayFile &f) { f.seed += 1; }); }, 422, "replay refused"},
      {"no name", [&] { return rewritten([](ReplayFile &f) { f.name.clear(); }); }, 422, "no player's name"},
      {"a round still in play",
       [&] {
         replayfixture::Played p = replayfixture::play(8, 1, {.pairEvery = 9, .stopAt = 3000});
         p.file.name = "ANNA";
         return asText(p.file.encode());
       },
       422, "has not ended"},
      {"cut short", [&] { return asText(round.bytes).substr(0, 100); }, 422, "cut short"},
      {"a claim of 10^9 frames", [&] { return rewritten([](ReplayFile &f) { f.frames = 1000000000; }); }, 422,
       "longest round"},
      {"not a replay", [] { return std::string("hello"); }, 422, "no replay"},
      {"over 64 KiB", [] { return std::string(64 * 1024 + 1, 'K'); }, 413, "at most 65536"},
  };
  const std::int64_t rows = server.store().rowCount();
  for (const Refused &c : cases) {
    SCOPED_TRACE(c.name);
    RawAnswer answer = post(server.port(), c.body());
    EXPECT_EQ(answer.status, c.status);
    EXPECT_NE(answer.body.find(c.reason), std::string::npos) << answer.body;
  }
  EXPECT_EQ(server.store().rowCount(), rows);
  EXPECT_EQ(rawGet(server.port(), "/api/rounds/1").status, 404);
}

// "Expect: 100-continue": the server asks for the body once the head is
// read; a Content-Length over 64 KiB is refused before the body is sent; a
// body that trickles is dropped at the request's deadline.
inline void bodiesComeAsHttpSendsThem(const std::string &location) {
  ScoreServer::Options options;
  options.requestDeadline = std::chrono::milliseconds(1500);
  options.readTimeout = std::chrono::milliseconds(1000);
  RunningServer server(location, options);
  ASSERT_TRUE(server.ok());
  const std::string body = asText(finishedRound().bytes);

  RawConnection waiting(server.port());
  ASSERT_TRUE(waiting.send("POST /api/rounds HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n"));
  RawAnswer goOn = waiting.read();
  EXPECT_EQ(goOn.status, 100);
  ASSERT_TRUE(waiting.send(body));
  EXPECT_EQ(waiting.read().status, 201);

  RawConnection tooLong(server.port());
  ASSERT_TRUE(tooLong.send("POST /api/rounds HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n"
                           "Content-Length: 65537\r\n\r\n"));
  RawAnswer refused = tooLong.read();
  EXPECT_EQ(refused.status, 413);

  // Each byte comes before the silence limit, but the whole takes longer
  // than the request may.
  RawConnection trickle(server.port());
  ASSERT_TRUE(trickle.send("POST /api/rounds HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n"));
  const auto start = std::chrono::steady_clock::now();
  bool dropped = false;
  for (std::size_t i = 0; i < body.size() && !dropped; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    dropped = !trickle.send(body.substr(i, 1)) || std::chrono::steady_clock::now() - start > std::chrono::seconds(4);
  }
  RawAnswer none = trickle.read();
  EXPECT_EQ(none.status, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

inline void postsCountAgainstTheAddressRate(const std::string &location) {
  ScoreServer::Options options;
  options.submissionsPerMinute = 2;
  RunningServer server(location, options);
  ASSERT_TRUE(server.ok());
  const std::string body = asText(finishedRound().bytes);
  EXPECT_EQ(post(server.port(), body).status, 201);
  EXPECT_EQ(rawGet(server.port(), "/Kelo/updateScore_ppc.php?myname=TYPED&myscore=500").status, 200);
  RawAnswer third = post(server.port(), body);
  EXPECT_EQ(third.status, 429);
  EXPECT_NE(third.head.find("Retry-After: "), std::string::npos);
}

}  // namespace roundsonserver
