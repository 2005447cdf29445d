// The whole program, headless on the real clock, sharing its scores with
// servers on loopback: one that stalls after its answer's head, one that
// never answers, and the real kelo-score-server; and the window closed while
// an exchange waits. The frames go on being presented while the network
// works, the banner moves and then says how the exchange ended, and the
// entries the server did not take stay unsent in ScoreList.sav.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "scores/ExchangeBanner.h"
#include "scores/HighScoreScreen.h"
#include "score_test_support.h"
#include "ShellTestSupport.h"

namespace {

using scoretest::Gate;
using scoretest::ServerProcess;
using scoretest::ServerSetting;
using scoretest::TestServer;
using Clock = std::chrono::steady_clock;

// The headless platform on the real clock, noting after every game frame
// how the exchange banner stood, and when the window was closed.
class WatchingPlatform : public platform::HeadlessPlatform {
 public:
  using platform::HeadlessPlatform::HeadlessPlatform;

  struct Seen {
    uint32_t tick;
    bool waiting;  // the banner stands and the exchange has not ended
    Fixed bannerX;
    ExchangeBanner::Face face;
  };
  std::vector<Seen> seen;
  Clock::time_point closedAt{};

  void gameFrameDone() override {
    platform::HeadlessPlatform::gameFrameDone();
    HighScoreScreen* scores = gScreenManager ? gScreenManager->highScoreScreen() : nullptr;
    if (scores == nullptr || gScreenManager->current() != scores) return;
    ExchangeBanner& banner = scores->exchangeBanner();
    seen.push_back({tick(), banner.waiting(), banner.x(), banner.face()});
  }
  bool pollEvent(platform::Event& event) override {
    if (!platform::HeadlessPlatform::pollEvent(event)) return false;
    if (event.kind == platform::EventKind::Activate && event.value == 0) closedAt = Clock::now();
    return true;
  }

  // Frames in which the banner waited for the exchange.
  int waitingFrames() const {
    return static_cast<int>(std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.waiting; }));
  }
  // The places the waiting banner stood at.
  std::set<Fixed> waitingPlaces() const {
    std::set<Fixed> places;
    for (const Seen& s : seen) {
      if (s.waiting) places.insert(s.bannerX);
    }
    return places;
  }
  bool showed(ExchangeBanner::Face face) const {
    return std::any_of(seen.begin(), seen.end(), [face](const Seen& s) { return s.face == face; });
  }
  // The longest time between two presents from the first waiting frame to
  // the last, in ms (only printed: the measuring tool reports the figure).
  uint32_t longestGapWhileWaiting() const {
    uint32_t first = 0, last = 0;
    bool any = false;
    for (const Seen& s : seen) {
      if (!s.waiting) continue;
      if (!any) first = s.tick;
      last = s.tick;
      any = true;
    }
    uint32_t longest = 0;
    const std::vector<uint32_t>& ticks = presentTicks();
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      if (ticks[i] >= first && ticks[i - 1] <= last) longest = std::max(longest, ticks[i] - ticks[i - 1]);
    }
    return longest;
  }
};

constexpr const char* kNames[] = {"ANNA", "BEN", "CLEO", "DAN"};
constexpr uint32_t kScores[] = {9950, 7050, 5050, 2050};

void put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A ScoreList.sav of the default table with four unsent entries of this
// device at rows 1, 30, 50 and 80.
std::vector<uint8_t> tableWithFourUnsent() {
  std::vector<uint8_t> b(2310, 0);
  put32(b, 0, 0);
  b[4] = 0;  // no sound: the run stays quiet
  b[5] = 0;
  put32(b, 6, 0xffff);
  const int rows[] = {1, 30, 50, 80};
  int next = 0;
  for (int k = 0; k < 100; ++k) {
    std::size_t at = 10 + 23 * static_cast<std::size_t>(k);
    std::string name = "VORNAX";
    uint32_t score = 10000 - 100 * k;
    if (next < 4 && rows[next] == k) {
      name = kNames[next];
      score = kScores[next];
      b[at] = 1;
      ++next;
    }
    for (std::size_t i = 0; i < name.size(); ++i) b[at + 1 + 2 * i] = static_cast<uint8_t>(name[i]);
    put32(b, at + 19, score);
  }
  return b;
}

struct SavedEntry {
  std::string name;
  uint32_t score;
  bool unsent;
};

