// Reading request heads: what clients send is taken whole, however it is
// split across reads; malformed or oversized heads get the status the server
// answers with.
#include "server/HttpRequestHead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using State = HttpRequestHead::State;

struct Case {
  std::string name;
  std::string bytes;
  State state;
  int status = 0;            // Failed
  std::string method;        // Complete
  std::string target;        // Complete
  bool keepAlive = true;     // Complete
  bool hasBody = false;      // Complete
};

std::vector<Case> cases() {
  const std::string get = "GET /Kelo/updateScore_ppc.php?myname=A&myscore=5 HTTP/1.1\r\n";
  return {
      {"game request", get + "Host: h\r\nUser-Agent: VexomHttp\r\n\r\n", State::Complete, 0, "GET",
       "/Kelo/updateScore_ppc.php?myname=A&myscore=5"},
      {"bare line feeds", "GET / HTTP/1.1\nHost: h\n\n", State::Complete, 0, "GET", "/"},
      {"no headers", "GET / HTTP/1.1\r\n\r\n", State::Complete, 0, "GET", "/"},
      {"HTTP/1.0 closes", "GET / HTTP/1.0\r\n\r\n", State::Complete, 0, "GET", "/", false},
      {"HTTP/1.0 keep-alive", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", State::Complete, 0, "GET", "/", true},
      {"close among options", "GET / HTTP/1.1\r\nconnection: TE, close\r\n\r\n", State::Complete, 0, "GET", "/", false},
      {"zero length", "GET / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", State::Complete, 0, "GET", "/", true, false},
      {"zero length padded", "GET / HTTP/1.1\r\nContent-Length: 000\r\n\r\n", State::Complete, 0, "GET", "/", true, false},
      {"body by length", "GET / HTTP/1.1\r\nContent-Length: 12\r\n\r\n", State::Complete, 0, "GET", "/", true, true},
      {"chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", State::Complete, 0, "POST", "/", true,
       true},
      {"head", "HEAD / HTTP/1.1\r\n\r\n", State::Complete, 0, "HEAD", "/"},
      {"unfinished line", "GET / HTTP/1.1\r\nHost: h", State::NeedMore},
      {"unfinished head", "GET / HTTP/1.1\r\nHost: h\r\n", State::NeedMore},
      {"nothing yet", "", State::NeedMore},
      {"blank first line", "\r\nGET / HTTP/1.1\r\n\r\n", State::Failed, 400},
      {"lower-case method", "get / HTTP/1.1\r\n\r\n", State::Failed, 400},
      {"missing version", "GET /\r\n\r\n", State::Failed, 400},
      {"HTTP/2", "GET / HTTP/2.0\r\n\r\n", State::Failed, 400},
      {"two spaces", "GET  / HTTP/1.1\r\n\r\n", State::Failed, 400},
      {"space in target", "GET /a b HTTP/1.1\r\n\r\n", State::Failed, 400},
      {"byte above ASCII", "GET /\xc3\xa4 HTTP/1.1\r\n\r\n", State::Failed, 400},
      {"NUL in target", std::string("GET /\0 HTTP/1.1\r\n\r\n", 19), State::Failed, 400},
      {"header without colon", "GET / HTTP/1.1\r\nHost h\r\n\r\n", State::Failed, 400},
      {"space before colon", "GET / HTTP/1.1\r\nHost : h\r\n\r\n", State::Failed, 400},
      {"folded header", "GET / HTTP/1.1\r\nX-A: 1\r\n  more\r\n\r\n", State::Failed, 400},
      {"bad length", "GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", State::Failed, 400},
      {"two lengths", "GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", State::Failed, 400},
      {"control byte in value", "GET / HTTP/1.1\r\nX-A: a\x01z\r\n\r\n", State::Failed, 400},
      {"request line too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", State::Failed, 414},
      {"request line too long, unfinished", "GET /" + std::string(9000, 'a'), State::Failed, 414},
      {"header line too long", "GET / HTTP/1.1\r\nX-A: " + std::string(9000, 'a') + "\r\n\r\n", State::Failed, 400},
      {"head over budget", "GET / HTTP/1.1\r\n" + [] {
         std::string h;
         for (int i = 0; i < 200; ++i) h += "X-" + std::to_string(i) + ": " + std::string(100, 'v') + "\r\n";
         return h;
       }(),
       State::Failed, 400},
  };
}

class HttpRequestHeadCases : public ::testing::TestWithParam<Case> {};

void check(const Case &c, HttpRequestHead &head, State state, const std::string &how) {
  ASSERT_EQ(state, c.state) << how << ": " << head.reason();
  if (c.state == State::Failed) {
    EXPECT_EQ(head.status(), c.status) << how;
    EXPECT_FALSE(head.reason().empty());
  }
  if (c.state == State::Complete) {
    EXPECT_EQ(head.method(), c.method) << how;
    EXPECT_EQ(head.target(), c.target) << how;
    EXPECT_EQ(head.keepAlive(), c.keepAlive) << how;
    EXPECT_EQ(head.hasBody(), c.hasBody) << how;
    EXPECT_EQ(head.headLength(), c.bytes.size()) << how;
  }
}

TEST_P(HttpRequestHeadCases, ReadsWholeAndInPieces) {
  const Case &c = GetParam();
  HttpRequestHead whole(20 * 1024);
  check(c, whole, whole.parse(c.bytes), "whole");

  // Byte by byte, as a slow client sends it: the same result at the end,
  // and nothing decided before its time.
  HttpRequestHead pieces(20 * 1024);
  State state = State::NeedMore;
  std::size_t fed = 0;
  while (fed < c.bytes.size() && state == State::NeedMore) state = pieces.parse(std::string_view(c.bytes).substr(0, ++fed));
  if (c.bytes.empty()) state = pieces.parse("");
  if (c.state != State::Failed) {
    EXPECT_EQ(fed, c.bytes.size()) << "decided early";
    check(c, pieces, state, "in pieces");
  } else {
    EXPECT_EQ(state, State::Failed);
  }
}

INSTANTIATE_TEST_SUITE_P(Heads, HttpRequestHeadCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                           std::string name;
                           for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

TEST(HttpRequestHead, PipelinedRequestsAreReadOneAfterTheOther) {
  const std::string first = "GET /a HTTP/1.1\r\n\r\n";
  const std::string second = "GET /b HTTP/1.1\r\nConnection: close\r\n\r\n";
  std::string buffer = first + second + "GET /c";
  HttpRequestHead head(20 * 1024);
  ASSERT_EQ(head.parse(buffer), State::Complete);
  EXPECT_EQ(head.target(), "/a");
  ASSERT_EQ(head.headLength(), first.size());
  buffer.erase(0, head.headLength());
  head.reset();
  ASSERT_EQ(head.parse(buffer), State::Complete);
  EXPECT_EQ(head.target(), "/b");
  EXPECT_FALSE(head.keepAlive());
  buffer.erase(0, head.headLength());
  head.reset();
  EXPECT_EQ(head.parse(buffer), State::NeedMore);
}

} // namespace
