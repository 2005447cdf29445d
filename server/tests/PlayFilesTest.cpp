// The browser game served at /play/ by a real server on loopback: content
// types, the headers a threaded page needs, revalidation by ETag, the
// precompressed copies, what is never served, and the leaderboard's link.
#include "server/PlayFiles.h"
#include "server/RequestHandler.h"
#include "server/ScoreServer.h"
#include "server/ScoreStore.h"
#include "RawHttp.h"
#include "ServerThread.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

// Truncates and writes in binary, so a file holds exactly the given bytes, embedded NULs included,
// and a rewrite replaces the old content.
void writeFile(const std::filesystem::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The value of a header in an answer's head ("" when absent).
std::string header(const RawAnswer &answer, const std::string &name) {
  // The leading CRLF makes the match start a header line rather than land inside a value; the
  // status line comes before the first header, and the head kept by RawConnection::read ends with
  // CRLF, so the value's end is always found.
  std::string key = "\r\n" + name + ": ";
  std::size_t at = answer.head.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  return answer.head.substr(at, answer.head.find("\r\n", at) - at);
}

// A score server with a store in a temporary folder and, when playDir is
// given, the browser game from it.
class PlayServer {
public:
  // Each step sets ok_ and returns at the first failure. The store is opened before the handler is
  // made on it, and the server binds before its thread starts; members are destroyed in reverse
  // order, so the thread goes before the server, handler and store it uses.
  PlayServer(const TempDir &dir, const std::string &playDir) {
    ok_ = store_.open(dir.file("scores.db"));
    if (!ok_) return;
    handler_ = std::make_unique<RequestHandler>(store_);
    // The leaderboard's link to the game is turned on only when a folder is served.
    handler_->setPlayLink(!playDir.empty());
    ScoreServer::Options options;
    options.port = 0;
    options.threads = 2;
    options.playDir = playDir;
    server_ = std::make_unique<ScoreServer>(*handler_, options);
    ok_ = server_->bind();
    if (!ok_) return;
    thread_ = std::make_unique<ServerThread>(*server_);
    // Waits up to about two seconds for the serving thread to report the server running.
    for (int i = 0; i < 2000 && !server_->isRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ok_ = server_->isRunning();
  }
  bool ok() const { return ok_; }
  int port() const { return server_->port(); }

private:
  bool ok_ = false;
  ScoreStore store_;
  std::unique_ptr<RequestHandler> handler_;
  std::unique_ptr<ScoreServer> server_;
  std::unique_ptr<ServerThread> thread_;
};

class PlayFilesTest : public ::testing::Test {
protected:
  // The folder holds the files to serve, a hidden file and a file in a subfolder; a text file sits
  // beside the folder. The refusal test looks for their texts in answer bodies.
  void SetUp() override {
    play = dir.path() / "play";
    std::filesystem::create_directories(play / "sub");
    writeFile(play / "kelo.html", "<!doctype html><title>kelo</title>");
    writeFile(play / "kelo.js", "var Module = {};");
    writeFile(play / "kelo.wasm", std::string("\0asm\1\0\0\0", 8));
    writeFile(play / "kelo.data", "packed data");
    writeFile(play / "music.wav", "RIFF....WAVE");
    writeFile(play / ".hidden", "not for the browser");
    writeFile(play / "sub" / "deep.js", "not served");
    writeFile(dir.path() / "secret.txt", "outside the folder");
    // The server is started after every file is written.
    server = std::make_unique<PlayServer>(dir, play.string());
    ASSERT_TRUE(server->ok());
  }

  TempDir dir;
  std::filesystem::path play;
  std::unique_ptr<PlayServer> server;
};

TEST_F(PlayFilesTest, EachFileGoesOutWhole_WithItsTypeAndTheIsolationHeaders) {
  struct Case {
    std::string target;
    std::string file;
    std::string type;
  };
  // The folder and the folder with a query both give kelo.html; every other target names its file.
  const Case cases[] = {
      {"/play/", "kelo.html", "text/html; charset=utf-8"},
      {"/play/?autoplay", "kelo.html", "text/html; charset=utf-8"},
      {"/play/kelo.html", "kelo.html", "text/html; charset=utf-8"},
      {"/play/kelo.js", "kelo.js", "text/javascript; charset=utf-8"},
      {"/play/kelo.wasm", "kelo.wasm", "application/wasm"},
      {"/play/kelo.data", "kelo.data", "application/octet-stream"},
      {"/play/music.wav", "music.wav", "audio/wav"},
  };
  // Each body is compared with the whole file on disk, and every answer must carry the isolation
  // headers.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.target);
    RawAnswer answer = rawGet(server->port(), c.target);
    std::ifstream in(play / c.file, std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, expected);
    EXPECT_EQ(header(answer, "Content-Type"), c.type);
    EXPECT_EQ(header(answer, "Cache-Control"), "no-cache");
    EXPECT_FALSE(header(answer, "ETag").empty());
    // Without these the page has no SharedArrayBuffer, and its threads fail.
    EXPECT_EQ(header(answer, "Cross-Origin-Opener-Policy"), "same-origin");
    EXPECT_EQ(header(answer, "Cross-Origin-Embedder-Policy"), "require-corp");
  }
}

TEST_F(PlayFilesTest, TheBarePathMovesToTheFolder) {
  RawAnswer answer = rawGet(server->port(), "/play");
  EXPECT_EQ(answer.status, 301);
  EXPECT_EQ(header(answer, "Location"), "/play/");
}

TEST_F(PlayFilesTest, NothingOutsideTheFolderOrHiddenInItIsServed) {
  // Raw and percent-encoded climbs out of the folder, a hidden file, a subfolder's file, the
  // subfolder itself, a missing file, a doubled slash, an encoded NUL, and a path that only begins
  // like the folder's.
  const char *const targets[] = {
      "/play/../secret.txt", "/play/%2e%2e/secret.txt", "/play/..%2fsecret.txt", "/play/.hidden",
      "/play/sub/deep.js",   "/play/sub",               "/play/missing.js",      "/play//kelo.js",
      "/play/kelo.js%00",    "/playground",
  };
  for (const char *target : targets) {
    SCOPED_TRACE(target);
    RawAnswer answer = rawGet(server->port(), target);
    EXPECT_EQ(answer.status, 404);
    // Beyond the status, no body may carry the text of the file outside the folder or of the
    // hidden file.
    EXPECT_EQ(answer.body.find("outside the folder"), std::string::npos);
    EXPECT_EQ(answer.body.find("not for the browser"), std::string::npos);
  }
}

TEST_F(PlayFilesTest, AKnownCopyIsConfirmedWithoutItsBody_UntilTheFileChanges) {
  RawAnswer first = rawGet(server->port(), "/play/kelo.js");
  ASSERT_EQ(first.status, 200);
  std::string etag = header(first, "ETag");
  ASSERT_FALSE(etag.empty());

  RawAnswer again = rawGet(server->port(), "/play/kelo.js", "If-None-Match: " + etag + "\r\n");
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  // A 304 has no Content-Length, so RawConnection::read takes an empty body.
  EXPECT_EQ(header(again, "Content-Length"), "");
  EXPECT_EQ(header(again, "ETag"), etag);

  // A new build put in place: the old tag no longer matches.
  writeFile(play / "kelo.js", "var Module = { rebuilt: true };");
  RawAnswer fresh = rawGet(server->port(), "/play/kelo.js", "If-None-Match: " + etag + "\r\n");
  EXPECT_EQ(fresh.status, 200);
  EXPECT_EQ(fresh.body, "var Module = { rebuilt: true };");
  EXPECT_NE(header(fresh, "ETag"), etag);
}

TEST_F(PlayFilesTest, APrecompressedCopyGoesOnlyToABrowserThatTakesGzip) {
  // Written after kelo.wasm, so it is as new as the file.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  writeFile(play / "kelo.wasm.gz", "gzip bytes of kelo.wasm");
  struct Case {
    std::string acceptEncoding;
    bool gzip;
  };
  // The coding name is matched without regard to case, q=0 refuses it, and only the whole token
  // gzip counts, not a name that merely contains it.
  const Case cases[] = {
      {"", false},
      {"Accept-Encoding: gzip, deflate, br\r\n", true},
      {"Accept-Encoding: br;q=1.0, GZIP;q=0.5\r\n", true},
      {"Accept-Encoding: gzip;q=0\r\n", false},
      {"Accept-Encoding: deflate\r\n", false},
      {"Accept-Encoding: x-gzip-not\r\n", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.acceptEncoding);
    RawAnswer answer = rawGet(server->port(), "/play/kelo.wasm", c.acceptEncoding);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(header(answer, "Content-Type"), "application/wasm");
    // Vary is sent whether or not the copy goes out.
    EXPECT_EQ(header(answer, "Vary"), "Accept-Encoding");
    if (c.gzip) {
      EXPECT_EQ(header(answer, "Content-Encoding"), "gzip");
      EXPECT_EQ(answer.body, "gzip bytes of kelo.wasm");
    } else {
      EXPECT_EQ(header(answer, "Content-Encoding"), "");
      EXPECT_EQ(answer.body, std::string("\0asm\1\0\0\0", 8));
    }
  }
}

TEST_F(PlayFilesTest, ACompressedCopyOlderThanItsFileIsNotSent) {
  writeFile(play / "kelo.js.gz", "gzip bytes of an old kelo.js");
  // The copy's write time is set an hour before its file's, so it counts as stale and the plain
  // file is sent.
  std::filesystem::last_write_time(play / "kelo.js.gz",
                                   std::filesystem::last_write_time(play / "kelo.js") - std::chrono::hours(1));
  RawAnswer answer = rawGet(server->port(), "/play/kelo.js", "Accept-Encoding: gzip\r\n");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "var Module = {};");
  EXPECT_EQ(header(answer, "Content-Encoding"), "");
}

