// The window closed at two hundred moments of several rounds that play
// themselves (--autoplay), the program started again each time from the
// files it left: every restart finds the round it left, playable, and the
// score table never takes one round's score twice. The moments come from a
// fixed seed, so a failure repeats.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "game/Board.h"
#include "game/FinishPanel.h"
#include "game/GameScreen.h"
#include "game/LevelDonePanel.h"
#include "media/ArchiveWriter.h"
#include "media/NumberImage.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "tests/saved_scores.h"
#include "tests/ui_fixtures.h"

namespace {

int currentScreenIndex() {
  if (!gScreenManager) return -1;
  for (int i = 0; i < ScreenManager::kScreenCount; ++i) {
    if (gScreenManager->screen(i) && gScreenManager->screen(i) == gScreenManager->current()) return i;
  }
  return -1;
}

// One run of the program, watched frame by frame.
class SoakPlatform : public platform::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;

  int firstScreen = -2;         // the screen current in the first game frame
  bool boardSeen = false;       // a resumed round's board came into play
  bool playableWhenSeen = false;
  bool progressed = false;      // after that, a pair went or the level moved on
  int framesAfterBoard = 0;
  int roundsFinished = 0;       // rounds whose score went into the table
  std::vector<std::pair<int, int>> finished;  // (round, score) of each
  bool gameAtEnd = false;       // the game screen was current in the last frame
  // Rounds are numbered as they begin on the main menu, across runs; a
  // resumed round keeps its number.
  int round = -1;               // the round on the game screen, -1 none yet
  int* lastRound = nullptr;     // the last number given out

  // Frames are not looked at here: no picture is kept or hashed.
  void present(const uint16_t*) override {}

  void gameFrameDone() override {
    HeadlessPlatform::gameFrameDone();
    const int index = currentScreenIndex();
    if (firstScreen == -2) firstScreen = index;
    if (index == ScreenManager::kGame && lastScreen_ != -2 && lastScreen_ != ScreenManager::kGame) {
      round = ++*lastRound;  // a new round from the main menu
    }
    // A round's score goes into the table as the round ends.
    if (const GameScreen* game = gScreenManager ? gScreenManager->gameScreen() : nullptr) {
      if (!game->scoreEntered) entered_ = false;
      if (game->scoreQualified && !entered_) {
        entered_ = true;
        finished.emplace_back(round, game->enteredScore);
        ++roundsFinished;
      }
    }
    gameAtEnd = index == ScreenManager::kGame;
    if (index == ScreenManager::kGame) watchRound();
    lastScreen_ = index;
  }

 private:
  void watchRound() {
    GameScreen* game = gScreenManager->gameScreen();
    const Board& board = *game->board;
    if (!boardSeen) {
      if (board.state() != Element::Shown) return;
      boardSeen = true;
      BoardModel& probe = game->round.board;
      playableWhenSeen = probe.isEmpty() || probe.findMove();
      scoreSeen_ = game->round.score;
      levelSeen_ = game->round.level;
      return;
    }
    ++framesAfterBoard;
    if (game->round.score != scoreSeen_ || game->round.level != levelSeen_ ||
        game->levelDonePanel->state() != Element::Hidden || game->finishPanel->state() != Element::Hidden) {
      progressed = true;
    }
  }

  int lastScreen_ = -2;
  bool entered_ = false;  // this round's score is in the table
  int scoreSeen_ = 0;
  int levelSeen_ = 0;
};


bool roundWaiting(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const int flag = in.get();
  return in && flag != 0;
}

