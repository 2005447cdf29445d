// The operator's log: a fault that goes on writes one line a minute per
// kind (how many more came meanwhile on the next), kinds do not hold each
// other back, and a database password never reaches a line. A real store
// that fails tells the log through the request handler.
#include "server/ErrorLog.h"
#include "server/RequestHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What was written to a temporary file so far.
std::string written(std::FILE *file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char chunk[512];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  return text;
}

TEST(ErrorLog, OneLineAMinutePerKind) {
  std::FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ErrorLog log(file);
  const ErrorLog::Clock::time_point t0{};
  struct Step {
    std::chrono::seconds at;
    const char *kind;
    const char *text;
  } steps[] = {
      {0s, "commit", "disk full"},  {1s, "commit", "disk full"}, {2s, "read", "cannot read"},
      {30s, "commit", "disk full"}, {59s, "read", "cannot read"}, {61s, "commit", "disk still full"},
      {62s, "commit", "disk full"}, {200s, "commit", "disk full"},
  };
  for (const Step &s : steps) log.report(s.kind, s.text, t0 + s.at);
  EXPECT_EQ(written(file), "kelo-score-server: disk full\n"
                           "kelo-score-server: cannot read\n"
                           "kelo-score-server: disk still full (2 more like it since the last such line)\n"
                           "kelo-score-server: disk full (1 more like it since the last such line)\n");
  std::fclose(file);
}

TEST(ErrorLog, PasswordsOfTheDatabaseUriNeverShow) {
  struct Case {
    const char *uri;
    const char *password; // as it must not be seen; null: the URI has none
  } cases[] = {
      {"postgresql://kelo:s3cret@db.example/kelo", "s3cret"},
      {"postgres://kelo:p%40ss@db.example:5432/kelo", "p@ss"},
      {"postgresql://db.example/kelo?user=kelo&password=hunter2&sslmode=require", "hunter2"},
      {"postgresql://kelo@db.example/kelo", nullptr},
      {"kelo-scores.db", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.uri);
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ErrorLog log(file);
    log.hidePasswordOf(c.uri);
    log.report("connect", std::string("cannot reach ") + c.uri + (c.password ? std::string(" as ") + c.password : ""));
    std::string line = written(file);
    EXPECT_EQ(line.rfind("kelo-score-server: cannot reach ", 0), 0u) << line;
    if (c.password) {
      EXPECT_EQ(line.find(c.password), std::string::npos) << line;
      EXPECT_NE(line.find("***"), std::string::npos) << line;
    } else {
      EXPECT_NE(line.find(c.uri), std::string::npos) << "nothing else is hidden: " << line;
    }
    std::fclose(file);
  }
}

TEST(ErrorLog, AStoreThatFailsIsToldOnceNotPerRequest) {
  std::FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ErrorLog log(file);
  ScoreStore store;
  ASSERT_TRUE(store.open(":memory:"));
  RequestHandler handler(store);
  handler.setErrorLog(&log);
  ASSERT_EQ(handler.handle("/Kelo/updateScore_ppc.php?myname=OK&myscore=5").status, 200);
  EXPECT_EQ(written(file), "") << "nothing is wrong yet";
  // The database goes away under the server.
  store.close();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(handler.handle("/Kelo/updateScore_ppc.php?myname=LOST&myscore=" + std::to_string(i + 1)).status, 500);
    EXPECT_EQ(handler.handle("/Kelo/updateScore_ppc.php").status, 500);
    EXPECT_EQ(handler.handle("/healthz").status, 503);
  }
  const std::string text = written(file);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_NE(text.find("kelo-score-server: a score could not be stored: "), std::string::npos) << text;
  EXPECT_NE(text.find("kelo-score-server: the score table cannot be read: "), std::string::npos) << text;
  std::fclose(file);
}

} // namespace