// The game's files are fetched and looked at as the pages are: another
// method is told which two it may use, as on the leaderboard, and where no
// game is served there is nothing to name.
TEST_F(PlayFilesTest, OtherMethodsAreToldTheFilesTakeGetAndHead) {
  struct Case {
    const char *method;
    const char *target;
    int status;
  };
  const Case cases[] = {
      {"POST", "/play/kelo.html", 405}, {"PUT", "/play/kelo.wasm", 405}, {"DELETE", "/play/", 405},
      {"POST", "/play", 405},           {"HEAD", "/play/kelo.js", 200},  {"GET", "/play/kelo.data", 200},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    RawConnection connection(server->port());
    ASSERT_TRUE(connection.send(std::string(c.method) + " " + c.target +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
    RawAnswer answer = connection.read();
    EXPECT_EQ(answer.status, c.status);
    // Allow is checked only on refused methods.
    if (c.status == 405) EXPECT_EQ(header(answer, "Allow"), "GET, HEAD");
  }
  TempDir elsewhere;
  // A server with no game folder answers any method on /play/ with 404 and names no methods.
  PlayServer without(elsewhere, "");
  ASSERT_TRUE(without.ok());
  RawConnection connection(without.port());
  ASSERT_TRUE(connection.send("POST /play/kelo.html HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n"
                              "Connection: close\r\n\r\n"));
  RawAnswer answer = connection.read();
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(header(answer, "Allow"), "");
}

TEST(PlayFilesLink, TheLeaderboardOffersTheGameOnlyWhenItIsServed) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "play");
  writeFile(dir.path() / "play" / "kelo.html", "<!doctype html>");
  struct Case {
    std::string playDir;
    bool served;
  };
  // One server without the folder and one with it; both open the same store file in dir.
  const Case cases[] = {{"", false}, {(dir.path() / "play").string(), true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.playDir);
    PlayServer server(dir, c.playDir);
    ASSERT_TRUE(server.ok());
    RawAnswer page = rawGet(server.port(), "/");
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.body.find("href=\"/play/\"") != std::string::npos, c.served);
    // The folder is served exactly when the link is shown.
    EXPECT_EQ(rawGet(server.port(), "/play/").status, c.served ? 200 : 404);
    // The leaderboard's own answers keep their headers.
    EXPECT_EQ(header(page, "Cache-Control"), "no-store");
  }
}

} // namespace