TEST(CloseSoak, TwoHundredClosesNeverLoseARoundOrEnterItTwice) {
  uitest::TempFolder home;
  // The digits are the one picture the rounds need; the rest plays the
  // same without pictures, and faster.
  ASSERT_TRUE(writeArchive(home.path() / "kelo.dat", {uitest::solidPicture(316, 100, 12, uitest::kGrey)}));
  const std::filesystem::path save = home.path() / "kelo.sav";
  const std::filesystem::path scores = home.path() / "ScoreList.sav";

  std::mt19937 moments(20261216);
  std::uniform_int_distribution<int> frames(1, 600);
  constexpr int kCloses = 200;
  int resumed = 0;
  int resumedAndWatched = 0;
  int roundsFinished = 0;
  std::map<uint32_t, int> finishedByScore;  // rounds whose score entered the table, by score
  int enteredAtEnd = 0;                     // the rounds' entries in the table after the last run
  int lastRound = 0;                        // rounds begun so far
  int waitingRound = -1;                    // the round kelo.sav holds, if any
  std::map<int, int> finishedRounds;        // round -> the score it entered the table with
  for (int close = 0; close < kCloses; ++close) {
    const int moment = frames(moments);
    SCOPED_TRACE("restart " + std::to_string(close) + ", closed after " + std::to_string(moment) + " frames");
    const bool waiting = roundWaiting(save);

    platform::HeadlessScript script;
    std::string error;
    ASSERT_TRUE(script.parse("wait " + std::to_string(moment) + "\nclose\n", error)) << error;
    platform::HeadlessConfig config;
    config.home = home.path();
    config.script = script.commands();
    SoakPlatform platform(std::move(config));
    platform.lastRound = &lastRound;
    platform.round = waiting ? waitingRound : -1;
    Options options;
    options.headless = true;
    options.autoplay = true;
    ASSERT_EQ(runProgram(platform, options), 0);

    // A round left waiting is the first thing the program shows, and it is
    // taken up only once.
    EXPECT_EQ(platform.firstScreen, waiting ? ScreenManager::kGame : ScreenManager::kMainMenu);
    if (waiting) {
      ++resumed;
      EXPECT_EQ(finishedRounds.count(waitingRound), 0u) << "round " << waitingRound << " was saved after it ended";
      if (platform.boardSeen) {
        EXPECT_TRUE(platform.playableWhenSeen) << "the resumed board has no pair to take";
        // Long enough to take a pair or move the level on: it must have.
        if (platform.framesAfterBoard >= 120) {
          ++resumedAndWatched;
          EXPECT_TRUE(platform.progressed) << "the resumed round did not go on";
        }
      }
    }
    // Closed during a round that was still going: it waits for the next start.
    if (!platform.gameAtEnd) EXPECT_FALSE(roundWaiting(save));
    roundsFinished += platform.roundsFinished;
    for (const auto& [round, score] : platform.finished) {
      EXPECT_TRUE(finishedRounds.emplace(round, score).second) << "round " << round << " ended twice";
      ++finishedByScore[static_cast<uint32_t>(score)];
    }
    waitingRound = roundWaiting(save) ? platform.round : -1;

    // Each finished round's score is in the table at most once.
    std::map<uint32_t, int> entered;
    enteredAtEnd = 0;
    for (const savedscores::Entry& entry : savedscores::read(scores).entries) {
      // The rounds' own entries: named AUTO at the name entry, or still
      // under the offered name when the window closed before its OK.
      if (entry.unsent) {
        ++entered[entry.score];
        ++enteredAtEnd;
      }
    }
    for (const auto& [score, count] : entered) {
      EXPECT_LE(count, finishedByScore[score]) << "score " << score << " entered more often than rounds made it";
    }
    if (HasFailure()) return;
  }
  // The moments spread over several whole rounds and many resumed ones.
  EXPECT_GE(roundsFinished, 3);
  EXPECT_GE(enteredAtEnd, 3) << "too few rounds reached the table for the check to mean much";
  EXPECT_GE(resumed, 50);
  EXPECT_GE(resumedAndWatched, 20);
  RecordProperty("rounds_finished", roundsFinished);
  RecordProperty("rounds_resumed", resumed);
  RecordProperty("scores_entered", enteredAtEnd);
}

}  // namespace