std::vector<SavedEntry> readSaved(const std::filesystem::path& file) {
  std::vector<uint8_t> b = shelltest::readBytes(file);
  std::vector<SavedEntry> entries;
  if (b.size() != 2310) return entries;
  for (int k = 0; k < 100; ++k) {
    std::size_t at = 10 + 23 * static_cast<std::size_t>(k);
    SavedEntry e;
    for (int i = 0; i < 8 && b[at + 1 + 2 * i] != 0; ++i) e.name += static_cast<char>(b[at + 1 + 2 * i]);
    e.score = b[at + 19] | b[at + 20] << 8 | b[at + 21] << 16 | static_cast<uint32_t>(b[at + 22]) << 24;
    e.unsent = b[at] != 0;
    entries.push_back(e);
  }
  return entries;
}

int unsentOfOurs(const std::vector<SavedEntry>& entries) {
  int n = 0;
  for (const SavedEntry& e : entries) {
    for (int i = 0; i < 4; ++i) n += e.unsent && e.name == kNames[i] && e.score == kScores[i];
  }
  return n;
}

// Start-up, the high scores, a tap on SHARE ONLINE: the script up to the
// moment the banner starts in.
constexpr const char* kToTheShare = "wait 60\ntap 190 80\nwait 100\ntap 215 120\n";

class ExchangeEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path built = std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat";
    ASSERT_TRUE(std::filesystem::exists(built)) << "the build paints kelo.dat before the tests";
    std::filesystem::copy_file(built, home_ / "kelo.dat");
    std::vector<uint8_t> table = tableWithFourUnsent();
    std::ofstream(home_ / "ScoreList.sav", std::ios::binary)
        .write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
  }

  // Runs the program against `server`, on the real clock unless asked for
  // the virtual one; the exit status.
  int run(const std::string& script, const std::string& server, bool realTime = true) {
    shelltest::writeText(home_ / "script.txt", script);
    platform::HeadlessScript loaded;
    std::string error;
    EXPECT_TRUE(loaded.load(home_ / "script.txt", error)) << error;
    platform::HeadlessConfig config;
    config.home = home_.path();
    config.script = loaded.commands();
    config.realTime = realTime;
    platform_ = std::make_unique<WatchingPlatform>(std::move(config));
    ServerSetting setting(server);
    Options options;
    options.headless = true;
    int status = runProgram(*platform_, options);
    ended_ = Clock::now();
    return status;
  }

  void report(const char* what) {
    std::cout << "[ exchange ] " << what << ": " << platform_->waitingFrames() << " frames while the banner waited, "
              << "longest gap between presents meanwhile " << platform_->longestGapWhileWaiting() << " ms\n";
  }

  shelltest::TempFolder home_;
  std::unique_ptr<WatchingPlatform> platform_;
  Clock::time_point ended_{};
};

// A server that answers every request with its head and then stalls: the
// first submission gets no whole answer, so the exchange ends there after
// the request's time-out, with nothing sent on and nothing changed.
TEST_F(ExchangeEndToEnd, ServerThatStallsAfterItsHead) {
  Gate gate;
  TestServer server;
  server.server().Get("/Kelo/updateScore_ppc.php", [&](const httplib::Request& req, httplib::Response& res) {
    server.record(req);
    res.set_content_provider(100, "text/plain", [&](std::size_t, std::size_t, httplib::DataSink&) {
      gate.wait(std::chrono::seconds(60));
      return false;
    });
  });
  int status = run(std::string(kToTheShare) + "sleep 7500\nwait 20\n", server.hostPort());
  gate.open();
  EXPECT_EQ(status, 0);
  report("stalling server");
  // About five seconds of waiting at eleven milliseconds a frame; a frame
  // loop held by the network would have shown one or two.
  EXPECT_GT(platform_->waitingFrames(), 100);
  EXPECT_GT(platform_->waitingPlaces().size(), 2u) << "the banner moves while it waits";
  EXPECT_TRUE(platform_->showed(ExchangeBanner::Face::NotShared));
  EXPECT_FALSE(platform_->showed(ExchangeBanner::Face::Shared));
  EXPECT_EQ(server.seen().size(), 1u) << "no submission after one that got no whole answer";
  EXPECT_EQ(unsentOfOurs(readSaved(home_ / "ScoreList.sav")), 4);
}

// A server that takes the request and never says a word.
TEST_F(ExchangeEndToEnd, SilentServer) {
  Gate gate;
  TestServer server;
  server.server().Get("/Kelo/updateScore_ppc.php", [&](const httplib::Request& req, httplib::Response&) {
    server.record(req);
    gate.wait(std::chrono::seconds(60));
  });
  int status = run(std::string(kToTheShare) + "sleep 7500\nwait 20\n", server.hostPort());
  gate.open();
  EXPECT_EQ(status, 0);
  report("silent server");
  EXPECT_GT(platform_->waitingFrames(), 100);
  EXPECT_GT(platform_->waitingPlaces().size(), 2u);
  EXPECT_TRUE(platform_->showed(ExchangeBanner::Face::NotShared));
  EXPECT_EQ(server.seen().size(), 1u);
  EXPECT_EQ(unsentOfOurs(readSaved(home_ / "ScoreList.sav")), 4);
}

