// The screen manager: the seven screens, the change protocol frame by
// frame, drawing over the background, pen forwarding, and the kelo.sav flag
// with its atomic replacement.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "game/Board.h"
#include "game/GameScreen.h"
#include "media/Canvas.h"
#include "media/NumberImage.h"
#include "scores/HighScoreScreen.h"
#include "screens/CoverScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/NameEntryScreen.h"
#include "screens/PagerScreen.h"
#include "screens/TabScreen.h"
#include "tests/save_file_kinds.h"
#include "tests/ui_fake_platform.h"
#include "tests/ui_fixtures.h"
#include "ui/Button.h"
#include "ui/FadeImage.h"
#include "ui/SlideImage.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Background 101: every pixel different along a row and a column.
ArchivePicture backgroundPicture() {
  ArchivePicture picture{101, 240, 320, {}};
  for (int y = 0; y < 320; ++y) {
    for (int x = 0; x < 240; ++x) picture.pixels.push_back(static_cast<uint16_t>((y << 8) ^ x ^ 0x5555));
  }
  return picture;
}

void putInt(Bytes& bytes, std::size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * i));
}

// A whole kelo.sav: level index 3, 90 units, score 850, 2 shuffles, 6 hints
// and an 8 x 12 board whose inner cells hold four tiles of each of 15 kinds,
// each kind's four side by side.
Bytes wholeSave(unsigned char flag = 1) {
  Bytes bytes(677, 0);
  bytes[0] = flag;
  putInt(bytes, 1, 3);
  putInt(bytes, 5, 90);
  putInt(bytes, 9, 850);
  putInt(bytes, 13, 2);
  putInt(bytes, 17, 6);
  putInt(bytes, 21, toFixed(40));
  putInt(bytes, 25, toFixed(40));
  putInt(bytes, 29, 8);
  putInt(bytes, 33, 12);
  for (int cell = 0; cell < 160; ++cell) {
    const int column = cell % 10;
    const int row = cell / 10;
    const bool inner = column >= 1 && column <= 6 && row >= 1 && row <= 10;
    putInt(bytes, 37 + 4 * cell, inner ? ((row - 1) * 6 + column - 1) / 4 : -1);
  }
  return bytes;
}

// The cell (column, row) of wholeSave's board.
std::size_t cellAt(int column, int row) { return 37 + 4 * static_cast<std::size_t>(row * 10 + column); }

// The program as the shell leaves it after initialisation, minus the
// display: globals at their start values, a platform whose program folder
// is a fresh temporary one, kelo.dat there, the score and the manager.
class ScreenManagerTest : public ::testing::Test {
 protected:
  ScreenManagerTest()
      : platform_(folder_.path()),
        archive_({backgroundPicture(), uitest::solidPicture(316, 100, 12, uitest::kGrey),
                  uitest::solidPicture(70, 20, 20, uitest::kRed)}) {}

  void SetUp() override {
    ASSERT_TRUE(archive_.ok());
    gActive = true;
    gRunning = true;
    gNextScreen = 0;
    gScreenChangePending = false;
    gPenX = gPenY = 0;
    score_ = std::make_unique<NumberImage>(316, gArchive, 1);
    gScore = score_.get();
  }

  void TearDown() override {
    destroyManager();
    gScore = nullptr;
    gScreenChangePending = false;
    gNextScreen = 0;
  }

  ScreenManager& makeManager() {
    destroyManager();
    manager_ = std::make_unique<ScreenManager>();
    gScreenManager = manager_.get();
    return *manager_;
  }

  // Starts the screens as a program start does (no screen asked for) and
  // returns what the start said on the error stream.
  std::string startScreens() {
    gNextScreen = 0;
    testing::internal::CaptureStderr();
    makeManager().createScreens();
    return testing::internal::GetCapturedStderr();
  }

  void destroyManager() {
    gScreenManager = nullptr;
    manager_.reset();
  }

  std::filesystem::path savePath() const { return folder_.path() / "kelo.sav"; }

