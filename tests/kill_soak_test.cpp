// The game killed outright (SIGKILL: nothing of the program runs after it,
// as after kill -9, a crash or a power cut) at two hundred moments of rounds
// that play themselves (--autoplay) to their end in the table, started again
// each time from the files it left. Each run resumes a round saved one pair
// before its last level ends (a score of its own), so the kills fall on the
// finish, the name entry, its OK, the high scores and the next round. Every
// score that had reached the table before a kill is on the disk after it,
// ScoreList.sav always parses, and no round's score is in the table twice.
// The moments come from a fixed seed, so a failure repeats.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "game/GameScreen.h"
#include "media/ArchiveWriter.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "rules/BoardModel.h"
#include "rules/Pcg32.h"
#include "tests/saved_scores.h"
#include "tests/ui_fixtures.h"

namespace {

// kelo.sav holding a round on its last level at `score`, with one pair left.
std::vector<uint8_t> lastPairRound(int32_t score) {
  BoardModel board;
  Pcg32 random(1);
  board.deal(0, random);
  board.grid.fill(BoardModel::kEmpty);
  board.grid[1 * BoardModel::kGridColumns + 1] = 5;
  board.grid[1 * BoardModel::kGridColumns + 2] = 5;
  std::vector<uint8_t> bytes = {1};
  for (const int32_t value : {10, 100, score, 3, 3}) {  // level, time, score, shuffles, hints
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
  }
  std::array<uint8_t, BoardModel::kRecordSize> record{};
  board.saveTo(record);
  bytes.insert(bytes.end(), record.begin(), record.end());
  return bytes;
}

// One run of the program, killed by itself at a given game frame; it tells
// the test through a pipe each score that entered the table.
class KilledPlatform : public platform::HeadlessPlatform {
 public:
  KilledPlatform(platform::HeadlessConfig config, int killAt, int reportTo)
      : HeadlessPlatform(std::move(config)), killAt_(killAt), reportTo_(reportTo) {}

  void present(const uint16_t*) override {}

  void gameFrameDone() override {
    HeadlessPlatform::gameFrameDone();
    if (gScreenManager) {
      const GameScreen* game = gScreenManager->gameScreen();
      // A new round clears the mark; a score reported once per round.
      if (game && !game->scoreEntered) reported_ = false;
      if (game && game->scoreQualified && !reported_) {
        reported_ = true;
        const std::string line = std::to_string(game->enteredScore) + "\n";
        if (::write(reportTo_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(3);
      }
    }
    if (++frames_ == killAt_) ::raise(SIGKILL);
  }

 private:
  int killAt_;
  int reportTo_;
  int frames_ = 0;
  bool reported_ = false;
};

// Runs the program in a child process until it kills itself; answers the
// scores it reported, or fails.
std::vector<uint32_t> runUntilKilled(const std::filesystem::path& home, int killAt, bool& killed) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    platform::HeadlessScript script;
    std::string error;
    if (!script.parse("wait 1000000\n", error)) ::_exit(4);
    platform::HeadlessConfig config;
    config.home = home;
    config.script = script.commands();
    KilledPlatform platform(std::move(config), killAt, pipeEnds[1]);
    Options options;
    options.headless = true;
    options.autoplay = true;
    ::_exit(runProgram(platform, options));
  }
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  std::vector<uint32_t> scores;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    scores.push_back(static_cast<uint32_t>(std::stoul(text.substr(at, end - at))));
  }
  return scores;
}

TEST(KillSoak, TwoHundredKillsNeverLoseOrDoubleAScoreThatReachedTheTable) {
  uitest::TempFolder home;
  // The digits are the one picture the rounds need; the rest plays the
  // same without pictures, and faster.
  ASSERT_TRUE(writeArchive(home.path() / "kelo.dat", {uitest::solidPicture(316, 100, 12, uitest::kGrey)}));
  const std::filesystem::path scores = home.path() / "ScoreList.sav";

  std::mt19937 moments(20261216);
  std::uniform_int_distribution<int> frames(1, 900);
  constexpr int kKills = 200;
  std::map<uint32_t, int> reported;  // scores that entered the table, by how often
  int entered = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const int moment = frames(moments);
    SCOPED_TRACE("run " + std::to_string(kill) + ", killed at frame " + std::to_string(moment));
    {
      const std::vector<uint8_t> round = lastPairRound(30000 + 7 * kill);
      std::ofstream(home.path() / "kelo.sav", std::ios::binary)
          .write(reinterpret_cast<const char*>(round.data()), static_cast<std::streamsize>(round.size()));
    }
    bool killed = false;
    for (const uint32_t score : runUntilKilled(home.path(), moment, killed)) {
      ++reported[score];
      ++entered;
    }
    ASSERT_TRUE(killed) << "the run did not end by its kill";

    // A first start leaves an empty file to fill; any other is whole.
    const savedscores::ScoreFile table = savedscores::read(scores);
    if (std::filesystem::file_size(scores) != 0) {
      ASSERT_TRUE(table.whole) << "ScoreList.sav is not a whole table after a kill";
      for (std::size_t k = 1; k < table.entries.size(); ++k) {
        ASSERT_GE(table.entries[k - 1].score, table.entries[k].score) << "row " << k;
      }
    }
    std::map<uint32_t, int> local;  // entries of this game's rounds, by score
    for (const savedscores::Entry& e : table.entries) {
      if (e.unsent) ++local[e.score];
    }
    const uint32_t lowest = table.entries.empty() ? 0 : table.entries.back().score;
    for (const auto& [score, times] : reported) {
      EXPECT_LE(local[score], times) << "score " << score << " is in the table more often than rounds made it";
      // Only a hundred better scores may push one out.
      if (score > lowest) {
        EXPECT_EQ(local[score], times) << "score " << score << " was lost";
      }
    }
    if (HasFailure()) return;
  }
  EXPECT_GE(entered, 100) << "too few rounds reached the table for the soak to mean much";
  RecordProperty("scores_entered", entered);
}

}  // namespace
