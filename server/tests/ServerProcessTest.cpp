// The built kelo-score-server as an operator runs it: real processes on
// loopback. One SQLite file belongs to one server: a second one on the same
// file (by the same path or another) refuses to start with one line, and
// the first goes on serving every score; once the first has ended, the file
// is free again. An operator's own edit of the file (a cheat's row removed
// in the sqlite3 shell) is served within a second or so, though the server
// keeps its answer in memory.
#include "RawHttp.h"
#include "ServerProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kBase = "/Kelo/updateScore_ppc.php";

std::vector<std::string> serve(const std::string &db) {
  return {"--listen", "127.0.0.1:0", "--db", db, "--max-per-address", "0", "--submit-rate", "0"};
}

int lineCount(const std::string &text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(ServerProcess, OneServerPerSqliteFile) {
  TempDir dir;
  const std::string db = dir.file("scores.db");
  std::filesystem::create_symlink(db, dir.file("other-name.db"));
  ServerProcess first(serve(db), dir.path(), "first");
  int port = first.waitForPort();
  ASSERT_GT(port, 0) << first.err();

  struct Case {
    const char *what;
    std::string db;
  };
  for (const Case &c : {Case{"the same path", db}, Case{"a link to the file", dir.file("other-name.db")}}) {
    SCOPED_TRACE(c.what);
    ServerProcess second(serve(c.db), dir.path(), "second");
    int status = second.waitForExit();
    EXPECT_GT(status, 0) << "the second server did not refuse (-1: it still runs):\n" << second.out();
    EXPECT_EQ(second.out().find("listening"), std::string::npos) << second.out();
    EXPECT_EQ(lineCount(second.err()), 1) << second.err();
    EXPECT_NE(second.err().find("another kelo-score-server"), std::string::npos) << second.err();
  }

  // The first one still takes scores, and its table shows them.
  ASSERT_EQ(rawGet(port, kBase + "?myname=FIRST&myscore=99999").status, 200);
  EXPECT_EQ(rawGet(port, kBase).body.rfind(";FIRST,99999;", 0), 0u);
  EXPECT_EQ(first.stop(), 0) << first.err();

  // The file is free once its server has ended, and it kept every score.
  ServerProcess next(serve(db), dir.path(), "next");
  int nextPort = next.waitForPort();
  ASSERT_GT(nextPort, 0) << next.err();
  EXPECT_EQ(rawGet(nextPort, kBase).body.rfind(";FIRST,99999;", 0), 0u);
  EXPECT_EQ(next.stop(), 0) << next.err();
}

TEST(ServerProcess, AnOperatorsEditIsServedSoon) {
  TempDir dir;
  const std::string db = dir.file("scores.db");
  ServerProcess server(serve(db), dir.path(), "server");
  int port = server.waitForPort();
  ASSERT_GT(port, 0) << server.err();
  ASSERT_EQ(rawGet(port, kBase + "?myname=CHEAT&myscore=999999").status, 200);
  ASSERT_EQ(rawGet(port, kBase).body.rfind(";CHEAT,999999;VORNAX,10000;", 0), 0u);

  // The operator removes the row while the server runs.
  sqlite3 *shell = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &shell), SQLITE_OK);
  sqlite3_busy_timeout(shell, 5000);
  EXPECT_EQ(sqlite3_exec(shell, "DELETE FROM scores WHERE name = 'CHEAT'", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(shell);

  std::string table;
  for (int i = 0; i < 50; ++i) {
    table = rawGet(port, kBase).body;
    if (table.rfind(";VORNAX,10000;", 0) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(table.rfind(";VORNAX,10000;", 0), 0u) << "still served: " << table.substr(0, 40);
  EXPECT_EQ(server.stop(), 0) << server.err();
}

// The command line is read as kelo reads its own, and a mistake is told in
// one line that says what is wrong (and how to get help), exit status 2.
// No refusal repeats a database password.
TEST(ServerProcess, CommandLineMistakesSayWhatIsWrong) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char *says;
  } cases[] = {
      {{"--threads", "0"}, "--threads must be 1–256, not \"0\""},
      {{"--threads=300"}, "--threads must be 1–256, not \"300\""},
      {{"--thr", "x"}, "--threads must be 1–256, not \"x\""},
      {{"--max-connections", "0"}, "--max-connections must be 1–1000000, not \"0\""},
      {{"--submit-rate", "-1"}, "--submit-rate must be 0–1000000 a minute (0: no limit), not \"-1\""},
      {{"--listen", "8080"}, "--listen takes ADDR:PORT (127.0.0.1:8080, [::1]:8080, localhost:0), not \"8080\""},
      {{"--listen", "::1:8080"}, "--listen takes ADDR:PORT"},
      {{"--listen", "127.0.0.1:70000"}, "--listen takes ADDR:PORT"},
      {{"--listen"}, "--listen needs a value"},
      {{"--db="}, "--db needs a file name or a postgresql:// URI"},
      {{"--max"}, "option \"--max\" is ambiguous (--max-connections, --max-per-address)"},
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"postgresql://kelo:s3cret@db.example/kelo"}, "unknown option \"postgresql://kelo:***@db.example/kelo\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0]);
    ServerProcess server(c.args, dir.path(), "bad");
    EXPECT_EQ(server.waitForExit(), 2);
    EXPECT_EQ(server.err().rfind("kelo-score-server: " + std::string(c.says), 0), 0u) << server.err();
    EXPECT_EQ(lineCount(server.err()), 2) << "the refusal and the hint: " << server.err();
    EXPECT_NE(server.err().find("Try 'kelo-score-server --help'."), std::string::npos);
    EXPECT_EQ(server.err().find("s3cret"), std::string::npos);
    EXPECT_EQ(server.out(), "");
  }
}

