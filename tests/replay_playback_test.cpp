// kelo --replay: a recorded round shown again. A round is played in the
// whole program on the headless platform by a player at the pen (pairs, the
// hint, a shuffle, a pause, the level-done panel's button) and recorded as
// it is played; shown again with --replay, every presented frame at every
// game frame both runs reach is the recorded one, pixel for pixel, and the
// program folder is left as it was. A replay that cannot be read or that
// the rules refuse ends the program at once with one line and status 1. A
// restless player (taps anywhere, the game's keys, the window left and
// regained, panels opened and chosen from) makes rounds that all verify and
// all play back the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../rules/tests/replay_fixture.h"
#include "ShellTestSupport.h"
#include "app/ReplayPlayback.h"
#include "game/Board.h"
#include "game/GameScreen.h"
#include "game/LevelDonePanel.h"
#include "game/GameMenuPanel.h"
#include "game/SettingsPanel.h"
#include "game/TileSetPanel.h"
#include "played_program.h"
#include "rules/RecordingWatcher.h"
#include "rules/ReplayFile.h"

namespace {

using namespace playedtest;  // the played program and where a finger taps

constexpr uint64_t kSeed = 0x5eed;
constexpr uint64_t kRecordedFrames = 2400;  // the replay is taken at this game frame

// The game's own pictures, so that the frames show tiles, panels and sparks.
void copyGameData(const std::filesystem::path& home) {
  std::filesystem::copy_file(std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat", home / "kelo.dat",
                             std::filesystem::copy_options::overwrite_existing);
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    names.insert(std::filesystem::relative(entry.path(), folder).string());
  }
  return names;
}

struct Played {
  int status = -1;
  std::map<uint64_t, uint64_t> frames;  // by the round's game frame: the presented frame's hash
  std::vector<std::string> warnings;
  ReplayFile replay;                    // the recorded run's replay
  bool faithful = true;
  int pairsTapped = 0;
  bool leftBeforeTheClockRan = false;  // the window was left as the next level's board came, its clock standing
};

// Notes the presented frame at each game frame of the round on the screen.
void noteFrame(PlayedPlatform& p, Played& run) {
  const GameScreen* g = gameOnScreen();
  if (!g || p.lastFrame().empty()) return;
  run.frames[g->round.frame] = platform::HeadlessPlatform::hashFrame(p.lastFrame().data());
}