// The real score server takes the four entries and sends its table back:
// they come home in it, no longer unsent, and the banner says so.
TEST_F(ExchangeEndToEnd, RealScoreServerTakesTheScores) {
  if (!std::filesystem::exists(scoretest::kServerBinary)) GTEST_SKIP() << "kelo-score-server is not built";
  ServerProcess server(home_ / "server.db");
  ASSERT_TRUE(server.running());
  int status = run(std::string(kToTheShare) + "wait 40\nsleep 1500\nwait 20\n", server.hostPort());
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(platform_->showed(ExchangeBanner::Face::Shared));
  EXPECT_FALSE(platform_->showed(ExchangeBanner::Face::NotShared));
  std::vector<SavedEntry> saved = readSaved(home_ / "ScoreList.sav");
  ASSERT_EQ(saved.size(), 100u);
  EXPECT_EQ(unsentOfOurs(saved), 0);
  for (int i = 0; i < 4; ++i) {
    bool found = std::any_of(saved.begin(), saved.end(), [i](const SavedEntry& e) {
      return e.name == kNames[i] && e.score == kScores[i] && !e.unsent;
    });
    EXPECT_TRUE(found) << kNames[i] << " came back in the server's table";
  }
  EXPECT_TRUE(std::is_sorted(saved.begin(), saved.end(),
                             [](const SavedEntry& a, const SavedEntry& b) { return a.score > b.score; }));
}

// The window is closed while the exchange waits on a silent server: the
// program ends at once, the exchange given up (long before the request's own
// time-out could have ended it), and the entries stay unsent for next time.
TEST_F(ExchangeEndToEnd, ClosingTheWindowDuringAnExchange) {
  Gate gate;
  TestServer server;
  server.server().Get("/Kelo/updateScore_ppc.php", [&](const httplib::Request& req, httplib::Response&) {
    server.record(req);
    gate.wait(std::chrono::seconds(60));
  });
  int status = run(std::string(kToTheShare) + "wait 40\nsleep 300\nclose\n", server.hostPort());
  gate.open();
  EXPECT_EQ(status, 0);
  ASSERT_FALSE(platform_->seen.empty());
  EXPECT_TRUE(platform_->seen.back().waiting) << "the exchange was still waiting when the window closed";
  EXPECT_EQ(server.seen().size(), 1u);
  ASSERT_NE(platform_->closedAt, Clock::time_point{});
  auto closeToEnd = std::chrono::duration_cast<std::chrono::milliseconds>(ended_ - platform_->closedAt);
  std::cout << "[ exchange ] window closed during an exchange: the program ended " << closeToEnd.count()
            << " ms later\n";
  // Ordering, not speed: the cancel, not the request's five-second time-out,
  // ended the exchange.
  EXPECT_LT(closeToEnd, std::chrono::milliseconds(5000));
  EXPECT_EQ(unsentOfOurs(readSaved(home_ / "ScoreList.sav")), 4);
}

// On the virtual clock of a scripted run the network takes no game time:
// the update in which the banner comes to rest already ends the exchange,
// so the same script gives the same frames on every run, whatever the
// network's real speed.
TEST_F(ExchangeEndToEnd, OnAVirtualClockTheExchangeTakesNoGameTime) {
  int port;
  {
    TestServer gone;
    port = gone.port();
  }
  const std::string script = std::string(kToTheShare) + "wait 300\n";
  std::vector<uint64_t> firstRun;
  for (int runs = 0; runs < 2; ++runs) {
    SCOPED_TRACE(runs);
    std::filesystem::remove(home_ / "ScoreList.sav");
    EXPECT_EQ(run(script, "127.0.0.1:" + std::to_string(port), false), 0);
    const auto& seen = platform_->seen;
    EXPECT_EQ(platform_->waitingFrames(), 0);
    auto ending = std::find_if(seen.begin(), seen.end(), [](const WatchingPlatform::Seen& s) {
      return s.face == ExchangeBanner::Face::NotShared;
    });
    ASSERT_NE(ending, seen.end());
    EXPECT_EQ(ending->bannerX, toFixed(136)) << "the ending shows where the banner came to rest";
    if (runs == 0) firstRun = platform_->frameHashes();
    else EXPECT_EQ(platform_->frameHashes(), firstRun);
  }
}

}  // namespace