  void writeSave(const Bytes& bytes) {
    std::ofstream out(savePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  Bytes readSave() const {
    std::ifstream in(savePath(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Ticks until the current screen is Shown with nothing moving on it, so
  // that a request is accepted at once.
  void settle(ScreenManager& manager) {
    for (int i = 0; i < 2000 && !(manager.current()->state() == Element::Shown && !manager.current()->isBusy());
         ++i) {
      manager.tick(11);
    }
    ASSERT_EQ(manager.current()->state(), Element::Shown);
  }

  // Ticks until the requested screen has been started (or the loop told to
  // end); the number of ticks. Checks on the way that the change happens in
  // the first tick that finds the old screen Hidden, and that this tick
  // updates no screen.
  int ticksUntilChange(ScreenManager& manager) {
    Screen* old = manager.current();
    for (int n = 1; n <= 2000; ++n) {
      const bool wasHidden = old->state() == Element::Hidden;
      const int oldFrame = old->frame();
      manager.tick(11);
      if (wasHidden) {
        EXPECT_TRUE(!gRunning || manager.current() != old || old->state() == Element::Entering);
        if (gRunning) {
          EXPECT_EQ(manager.current()->state(), Element::Entering);
          EXPECT_EQ(manager.current()->frame(), 0);
        }
        if (manager.current() != old) {
          EXPECT_EQ(old->frame(), oldFrame);
        }
        return n;
      }
      EXPECT_EQ(manager.current(), old);
      EXPECT_TRUE(gRunning);
    }
    ADD_FAILURE() << "no change of screen";
    return -1;
  }

  uitest::TempFolder folder_;
  uitest::FakePlatform platform_;
  uitest::ArchiveFixture archive_;
  std::unique_ptr<NumberImage> score_;
  std::unique_ptr<ScreenManager> manager_;
};

TEST_F(ScreenManagerTest, BackgroundIsDrawnAtOnceAndUnderEveryFrame) {
  ScreenManager& manager = makeManager();
  const ArchivePicture background = backgroundPicture();
  auto matchesBackground = [&](const Canvas& canvas) {
    for (int y = 0; y < 320; ++y) {
      for (int x = 0; x < 240; ++x) {
        if (canvas.at(x, y) != background.pixels[y * 240 + x]) return false;
      }
    }
    return true;
  };
  EXPECT_EQ(manager.canvas().width(), 240);
  EXPECT_EQ(manager.canvas().height(), 320);
  EXPECT_TRUE(matchesBackground(manager.canvas()));
  EXPECT_EQ(manager.current(), nullptr);
  manager.tick(11);  // no screens yet: nothing happens

  manager.createScreens();
  manager.canvas().clear(0);
  manager.draw();
  EXPECT_TRUE(matchesBackground(manager.canvas()));

  // The current screen draws over the background.
  auto* tile = manager.current()->addChild(
      new SlideImage(appMedia(), toFixed(30), toFixed(40), 0, 0, toFixed(30), toFixed(40), toFixed(20), toFixed(20), 0, 1, 70, -1),
      false);
  tile->becomeShown();
  manager.draw();
  EXPECT_EQ(manager.canvas().at(30, 40), uitest::kRed);
  EXPECT_EQ(manager.canvas().at(49, 59), uitest::kRed);
  EXPECT_EQ(manager.canvas().at(50, 59), background.pixels[59 * 240 + 50]);
}

TEST_F(ScreenManagerTest, CreatesTheSevenScreensAndStartsTheMainMenu) {
  ScreenManager& manager = makeManager();
  manager.createScreens();
  EXPECT_NE(dynamic_cast<MainMenuScreen*>(manager.screen(0)), nullptr);
  EXPECT_NE(dynamic_cast<TabScreen*>(manager.screen(1)), nullptr);
  EXPECT_NE(dynamic_cast<CoverScreen*>(manager.screen(2)), nullptr);
  EXPECT_NE(dynamic_cast<NameEntryScreen*>(manager.screen(3)), nullptr);
  EXPECT_NE(dynamic_cast<HighScoreScreen*>(manager.screen(4)), nullptr);
  EXPECT_NE(dynamic_cast<GameScreen*>(manager.screen(5)), nullptr);
  EXPECT_NE(dynamic_cast<PagerScreen*>(manager.screen(6)), nullptr);
  EXPECT_EQ(manager.screen(7), nullptr);
  EXPECT_EQ(manager.screen(-1), nullptr);
  EXPECT_EQ(manager.current(), manager.screen(0));
  EXPECT_EQ(manager.current()->state(), Element::Entering);
  EXPECT_EQ(manager.current()->frame(), 0);
  EXPECT_EQ(gNextScreen, 0);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(manager.screen(i)->state(), Element::Hidden) << i;
}

TEST_F(ScreenManagerTest, RequestLeavesAtTheNextFrameAndStartsTheNewScreenWhenHidden) {
  ScreenManager& manager = makeManager();
  manager.createScreens();
  settle(manager);
  Screen* menu = manager.current();
  requestScreen(4);
  EXPECT_EQ(gNextScreen, 4);
  EXPECT_TRUE(gScreenChangePending);
  manager.tick(11);
  EXPECT_FALSE(gScreenChangePending);
  EXPECT_NE(menu->state(), Element::Shown);  // leaving (or already gone)
  const int ticks = 1 + ticksUntilChange(manager);
  EXPECT_GE(ticks, 2);  // a change takes at least two frames
  Screen* scores = manager.current();
  EXPECT_EQ(scores, manager.screen(4));
  EXPECT_EQ(scores->state(), Element::Entering);
  EXPECT_EQ(scores->frame(), 0);
  manager.tick(11);  // its first update comes in the next frame
  EXPECT_EQ(scores->frame(), 1);
  EXPECT_EQ(menu->state(), Element::Hidden);
}

TEST_F(ScreenManagerTest, EmptyScreensChangeInExactlyTwoFrames) {
  // The main menu is an empty screen while it has no pictures: it leaves
  // in the frame that tells it to, and the next frame starts the new one.
  ScreenManager& manager = makeManager();
  manager.createScreens();
  if (!manager.screen(0)->mainChildren().empty() || !manager.screen(0)->laterChildren().empty()) {
    GTEST_SKIP() << "the main menu has children now; covered by the protocol test";
  }
  manager.tick(11);
  ASSERT_EQ(manager.current()->state(), Element::Shown);
  requestScreen(2);
  manager.tick(11);
  EXPECT_EQ(manager.screen(0)->state(), Element::Hidden);
  EXPECT_EQ(manager.current(), manager.screen(0));
  manager.tick(11);
  EXPECT_EQ(manager.current(), manager.screen(2));
  EXPECT_EQ(manager.current()->frame(), 0);
}

TEST_F(ScreenManagerTest, LaterRequestDecidesWhichScreenComesNext) {
  struct Case {
    const char* name;
    bool secondAfterFirstTick;  // false: before the request became a leave
  };
  for (const Case c : {Case{"before the leave", false}, Case{"while leaving", true}}) {
    ScreenManager& manager = makeManager();
    manager.createScreens();
    settle(manager);
    requestScreen(4);
    if (c.secondAfterFirstTick) manager.tick(11);
    requestScreen(6);
    ticksUntilChange(manager);
    EXPECT_EQ(manager.current(), manager.screen(6)) << c.name;
  }
}

TEST_F(ScreenManagerTest, RequestForMinusOneEndsTheLoopOnceTheScreenHasLeft) {
  ScreenManager& manager = makeManager();
  manager.createScreens();
  settle(manager);
  Screen* menu = manager.current();
  requestScreen(-1);
  manager.tick(11);
  EXPECT_TRUE(gRunning || menu->state() == Element::Hidden);
  ticksUntilChange(manager);
  EXPECT_FALSE(gRunning);
  EXPECT_EQ(manager.current(), menu);
  EXPECT_EQ(menu->state(), Element::Hidden);
  for (int i = 1; i < 7; ++i) EXPECT_EQ(manager.screen(i)->state(), Element::Hidden) << i;
  EXPECT_FALSE(std::filesystem::exists(savePath()));  // nothing saved on this path
}

TEST_F(ScreenManagerTest, RequestRefusedWhileAChildEntersIsDropped) {
  ScreenManager& manager = makeManager();
  manager.createScreens();
  settle(manager);
  Screen* menu = manager.current();
  auto* banner = menu->addChild(new FadeImage(appMedia(), 0, 60, 0, 0, 0, 0, -1), false);
  banner->start();
  requestScreen(4);
  manager.tick(11);
  EXPECT_FALSE(gScreenChangePending);  // used up
  EXPECT_EQ(menu->state(), Element::Shown);
  for (int i = 0; i < 100; ++i) manager.tick(11);
  EXPECT_EQ(banner->state(), Element::Shown);
  EXPECT_EQ(manager.current(), menu);  // nobody repeats the request
  EXPECT_EQ(menu->state(), Element::Shown);
  requestScreen(4);
  ticksUntilChange(manager);
  EXPECT_EQ(manager.current(), manager.screen(4));
}

TEST_F(ScreenManagerTest, RequestingTheCurrentScreenRestartsIt) {
  ScreenManager& manager = makeManager();
  manager.createScreens();
  settle(manager);
  Screen* menu = manager.current();
  requestScreen(0);
  ticksUntilChange(manager);  // the same screen: ends when it starts again
  EXPECT_EQ(manager.current(), menu);
  EXPECT_EQ(menu->state(), Element::Entering);
  EXPECT_EQ(menu->frame(), 0);
}

TEST_F(ScreenManagerTest, UnknownIndexFallsBackToTheMainMenu) {
  ScreenManager& manager = makeManager();
  manager.createScreens();
  settle(manager);
  requestScreen(4);
  ticksUntilChange(manager);
  settle(manager);
  requestScreen(7);
  ticksUntilChange(manager);
  EXPECT_EQ(manager.current(), manager.screen(0));
  EXPECT_EQ(gNextScreen, 0);
  EXPECT_TRUE(gRunning);
}

// Counts its clicks.
class TapButton : public Button {
 public:
  TapButton() : Button(appMedia(), 0, 0, 0, 0, 0, 0, toFixed(50), toFixed(50), 0, 1, -1, -1, nullptr, nullptr) {}
  int clicks = 0;
  void onClick(Screen*, Fixed, Fixed) override { ++clicks; }
};

TEST_F(ScreenManagerTest, PenGoesToTheCurrentScreenInEveryState) {
  ScreenManager& manager = makeManager();
  manager.onPenDown(gPenX, gPenY);  // no screens yet: nothing to tell
  manager.createScreens();
  auto* button = manager.current()->addButton(new TapButton, false);
  auto* elsewhere = manager.screen(4)->addButton(new TapButton, false);
  gPenX = toFixed(10);
  gPenY = toFixed(10);
  manager.onPenDown(gPenX, gPenY);  // the menu is still entering
  manager.onPenMove(gPenX, gPenY);
  manager.onPenUp(gPenX, gPenY);
  EXPECT_EQ(button->clicks, 1);
  EXPECT_EQ(elsewhere->clicks, 0);
}

TEST_F(ScreenManagerTest, FlagOfOneResumesTheRoundOnceAndClearsTheFlag) {
  const Bytes saved = wholeSave();
  writeSave(saved);
  {
    ScreenManager& manager = makeManager();
    manager.createScreens();
    EXPECT_EQ(manager.current(), manager.screen(5));
    EXPECT_EQ(manager.current()->state(), Element::Entering);  // started: a fresh round, then the saved one
    EXPECT_EQ(gNextScreen, 5);
    EXPECT_EQ(manager.screen(0)->state(), Element::Hidden);
  }
  Bytes after = saved;
  after[0] = 0;
  EXPECT_EQ(readSave(), after);  // only the flag changed
  ScreenManager& again = makeManager();
  again.createScreens();
  EXPECT_EQ(again.current(), again.screen(0));
}

TEST_F(ScreenManagerTest, SaveFileThatDoesNotCallForAResumeStartsTheMainMenu) {
  struct Case {
    const char* name;
    bool exists;
    Bytes bytes;
    bool resumes;
  };
  const std::vector<Case> cases = {
      {"missing", false, {}, false},
      {"empty", true, {}, false},
      {"flag 0", true, {0, 1, 2, 3}, false},
      {"flag 0 on a whole round", true, wholeSave(0), false},
      {"flag 7 on a whole round", true, wholeSave(7), true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(savePath());
    if (c.exists) writeSave(c.bytes);
    gNextScreen = 0;
    ScreenManager& manager = makeManager();
    manager.createScreens();
    EXPECT_EQ(manager.current(), manager.screen(c.resumes ? 5 : 0)) << c.name;
    EXPECT_EQ(gNextScreen, c.resumes ? 5 : 0) << c.name;
    EXPECT_EQ(std::filesystem::exists(savePath()), c.exists) << c.name;
    if (c.exists) {
      Bytes expect = c.bytes;
      if (c.resumes) expect[0] = 0;
      EXPECT_EQ(readSave(), expect) << c.name;
    }
  }
}

TEST_F(ScreenManagerTest, SaveWritesTheFlagAndReplacesTheOldFile) {
  writeSave(Bytes(900, 0xAB));  // an older, longer file
  ScreenManager& manager = makeManager();
  manager.createScreens();
  manager.saveRound();
  const Bytes saved = readSave();
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved[0], 1);
  EXPECT_LT(saved.size(), 900u);  // replaced, not overwritten in place
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "kelo.sav.tmp"));
  // The global forward does the same.
  std::filesystem::remove(savePath());
  saveRound();
  EXPECT_EQ(readSave(), saved);
}

TEST_F(ScreenManagerTest, SaveThatCannotBeCompletedKeepsTheOldFile) {
  writeSave(wholeSave());
  ScreenManager& manager = makeManager();
  manager.createScreens();
  ASSERT_EQ(manager.current(), manager.screen(5));  // resumed: flag now 0
  const Bytes before = readSave();
  // The temporary file cannot be made: nothing may touch kelo.sav.
  std::filesystem::create_directory(folder_.path() / "kelo.sav.tmp");
  manager.saveRound();
  EXPECT_EQ(readSave(), before);
  std::filesystem::remove(folder_.path() / "kelo.sav.tmp");
  manager.saveRound();
  EXPECT_EQ(readSave().at(0), 1);
}

// Beside kelo.sav the save writes kelo.sav.round, and a resume takes it up:
// the round goes on with its own generator and the time unit where it
// stood. Missing, damaged or left from another save, the record is set
// aside and the round resumes all the same, with a fresh seed and a whole
// unit.
TEST_F(ScreenManagerTest, TheResumeRecordBesideTheSaveCarriesTheRoundOn) {
  const std::filesystem::path recordPath = folder_.path() / "kelo.sav.round";
  writeSave(wholeSave());
  ScreenManager& first = makeManager();
  first.createScreens();
  ASSERT_EQ(first.current(), first.screen(5));
  GameScreen& game = *first.gameScreen();
  game.round.unitFrames = 7;
  game.round.random.seed(424242);
  first.saveRound();
  const Round saved = game.round;
  ASSERT_TRUE(std::filesystem::exists(recordPath));
  EXPECT_EQ(std::filesystem::file_size(recordPath), Round::kResumeSize);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "kelo.sav.round.tmp"));
  const Bytes save = readSave();
  std::ifstream in(recordPath, std::ios::binary);
  const Bytes record{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();

  struct Case {
    const char* name;
    bool write;
    Bytes bytes;
    bool carried;
  };
  Bytes damaged = record;
  damaged[30] ^= 0x40;
  const std::vector<Case> cases = {
      {"whole", true, record, true},
      {"missing", false, {}, false},
      {"damaged", true, damaged, false},
      {"cut short", true, Bytes(record.begin(), record.begin() + 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSave(save);
    std::filesystem::remove(recordPath);
    if (c.write) {
      std::ofstream out(recordPath, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    ScreenManager& manager = makeManager();
    manager.createScreens();
    ASSERT_EQ(manager.current(), manager.screen(5)) << "the round is resumed whatever the record";
    const Round& resumed = manager.gameScreen()->round;
    EXPECT_EQ(resumed.board.grid, saved.board.grid);
    EXPECT_EQ(resumed.score, saved.score);
    if (c.carried) {
      EXPECT_EQ(resumed.random, saved.random);
      EXPECT_EQ(resumed.unitFrames, 7);
    } else {
      EXPECT_NE(resumed.random, saved.random);
      EXPECT_EQ(resumed.unitFrames, Round::unitFramesFor(resumed.difficulty));
    }
  }
}

TEST_F(ScreenManagerTest, SaveInAFolderThatIsGoneDoesNothing) {
  uitest::FakePlatform elsewhere(folder_.path() / "missing");
  ScreenManager& manager = makeManager();
  manager.createScreens();
  manager.saveRound();
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "missing"));
  manager.onDeactivate();
  EXPECT_FALSE(gRunning);
}

TEST_F(ScreenManagerTest, DeactivationSavesOnlyAGameInProgress) {
  ScreenManager& manager = makeManager();
  manager.createScreens();
  manager.onDeactivate();  // on the main menu
  EXPECT_FALSE(gRunning);
  EXPECT_FALSE(std::filesystem::exists(savePath()));

  gRunning = true;
  settle(manager);
  requestScreen(5);
  ticksUntilChange(manager);
  ASSERT_EQ(manager.current(), manager.screen(5));
  ASSERT_TRUE(manager.gameScreen()->roundInProgress());
  manager.onDeactivate();
  EXPECT_FALSE(gRunning);
  ASSERT_TRUE(std::filesystem::exists(savePath()));
  EXPECT_EQ(readSave().at(0), 1);
}

// A save that cannot give a playable board is not mixed with a fresh deal:
// the menu starts, stderr says why, and the file is left as it was.
TEST_F(ScreenManagerTest, ASaveCutShortOrWithImpossibleTilesIsNotResumed) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool resumes;
    const char* said;  // part of the message on stderr
  };
  const auto cut = [](std::size_t size) {
    Bytes bytes = wholeSave();
    bytes.resize(size);
    return bytes;
  };
  const auto withCell = [](int column, int row, int32_t kind) {
    Bytes bytes = wholeSave();
    putInt(bytes, cellAt(column, row), kind);
    return bytes;
  };
  const auto withLayout = [](int32_t columns, int32_t rows) {
    Bytes bytes = wholeSave();
    putInt(bytes, 29, columns);
    putInt(bytes, 33, rows);
    return bytes;
  };
  Bytes pairGone = withCell(1, 1, -1);  // kind 0's first two tiles taken as a pair
  putInt(pairGone, cellAt(2, 1), -1);
  Bytes sixOfAKind = withCell(1, 3, 0);  // two more of kind 0 in place of two of kind 3
  putInt(sixOfAKind, cellAt(2, 3), 0);
  const std::vector<Case> cases = {
      {"flag alone", cut(1), false, "cut short (1 of 677 bytes)"},
      {"cut inside the values", cut(15), false, "cut short (15 of 677 bytes)"},
      {"cut before the grid", cut(37), false, "cut short"},
      {"cut inside the grid", cut(400), false, "cut short (400 of 677 bytes)"},
      {"last cell missing", cut(676), false, "cut short (676 of 677 bytes)"},
      {"a tile gone alone", withCell(1, 1, -1), false, "kind 0 number 3"},
      {"a tile changed into another", withCell(1, 1, 1), false, "kind 0 number 3"},
      {"six of a kind", sixOfAKind, false, "kind 0 number 6"},
      {"an unknown kind", withCell(1, 1, 28), false, "unknown kind 28"},
      {"a layout of no difficulty", withLayout(8, 14), false, "8 x 14"},
      {"a whole round", wholeSave(), true, ""},
      {"a pair gone", pairGone, true, ""},
      {"longer than a round", [] { Bytes b = wholeSave(); b.resize(900, 7); return b; }(), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeSave(c.bytes);
    const std::string said = startScreens();
    ScreenManager& manager = *manager_;
    EXPECT_EQ(manager.current(), manager.screen(c.resumes ? 5 : 0));
    Bytes expect = c.bytes;
    if (c.resumes) {
      expect[0] = 0;
      expect.resize(677);  // the round is kept, whatever followed it
      // A save from before rounds were recorded has no replay beside it:
      // the round goes on, unverifiable, and the player is told once.
      EXPECT_EQ(said,
                "kelo: kelo.sav: the round goes on unrecorded, its score cannot be verified: "
                "it has no replay beside it\n");
      EXPECT_EQ(manager.gameScreen()->round.level, 3);
      EXPECT_EQ(manager.gameScreen()->round.board.columns, 8);
    } else {
      EXPECT_NE(said.find("kelo.sav"), std::string::npos) << said;
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    EXPECT_EQ(readSave(), expect);
  }
}

// Resuming only reads kelo.sav; the flag is cleared by replacing the file
// whole, as a save does, so a read-only file is taken up all the same.
TEST_F(ScreenManagerTest, AReadOnlySaveIsResumedAndReplacedToClearItsFlag) {
  const Bytes saved = wholeSave();
  writeSave(saved);
  namespace fs = std::filesystem;
  fs::permissions(savePath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  struct stat before {};
  ASSERT_EQ(::stat(savePath().c_str(), &before), 0);
  ScreenManager& manager = makeManager();
  manager.createScreens();
  EXPECT_EQ(manager.current(), manager.screen(5));
  EXPECT_EQ(manager.gameScreen()->round.level, 3);
  Bytes after = saved;
  after[0] = 0;
  EXPECT_EQ(readSave(), after);
  struct stat replaced {};
  ASSERT_EQ(::stat(savePath().c_str(), &replaced), 0);
  EXPECT_NE(replaced.st_ino, before.st_ino) << "the flag was written into the old file in place";
  EXPECT_FALSE(fs::exists(folder_.path() / "kelo.sav.tmp"));
  ScreenManager& again = makeManager();
  again.createScreens();
  EXPECT_EQ(again.current(), again.screen(0));
}

// Whatever stands at "kelo.sav", the start neither hangs nor reads without
// end: a round in a plain file or in a link's target is resumed and its
// flag cleared where it lies, a link stays a link and the next save goes to
// its target, and anything that is not a plain file is said and left alone.
TEST_F(ScreenManagerTest, WhateverStandsWhereTheSaveShouldBeTheStartGoesOn) {
  using savekinds::Kind;
  Bytes noise = savekinds::randomBytes(677, 5);
  noise[0] = 1;
  struct Case {
    const char* name;
    Kind kind;
    Bytes bytes;       // of a plain file or a link's target
    bool resumes;
    const char* said;  // part of what is said at start; "": nothing
    bool saved;        // a round saved next lands where the bytes were
  };
  const std::vector<Case> cases = {
      {"a whole round", Kind::Plain, wholeSave(), true, "the round goes on unrecorded", true},
      {"none", Kind::Missing, {}, false, "", true},
      {"empty", Kind::Plain, {}, false, "", true},
      {"a whole round", Kind::LinkToPlain, wholeSave(), true, "the round goes on unrecorded", true},
      {"none yet", Kind::LinkToNowhere, {}, false, "", true},
      {"endless zeros", Kind::LinkToZero, {}, false, "not a plain file", false},
      {"nobody writing", Kind::Pipe, {}, false, "not a plain file", false},
      {"a folder", Kind::Folder, {}, false, "not a plain file", false},
      {"a whole round first", Kind::HugeSparse, wholeSave(), true, "the round goes on unrecorded", true},
      {"random bytes", Kind::Plain, noise, false, "kelo.sav is not resumed", true},
  };
  namespace fs = std::filesystem;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(savekinds::kindName(c.kind)) + ": " + c.name);
    savekinds::Scratch elsewhere;
    savekinds::make(c.kind, savePath(), c.bytes, elsewhere.path());
    // A start and an exit, away from this process: no hang, no read without end.
    const ::testing::AssertionResult survived = savekinds::withinLimits([this] {
      makeManager().createScreens();
      destroyManager();
    });
    EXPECT_TRUE(survived);
    if (!survived) continue;
    savekinds::make(c.kind, savePath(), c.bytes, elsewhere.path());
    const fs::path holder = savekinds::holder(c.kind, savePath(), elsewhere.path());

    const std::string said = startScreens();
    ScreenManager& manager = *manager_;
    EXPECT_EQ(manager.current(), manager.screen(c.resumes ? 5 : 0));
    if (*c.said == 0) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.said), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    if (c.resumes) {
      EXPECT_EQ(savekinds::readAll(holder), wholeSave(0)) << "the flag is cleared where the round lies";
    }

    testing::internal::CaptureStderr();
    manager.saveRound();
    const std::string saidAtSave = testing::internal::GetCapturedStderr();
    if (savekinds::isLink(c.kind)) {
      EXPECT_TRUE(fs::is_symlink(savePath())) << "the link stays a link";
      std::error_code notALink;
      EXPECT_EQ(fs::read_symlink(savePath(), notALink), holder);
    }
    if (c.saved) {
      EXPECT_EQ(saidAtSave, "");
      const Bytes saved = savekinds::readAll(holder);
      EXPECT_EQ(saved.size(), 677u);
      EXPECT_EQ(saved.empty() ? -1 : saved[0], 1);
    } else {
      EXPECT_NE(saidAtSave.find("cannot save the round"), std::string::npos) << saidAtSave;
    }
    if (c.kind == Kind::Pipe) {
      EXPECT_TRUE(savekinds::isPipe(savePath()));
    }
    if (c.kind == Kind::Folder) {
      EXPECT_TRUE(fs::is_directory(savePath()));
    }
    EXPECT_TRUE(savekinds::noTemporaries(folder_.path()));
    EXPECT_TRUE(savekinds::noTemporaries(elsewhere.path()));
    destroyManager();
  }
}

// A temporary file left by a save that was killed, whatever it turned into,
// neither stops the next save nor leads it astray: a named pipe in its
// place does not hang it, a link in its place does not write through to
// the file the link names.
TEST_F(ScreenManagerTest, ALeftoverTemporaryOfAnyKindIsReplaced) {
  using savekinds::Kind;
  namespace fs = std::filesystem;
  const Bytes precious = {'k', 'e', 'e', 'p'};
  for (Kind kind : {Kind::Plain, Kind::Pipe, Kind::LinkToPlain, Kind::LinkToNowhere}) {
    SCOPED_TRACE(savekinds::kindName(kind));
    savekinds::Scratch elsewhere;
    const fs::path temporary = folder_.path() / "kelo.sav.tmp";
    fs::remove(savePath());
    savekinds::make(kind, temporary, precious, elsewhere.path());
    const ::testing::AssertionResult survived = savekinds::withinLimits([this] {
      makeManager().createScreens();
      manager_->saveRound();
      destroyManager();
    });
    EXPECT_TRUE(survived);
    if (!survived) continue;
    fs::remove(savePath());
    savekinds::make(kind, temporary, precious, elsewhere.path());
    ScreenManager& manager = makeManager();
    manager.createScreens();
    manager.saveRound();
    EXPECT_FALSE(fs::is_symlink(savePath()));
    const Bytes saved = readSave();
    EXPECT_EQ(saved.size(), 677u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
    if (kind == Kind::LinkToPlain) {
      EXPECT_EQ(savekinds::readAll(savekinds::linkTarget(elsewhere.path())), precious);
    }
    if (kind == Kind::LinkToNowhere) {
      EXPECT_FALSE(fs::exists(savekinds::linkTarget(elsewhere.path())));
    }
    destroyManager();
  }
}

TEST_F(ScreenManagerTest, ForwardsAreSafeWithoutAManager) {
  requestScreen(3);
  EXPECT_EQ(gNextScreen, 3);
  EXPECT_TRUE(gScreenChangePending);
  gScreenChangePending = false;
  score_->setValue(850);
  EXPECT_EQ(currentScore(), 850);
  saveRound();
  hideBoard();
  showBoard();
  addHighScore(u"NOBODY", 5);
  EXPECT_EQ(lowestHighScore(), 0);
  EXPECT_FALSE(std::filesystem::exists(savePath()));
}

}  // namespace