// The player: easy from the menu, then on the round's frames a pair every
// 13 frames while the board is in play, the hint at frame 300, a shuffle at
// 400, the pause at 500 and back at 700, and the level-done panel's button
// 40 frames after the panel stands; after the first level's panel the
// window is left while the next board comes (its clock not yet running)
// and the player comes back 150 frames later and unpauses. The round is
// recorded from its first deal and its replay taken at kRecordedFrames.
Played record(const std::filesystem::path& home) {
  Played run;
  RecordingWatcher watcher;
  int menuFrames = 0;
  bool seeded = false, hinted = false, paused = false, resumed = false, shuffled = false, taken = false;
  uint64_t nextPair = 0;
  uint64_t panelStood = 0;
  uint64_t panelPressed = 0;  // the first level-done panel's press
  bool leftWindow = false, cameBack = false;
  auto player = [&](PlayedPlatform& p) {
    if (!gScreenManager) return;
    if (!seeded) {
      GameScreen* game = gScreenManager->gameScreen();
      game->setSeedSource([] { return kSeed; });
      game->round.watcher.to = &watcher;
      watcher.start(kSeed, 0);
      seeded = true;
    }
    if (playedtest::chooseEasyOnTheMenu(p, menuFrames)) return;
    GameScreen* g = gameOnScreen();
    if (!g) return;
    noteFrame(p, run);
    const Round& r = g->round;
    const uint64_t frame = r.frame;
    if (!taken && frame >= kRecordedFrames) {
      taken = true;
      run.replay = watcher.file();
      run.faithful = watcher.faithful();
      g->round.watcher.to = nullptr;
      p.queueEvent(platform::Event{platform::EventKind::Activate, 0, 0, 0});
      return;
    }
    if (taken) return;
    if (g->levelDonePanel->state() == Element::Shown) {
      if (panelStood == 0) panelStood = frame;
      if (frame == panelStood + 40) {
        p.tapAt(140, 160);  // the panel's button
        if (panelPressed == 0) panelPressed = frame;
      }
      return;
    }
    panelStood = 0;
    if (panelPressed != 0 && !leftWindow && frame == panelPressed + 6) {
      leftWindow = true;
      run.leftBeforeTheClockRan = r.state == Round::State::Playing && !r.clockRunning;
      p.queueEvent(platform::Event{platform::EventKind::FocusLost, 0, 0, 0});
      return;
    }
    if (leftWindow && !cameBack) {
      if (frame >= panelPressed + 150 && g->pauseCover->state() == Element::Shown) {
        cameBack = true;
        p.queueEvent(platform::Event{platform::EventKind::FocusGained, 0, 0, 0});
        p.tapAt(kSmallX, kPauseY);
      }
      return;
    }
    // The buttons are pressed while the board is in play, the cover's
    // button once the cover stands.
    const bool inPlay = r.clockRunning && g->board->state() == Element::Shown;
    const bool coverStands = g->pauseCover->state() == Element::Shown;
    if (!hinted && frame >= 300 && inPlay) {
      hinted = true;
      p.tapAt(kSmallX, kHintY);
    } else if (!shuffled && frame >= 400 && inPlay) {
      shuffled = true;
      p.tapAt(kSmallX, kShuffleY);
    } else if (!paused && frame >= 500 && inPlay) {
      paused = true;
      p.tapAt(kSmallX, kPauseY);
    } else if (paused && !resumed && frame >= 700 && coverStands) {
      resumed = true;
      p.tapAt(kSmallX, kPauseY);
    } else if (frame >= nextPair && r.clockRunning && r.selection.empty() && g->board->state() == Element::Shown) {
      BoardModel board = r.board;  // the round's own hint stays as it is
      if (board.findMove()) {
        p.tapAt(cellX(board, board.hintA.column), cellY(board, board.hintA.row));
        p.tapAt(cellX(board, board.hintB.column), cellY(board, board.hintB.row));
        ++run.pairsTapped;
        nextPair = frame + 13;
      }
    }
  };
  const playedtest::Played played = playedtest::playIn(home, "wait 20000\n", player);
  run.status = played.status;
  run.warnings = played.warnings;
  return run;
}

// The replay in `file` shown again, in-process, as kelo --headless --replay does.
Played show(const std::filesystem::path& home, const std::filesystem::path& file, const std::string& script = "") {
  Played run;
  auto watcher = [&](PlayedPlatform& p) { noteFrame(p, run); };
  platform::HeadlessScript commands;
  std::string error;
  EXPECT_TRUE(commands.parse(script, error)) << error;
  platform::HeadlessConfig config;
  config.home = home;
  config.script = commands.commands();
  config.closeAtScriptEnd = false;
  config.keepSavesApart = true;
  PlayedPlatform platform(std::move(config), watcher);
  Options options;
  options.headless = true;
  options.replay = file.string();
  run.status = runProgram(platform, options);
  run.warnings = platform.warnings();
  return run;
}

// The lines saying the round shown parted from its replay.
std::string partedLines(const std::vector<std::string>& warnings) {
  std::string lines;
  for (const std::string& line : warnings) {
    if (line.find("another way") != std::string::npos) lines += line + "\n";
  }
  return lines;
}

void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One recorded round for every test here.
class KeloReplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mediatest::ScratchFolder home;
    copyGameData(home.path());
    recorded_ = new Played(record(home.path()));
  }
  static void TearDownTestSuite() {
    delete recorded_;
    recorded_ = nullptr;
  }
  static Played* recorded_;
};
Played* KeloReplay::recorded_ = nullptr;