// Where it listens, given as an address, a name or the GNU way, and said
// back with the address it bound (IPv6 in brackets).
TEST(ServerProcess, ListensWhereItIsToldAndSaysWhere) {
  TempDir dir;
  const std::string db = dir.file("scores.db");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> saysOneOf; // the start of the address it prints
  } cases[] = {
      {{"--listen=127.0.0.1:0", "--db=" + db}, {"127.0.0.1:"}},
      {{"--lis", "localhost:0", "--d", db}, {"127.0.0.1:", "[::1]:"}},
      {{"--listen", ":0", "--db", db}, {"127.0.0.1:"}},
      {{"--listen", "[::1]:0", "--db", db}, {"[::1]:"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    if (c.saysOneOf.front() == "[::1]:" && ::access("/proc/net/if_inet6", R_OK) != 0)
      continue; // no IPv6 on this machine
    ServerProcess server(c.args, dir.path(), "listen");
    int port = server.waitForPort();
    ASSERT_GT(port, 0) << server.out() << server.err();
    bool said = false;
    for (const std::string &start : c.saysOneOf)
      said = said || server.out().find("listening on " + start + std::to_string(port) + ", table in ") != std::string::npos;
    EXPECT_TRUE(said) << server.out();
    EXPECT_EQ(server.stop(), 0) << server.err();
  }
}

// A database that cannot be reached is told in one line, without its
// password.
TEST(ServerProcess, AnUnreachableDatabaseIsToldWithoutItsPassword) {
  TempDir dir;
  // Port 1 on loopback: refused at once.
  ServerProcess server({"--listen", "127.0.0.1:0", "--db", "postgresql://kelo:s3cret@127.0.0.1:1/kelo"}, dir.path(),
                       "pg");
  EXPECT_EQ(server.waitForExit(), 1);
  EXPECT_NE(server.err().find("kelo-score-server: cannot open the PostgreSQL database: "), std::string::npos)
      << server.err();
  EXPECT_EQ(server.err().find("s3cret"), std::string::npos) << server.err();
}

TEST(ServerProcess, VersionCarriesCopyrightAndLicence) {
  TempDir dir;
  ServerProcess server({"--version"}, dir.path(), "version");
  EXPECT_EQ(server.waitForExit(), 0);
  const std::string out = server.out();
  EXPECT_EQ(out.substr(0, out.find('\n')), "kelo-score-server " KELO_VERSION);
  EXPECT_NE(out.find("\nCopyright (c) 2026 the kelo developers\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nLicense: MIT\n"), std::string::npos) << out;
}

} // namespace