TEST_F(KeloReplay, ShownHeadlessEveryFrameIsTheRecordedOne) {
  const Played& recorded = *recorded_;
  ASSERT_EQ(recorded.status, 0);
  ASSERT_TRUE(recorded.faithful) << "the recording parted from the round it watched";
  // The player's part happened: pairs, the hint, the shuffle, the pause, a level.
  EXPECT_GT(recorded.pairsTapped, 40);
  const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(recorded.replay.encode());
  ASSERT_TRUE(verdict.valid) << verdict.reason;
  EXPECT_GE(verdict.outcome.levels, 2);
  bool hinted = false, shuffled = false, away = false;
  for (const ReplayStep& step : recorded.replay.steps) {
    hinted = hinted || step.action.kind == RoundAction::Kind::Hint;
    shuffled = shuffled || step.action.kind == RoundAction::Kind::Shuffle;
    away = away || step.action.kind == RoundAction::Kind::Away;
  }
  EXPECT_TRUE(hinted);
  EXPECT_TRUE(shuffled);
  EXPECT_TRUE(recorded.leftBeforeTheClockRan);
  EXPECT_TRUE(away);

  mediatest::ScratchFolder home;
  copyGameData(home.path());
  mediatest::ScratchFolder elsewhere;
  writeBytes(elsewhere.path() / "round.krpl", recorded.replay.encode());
  const std::set<std::string> before = namesIn(home.path());
  const Played shown = show(home.path(), elsewhere.path() / "round.krpl");
  ASSERT_EQ(shown.status, 0);
  EXPECT_TRUE(partedLines(shown.warnings).empty()) << partedLines(shown.warnings);
  EXPECT_EQ(namesIn(home.path()), before) << "the showing wrote into the program folder";

  // The frames of both runs: many different pictures, the same at every
  // game frame both reach (a resting loop skips a few in the recording).
  std::set<uint64_t> distinct;
  std::size_t compared = 0;
  for (const auto& [frame, hash] : recorded.frames) {
    if (frame > kRecordedFrames) break;
    distinct.insert(hash);
    const auto other = shown.frames.find(frame);
    if (other == shown.frames.end()) continue;
    ++compared;
    if (other->second != hash) {
      ADD_FAILURE() << "the frame shown at game frame " << frame << " is not the recorded one";
      break;
    }
  }
  EXPECT_GT(compared, kRecordedFrames * 3 / 4);
  EXPECT_GT(distinct.size(), 300u) << "the frames compared hardly change";
  // The showing ended with the replay, not before.
  ASSERT_FALSE(shown.frames.empty());
  EXPECT_GE(shown.frames.rbegin()->first, kRecordedFrames);
}

TEST_F(KeloReplay, FastForwardAndPauseShowTheSameRound) {
  // Held fast-forward runs several game frames per frame shown and the
  // pause holds them; the round comes out the same.
  mediatest::ScratchFolder home;
  copyGameData(home.path());
  writeBytes(home.path() / "round.krpl", recorded_->replay.encode());
  const Played shown =
      show(home.path(), home.path() / "round.krpl", "wait 100\nkeydown f\nwait 200\nkeyup f\nkey space\nsleep 500\nkey space\n");
  ASSERT_EQ(shown.status, 0);
  EXPECT_TRUE(partedLines(shown.warnings).empty()) << partedLines(shown.warnings);
  ASSERT_FALSE(shown.frames.empty());
  EXPECT_GE(shown.frames.rbegin()->first, kRecordedFrames);
}

// The built game run as a player would: a replay that is missing, damaged,
// forged or cut short is refused with one line on the error stream and
// status 1, with nothing written into the program folder; a whole one is
// shown to its end.
TEST_F(KeloReplay, TheProgramRefusesWhatIsNotAWholeRound) {
  mediatest::ScratchFolder files;
  const std::vector<uint8_t> whole = recorded_->replay.encode();
  std::vector<uint8_t> damaged = whole;
  damaged[whole.size() / 2] ^= 0x10;
  ReplayFile forged = recorded_->replay;
  forged.score += 500;  // the checksum made to fit the raised claim
  ReplayFile otherSeed = recorded_->replay;
  otherSeed.seed += 1;
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 3));
  writeBytes(files.path() / "damaged.krpl", damaged);
  writeBytes(files.path() / "forged.krpl", forged.encode());
  writeBytes(files.path() / "other-seed.krpl", otherSeed.encode());
  writeBytes(files.path() / "cut.krpl", cut);
  writeBytes(files.path() / "empty.krpl", {});
  std::filesystem::create_directory(files.path() / "folder.krpl");
  struct Case {
    const char* file;
    bool headless;
  } cases[] = {
      {"missing.krpl", true}, {"missing.krpl", false}, {"damaged.krpl", true}, {"forged.krpl", true},
      {"other-seed.krpl", true}, {"cut.krpl", false}, {"empty.krpl", true}, {"folder.krpl", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    mediatest::ScratchFolder home;
    mediatest::ScratchFolder logs;
    const std::string replay = (files.path() / c.file).string();
    const std::string args = c.headless ? "--headless --home '" + home.path().string() + "' --replay '" + replay + "'"
                                        : "--replay '" + replay + "'";
    const shelltest::RunResult result = shelltest::runKelo(args, logs.path());
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    EXPECT_EQ(result.output.rfind("kelo: " + replay + ": ", 0), 0u) << result.output;
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
  }

  // The whole replay, shown by the built program to its end; the program
  // folder keeps only what it held.
  mediatest::ScratchFolder home;
  mediatest::ScratchFolder logs;
  copyGameData(home.path());
  writeBytes(files.path() / "whole.krpl", whole);
  const shelltest::RunResult shown = shelltest::runKelo(
      "--headless --home '" + home.path().string() + "' --replay '" + (files.path() / "whole.krpl").string() + "'",
      logs.path());
  EXPECT_EQ(shown.status, 0) << shown.output;
  EXPECT_EQ(shown.output.find("another way"), std::string::npos) << shown.output;
  EXPECT_EQ(namesIn(home.path()), std::set<std::string>{"kelo.dat"});
}

}  // namespace

namespace {

// A restless player: taps pairs, but also anywhere on the screen (buttons,
// panels, their choices), presses the game's keys, and leaves the window and
// comes back, all at random moments. Whatever it does, the round it played
// is one the rules take whole, and one that plays back the same way.
struct Restless {
  std::vector<uint8_t> replay;  // the round's replay as it stood when the player stopped
  bool ended = false;       // the round ended or the game screen went
  int pairs = 0, taps = 0, keys = 0, leaves = 0;
};

Restless playRestlessly(const std::filesystem::path& home, uint32_t seed) {
  Restless run;
  uint64_t state = seed * 6364136223846793005ull + 1442695040888963407ull;
  const auto next = [&state](uint32_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((state >> 33) % below);
  };
  constexpr platform::Key kKeys[] = {platform::Key::Up,     platform::Key::Down,    platform::Key::Left,
                                     platform::Key::Right,  platform::Key::Enter,   platform::Key::Space,
                                     platform::Key::Escape, platform::Key::Pause,   platform::Key::LetterH,
                                     platform::Key::LetterP, platform::Key::LetterS};
  int menuFrames = 0;
  bool seeded = false, inGame = false, away = false;
  uint64_t backAt = 0;
  auto player = [&](PlayedPlatform& p) {
    if (!gScreenManager || run.ended) return;
    if (!seeded) {
      gScreenManager->gameScreen()->setSeedSource([seed] { return uint64_t{seed}; });
      seeded = true;
    }
    if (!inGame && playedtest::chooseEasyOnTheMenu(p, menuFrames)) return;
    GameScreen* g = gameOnScreen();
    if (!g) {
      if (inGame) {
        // Saved from the menu, or over: the round as it went.
        run.ended = true;
        run.replay = gScreenManager->gameScreen()->recording.replay();
        p.queueEvent(platform::Event{platform::EventKind::Activate, 0, 0, 0});
      }
      return;
    }
    inGame = true;
    const Round& r = g->round;
    // The program may end at any frame (a pause rests until the end).
    run.replay = g->recording.replay();
    if (ReplayVerifier::hasEnded(r) || r.frame >= 7000) {
      run.ended = true;
      run.replay = g->recording.replay();
      p.queueEvent(platform::Event{platform::EventKind::Activate, 0, 0, 0});
      return;
    }
    if (away) {
      if (r.frame >= backAt) {
        away = false;
        p.queueEvent(platform::Event{platform::EventKind::FocusGained, 0, 0, 0});
      }
      return;
    }
    const uint32_t roll = next(1000);
    if (roll < 120) {
      BoardModel board = r.board;
      if (board.findMove()) {
        p.tapAt(cellX(board, board.hintA.column), cellY(board, board.hintA.row));
        p.tapAt(cellX(board, board.hintB.column), cellY(board, board.hintB.row));
        ++run.pairs;
      }
    } else if (roll < 170) {
      p.tapAt(static_cast<int>(next(240)), static_cast<int>(next(320)));
      ++run.taps;
    } else if (roll < 180) {
      const platform::Key key = kKeys[next(std::size(kKeys))];
      p.queueEvent(platform::Event{platform::EventKind::KeyDown, static_cast<int>(key), 0, 0});
      p.queueEvent(platform::Event{platform::EventKind::KeyUp, static_cast<int>(key), 0, 0});
      ++run.keys;
    } else if (roll < 184) {
      away = true;
      backAt = r.frame + 1 + next(120);
      p.queueEvent(platform::Event{platform::EventKind::FocusLost, 0, 0, 0});
      ++run.leaves;
    }
  };
  EXPECT_EQ(playedtest::playIn(home, "wait 120000\n", player).status, 0);
  return run;
}

TEST(RestlessPlayer, EveryRoundVerifiesAndPlaysBackTheSameWay) {
  // Rounds end early when the player happens on "save and quit" or "main
  // menu"; over all seeds it must have done much of everything.
  int pairs = 0, taps = 0, keys = 0, leaves = 0, presses = 0;
  for (uint32_t seed : {3u, 17u, 41u, 99u, 123u, 2024u, 7u, 555u, 9001u, 31337u, 65u, 808u}) {
    SCOPED_TRACE(seed);
    mediatest::ScratchFolder home;
    copyGameData(home.path());
    const Restless run = playRestlessly(home.path(), seed);
    ASSERT_FALSE(run.replay.empty());
    const std::vector<uint8_t>& bytes = run.replay;
    const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(bytes);
    ASSERT_TRUE(verdict.valid) << verdict.reason;
    std::string why;
    const std::optional<ReplayFile> file = ReplayFile::decode(bytes, why);
    ASSERT_TRUE(file) << why;
    const auto kept = std::count_if(file->steps.begin(), file->steps.end(),
                                    [](const ReplayStep& s) { return s.action.kind == RoundAction::Kind::Press; });
    std::printf("seed %u: %d pairs, %d taps, %d keys, %d times away, %d presses kept, %zu bytes\n", seed, run.pairs,
                run.taps, run.keys, run.leaves, static_cast<int>(kept), bytes.size());
    pairs += run.pairs;
    taps += run.taps;
    keys += run.keys;
    leaves += run.leaves;
    presses += static_cast<int>(kept);

    mediatest::ScratchFolder elsewhere;
    copyGameData(elsewhere.path());
    writeBytes(elsewhere.path() / "round.krpl", bytes);
    const Played shown = show(elsewhere.path(), elsewhere.path() / "round.krpl");
    ASSERT_EQ(shown.status, 0);
    EXPECT_TRUE(partedLines(shown.warnings).empty()) << partedLines(shown.warnings);
  }
  EXPECT_GT(pairs, 200);
  EXPECT_GT(taps, 100);
  EXPECT_GT(keys, 20);
  EXPECT_GT(leaves, 5);
  EXPECT_GT(presses, 20);
}

}  // namespace
