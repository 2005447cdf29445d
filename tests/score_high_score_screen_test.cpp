// The high-score screen: its children and their order, the rows drawn from
// the caches, scrolling with the held-down buttons, the exchange behind the
// banner, the way back to the menu, and the save when the screen goes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/AppGameContext.h"
#include "app/Globals.h"
#include "app/Sound.h"
#include "media/Canvas.h"
#include "scores/ExchangeBanner.h"
#include "scores/ExchangeButton.h"
#include "scores/HighScoreScreen.h"
#include "scores/ScoreTable.h"
#include "scores/ScoresCloseButton.h"
#include "scores/ScrollDownButton.h"
#include "scores/ScrollUpButton.h"
#include "score_test_support.h"
#include "tests/ui_fixtures.h"
#include "ui/SlideImage.h"

namespace {

using scoretest::Gate;
using scoretest::ProgramFolder;
using scoretest::ServerSetting;
using scoretest::TestServer;
// ServerSetting restores what was set before, none included.
using uitest::facesPicture;
using uitest::solidPicture;

constexpr uint16_t kPanel = 0x8410;
constexpr uint16_t kOpaqueMask = 0x001F;
constexpr uint16_t kCanvasFill = 0x0020;
constexpr uint16_t kSharedFace = 0x07FF;
constexpr uint16_t kNotSharedFace = 0xF81F;
constexpr uint16_t kNoServerFace = 0x7BEF;

uint16_t digitColour(int d) { return static_cast<uint16_t>(0x0841 * (d + 1)); }
uint16_t glyphColour(int column, int row) { return static_cast<uint16_t>(0xF001 | column << 8 | row << 4); }

// Picture 905: ten 8 x 5 digit cells, each in its own colour.
ArchivePicture digitStrip() {
  ArchivePicture p{905, 80, 5, {}};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 80; ++x) p.pixels.push_back(digitColour(x / 8));
  }
  return p;
}

// Picture 902: 3 x 10 letter cells of 9 x 10, each in its own colour.
ArchivePicture letterFont() {
  ArchivePicture p{902, 27, 100, {}};
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 27; ++x) p.pixels.push_back(glyphColour(x / 9, y / 10));
  }
  return p;
}

std::vector<ArchivePicture> screenPictures() {
  return {digitStrip(),
          letterFont(),
          solidPicture(906, 169, 279, kPanel),
          solidPicture(907, 169, 279, kOpaqueMask),
          solidPicture(914, 27, 170, kPanel),
          solidPicture(915, 27, 170, kOpaqueMask),
          solidPicture(903, 26, 215, kPanel),
          solidPicture(904, 26, 215, kOpaqueMask),
          facesPicture(916, 31, 31, uitest::kWhite, uitest::kRed),
          facesPicture(901, 31, 31, uitest::kWhite, uitest::kRed),
          facesPicture(908, 31, 31, uitest::kWhite, uitest::kRed),
          solidPicture(909, 62, 31, kOpaqueMask),
          facesPicture(910, 29, 133, uitest::kWhite, uitest::kRed),
          facesPicture(911, 29, 133, kOpaqueMask, kOpaqueMask),
          solidPicture(912, 39, 170, uitest::kGreen),
          solidPicture(913, 39, 170, kOpaqueMask),
          solidPicture(917, 39, 170, kSharedFace),
          solidPicture(918, 39, 170, kNotSharedFace),
          solidPicture(919, 39, 170, kNoServerFace)};
}

class HighScoreScreenTest : public ::testing::Test {
 protected:
  HighScoreScreenTest() : archive_(screenPictures()) {}

  void SetUp() override {
    ASSERT_TRUE(archive_.ok());
    setUpMedia();  // the effects' paths
    gNextScreen = 4;
    gScreenChangePending = false;
    screen_ = std::make_unique<HighScoreScreen>(appContext());
    screen_->setHost(&uitest::appHost());
  }
  void TearDown() override {
    screen_.reset();
    shutDownMedia();
    gScreenChangePending = false;
  }

  void settle() {
    screen_->start();
    for (int i = 0; i < 200 && !(screen_->state() == Element::Shown && !screen_->isBusy()); ++i) screen_->update();
    ASSERT_EQ(screen_->state(), Element::Shown);
  }
  // One frame as the screen manager runs it: a pending change of screen
  // asks the screen to leave, then the screen's update.
  void frame() {
    if (gScreenChangePending) {
      screen_->leave();
      gScreenChangePending = false;
    }
    screen_->update();
  }
  void pen(int x, int y) {
    gPenX = toFixed(x);
    gPenY = toFixed(y);
  }
  void tap(int x, int y) {
    pen(x, y);
    screen_->onPenDown(gPenX, gPenY);
    screen_->onPenUp(gPenX, gPenY);
  }
  std::unique_ptr<Canvas> drawn() {
    auto canvas = uitest::plainCanvas(kCanvasFill);
    screen_->draw(*canvas);
    return canvas;
  }
  int buttonSounds() {
    int n = 0;
    for (const auto& e : home_.platform().effects) n += e == "btnup.wav";
    return n;
  }

  ProgramFolder home_;
  // The exchange asks this computer unless a test takes the server away.
  ServerSetting server_{"localhost"};
  uitest::ArchiveFixture archive_;
  std::unique_ptr<HighScoreScreen> screen_;
};

// With no score server set (a stock install) nothing is asked of anyone:
// the banner comes in and says so, stands to be read, and leaves.
TEST_F(HighScoreScreenTest, WithNoServerSetTheBannerSaysSoAndNothingIsAsked) {
  clearScoreServer();
  settle();
  tap(215, 120);
  int updates = 0;
  while (screen_->exchangeBanner().state() != Element::Shown && updates < 100) {
    screen_->update();
    ++updates;
    // Coming in, it already says so: never "sharing".
    EXPECT_EQ(screen_->exchangeBanner().face(), ExchangeBanner::Face::NoServer) << "update " << updates;
  }
  screen_->update();
  EXPECT_EQ(screen_->exchangeBanner().face(), ExchangeBanner::Face::NoServer);
  EXPECT_EQ(drawn()->at(137, 102), kNoServerFace);
  EXPECT_EQ(home_.platform().requestCount(), 0u) << "no server was asked";
  for (int i = 0; i < ExchangeBanner::kResultFrames; ++i) screen_->update();
  EXPECT_EQ(screen_->exchangeBanner().state(), Element::Leaving);
}

TEST_F(HighScoreScreenTest, ChildrenInTheirOrderAndTheBannerOutsideThem) {
  const auto& main = screen_->mainChildren();
  ASSERT_EQ(main.size(), 7u);
  EXPECT_TRUE(screen_->laterChildren().empty());
  auto* panel = dynamic_cast<SlideImage*>(main[0].get());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->restX(), toFixed(36));
  EXPECT_EQ(panel->startY(), toFixed(320));
  EXPECT_EQ(panel->lastFrame(), 50);
  EXPECT_EQ(static_cast<SlideImage*>(main[1].get())->startX(), toFixed(-27));
  EXPECT_EQ(static_cast<SlideImage*>(main[2].get())->restX(), toFixed(214));
  EXPECT_EQ(main[3].get(), screen_->scrollUpButton());
  EXPECT_EQ(main[4].get(), screen_->scrollDownButton());
  EXPECT_EQ(main[5].get(), screen_->exchangeButton());
  EXPECT_EQ(main[6].get(), screen_->closeButton());
  const std::vector<Button*> order = {screen_->scrollUpButton(), screen_->scrollDownButton(),
                                      screen_->exchangeButton(), screen_->closeButton()};
  EXPECT_EQ(screen_->buttons(), order);
  EXPECT_EQ(screen_->exchangeBanner().state(), Element::Hidden);
  EXPECT_EQ(screen_->exchangeBanner().restX(), toFixed(136));
  EXPECT_EQ(screen_->exchangeBanner().endX(), toFixed(240));
  // The table came with it: the file was found or made.
  EXPECT_TRUE(std::filesystem::exists(home_.scoreFile()));
  EXPECT_EQ(screen_->lowestScore(), 100);
}

TEST_F(HighScoreScreenTest, RowsAreDrawnFromTheCachesOnlyWhileShown) {
  screen_->start();
  screen_->update();
  EXPECT_NE(drawn()->at(66, 227), digitColour(1));  // entering: no rows
  settle();
  auto canvas = drawn();
  // Row 1 at x 66: its number, the name VORNAX upward from y 195, and the
  // score 10000 with its units digit at y 91.
  EXPECT_EQ(canvas->at(66, 227), digitColour(1));
  EXPECT_EQ(canvas->at(73, 231), digitColour(1));
  EXPECT_EQ(canvas->at(66, 222), kPanel);  // one digit only
  const int glyphs[6][2] = {{2, 8}, {1, 5}, {1, 2}, {1, 6}, {0, 9}, {2, 6}};  // V O R N A X
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(canvas->at(66, 195 - 10 * i), glyphColour(glyphs[i][0], glyphs[i][1])) << i;
    EXPECT_EQ(canvas->at(74, 204 - 10 * i), glyphColour(glyphs[i][0], glyphs[i][1])) << i;
  }
  EXPECT_EQ(canvas->at(66, 135), kPanel);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(canvas->at(66, 91 + 5 * p), digitColour(0)) << p;
  EXPECT_EQ(canvas->at(66, 111), digitColour(1));
  EXPECT_EQ(canvas->at(66, 116), kPanel);
  // Row 10 at x 165 shows "10"; row 2 at x 77 its score 9900.
  EXPECT_EQ(canvas->at(165, 227), digitColour(1));
  EXPECT_EQ(canvas->at(165, 222), digitColour(0));
  EXPECT_EQ(canvas->at(77, 101), digitColour(9));
  EXPECT_EQ(canvas->at(77, 106), digitColour(9));

  // Scrolled to the end: rows 91..100, the last one "100" with score 100.
  screen_->table().setScrollMode(ScoreTable::ScrollDown);
  for (int i = 0; i < 100; ++i) screen_->table().scrollStep();
  canvas = drawn();
  EXPECT_EQ(canvas->at(165, 227), digitColour(1));
  EXPECT_EQ(canvas->at(165, 222), digitColour(0));
  EXPECT_EQ(canvas->at(165, 217), digitColour(0));
  EXPECT_EQ(canvas->at(165, 91), digitColour(0));
  EXPECT_EQ(canvas->at(165, 101), digitColour(1));
  EXPECT_EQ(canvas->at(165, 106), kPanel);

  // Leaving: the rows go at once.
  screen_->leave();
  EXPECT_EQ(screen_->state(), Element::Leaving);
  EXPECT_NE(drawn()->at(165, 227), digitColour(1));
}

TEST_F(HighScoreScreenTest, HeldScrollButtonMovesOneRowPerFrame) {
  settle();
  pen(180, 30);  // scroll down
  screen_->onPenDown(gPenX, gPenY);
  EXPECT_EQ(screen_->table().scrollMode(), ScoreTable::ScrollDown);
  EXPECT_EQ(buttonSounds(), 1);
  for (int i = 0; i < 3; ++i) screen_->update();
  EXPECT_EQ(screen_->table().topRow(), 3);
  screen_->onPenUp(gPenX, gPenY);  // released over it: stops
  EXPECT_EQ(screen_->table().scrollMode(), ScoreTable::ScrollStop);
  screen_->update();
  EXPECT_EQ(screen_->table().topRow(), 3);

  pen(140, 30);  // scroll up
  screen_->onPenDown(gPenX, gPenY);
  EXPECT_EQ(screen_->table().scrollMode(), ScoreTable::ScrollUp);
  screen_->update();
  EXPECT_EQ(screen_->table().topRow(), 2);
  screen_->onPenUp(gPenX, gPenY);

  // Released off the button: the list runs on to its end and stops there.
  pen(180, 30);
  screen_->onPenDown(gPenX, gPenY);
  pen(20, 300);
  screen_->onPenMove(gPenX, gPenY);
  screen_->onPenUp(gPenX, gPenY);
  for (int i = 0; i < 120; ++i) screen_->update();
  EXPECT_EQ(screen_->table().topRow(), 90);
  EXPECT_EQ(screen_->table().scrollMode(), ScoreTable::ScrollStop);
  EXPECT_EQ(buttonSounds(), 3);
}

// A click brings the banner in; in the update in which it comes to rest the
// exchange starts, once. The banner then says how the exchange ended as
// soon as it has, stands long enough to be read, and leaves.
TEST_F(HighScoreScreenTest, ExchangeStartsOnceAtTheBannersRestAndTheBannerTellsHowItEnded) {
  struct Case {
    const char* what;
    long status;  // of every answer; 0: no answer
    ExchangeBanner::Face face;
    uint16_t drawn;
    uint32_t firstScore;  // entry 0 afterwards
  };
  for (Case c : {Case{"shared", 200, ExchangeBanner::Face::Shared, kSharedFace, 12345},
                 Case{"server not reached", 0, ExchangeBanner::Face::NotShared, kNotSharedFace, 10000}}) {
    SCOPED_TRACE(c.what);
    // A fresh table: the last case's exchange was written to the disk as it came.
    screen_.reset();
    std::filesystem::remove(home_.scoreFile());
    screen_ = std::make_unique<HighScoreScreen>(appContext());
    screen_->setHost(&uitest::appHost());
    home_.platform().effects.clear();
    home_.platform().requests.clear();
    settle();
    home_.platform().scriptedHttp = [c](const std::string&, std::size_t) {
      platform::HttpResponse r;
      r.status = c.status;
      if (c.status != 0) r.body = ";NEW,12345";
      return r;
    };
    tap(215, 120);
    EXPECT_EQ(screen_->exchangeBanner().state(), Element::Entering);
    EXPECT_EQ(buttonSounds(), 1);
    screen_->update();
    tap(215, 120);  // while it moves: only the sound
    EXPECT_EQ(buttonSounds(), 2);
    int updates = 1;
    while (screen_->exchangeBanner().state() != Element::Shown && updates < 100) {
      screen_->update();
      ++updates;
    }
    EXPECT_EQ(updates, 22);  // window 0..20, at rest in the update with frame 21
    EXPECT_EQ(screen_->exchangeBanner().x(), toFixed(136));

    // The exchange runs beside the frames; its ending shows in the first
    // update after it has come.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (screen_->exchangeBanner().face() == ExchangeBanner::Face::Sharing &&
           std::chrono::steady_clock::now() < until) {
      screen_->update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(screen_->exchangeBanner().face(), c.face);
    EXPECT_EQ(home_.platform().requestCount(), 1u);  // the fetch; nothing was unsent
    EXPECT_EQ(screen_->table().entry(0).score, c.firstScore);
    EXPECT_EQ(screen_->exchangeBanner().x(), toFixed(136));
    EXPECT_EQ(drawn()->at(137, 102), c.drawn);

    for (int i = 0; i < ExchangeBanner::kResultFrames; ++i) screen_->update();
    EXPECT_EQ(screen_->exchangeBanner().state(), Element::Leaving);
    for (int i = 0; i < 40; ++i) screen_->update();
    EXPECT_EQ(screen_->exchangeBanner().state(), Element::Hidden);
    EXPECT_NEAR(screen_->exchangeBanner().x(), toFixed(240), toFixed(1));  // off the right edge
    EXPECT_EQ(home_.platform().requestCount(), 1u);
  }
}

// The banner belongs to the visit: leaving the screen takes it away, so the
// next visit opens without a stale banner and shares only when the player
// taps again.
TEST_F(HighScoreScreenTest, LeavingTheScreenEndsTheBanner) {
  struct Case {
    const char* what;
    int leaveFramesBeforeShare;  // -1: share first, then close at once
  };
  for (Case c : {Case{"share, then close at once", -1}, Case{"share while the screen leaves", 8}}) {
    SCOPED_TRACE(c.what);
    screen_ = std::make_unique<HighScoreScreen>(appContext());
    screen_->setHost(&uitest::appHost());
    gScreenChangePending = false;
    settle();
    home_.platform().scriptedHttp = [](const std::string&, std::size_t) {
      platform::HttpResponse r;
      r.status = 200;
      r.body = ";NEW,12345";
      return r;
    };
    std::size_t requestsBefore = home_.platform().requestCount();
    if (c.leaveFramesBeforeShare < 0) {
      tap(215, 120);
      ASSERT_EQ(screen_->exchangeBanner().state(), Element::Entering);
      tap(215, 30);
    } else {
      tap(215, 30);
      for (int i = 0; i < c.leaveFramesBeforeShare; ++i) frame();
      ASSERT_EQ(screen_->state(), Element::Leaving);
      // The share button where it stands now, on its way out.
      tap(fixedToInt(screen_->exchangeButton()->x()) + 4, 120);
      ASSERT_EQ(screen_->exchangeBanner().state(), Element::Entering);
    }
    for (int i = 0; i < 200 && screen_->state() != Element::Hidden; ++i) frame();
    ASSERT_EQ(screen_->state(), Element::Hidden);
    EXPECT_EQ(screen_->exchangeBanner().state(), Element::Hidden);

    // The next visit: no banner, and no exchange without a tap.
    screen_->start();
    EXPECT_EQ(screen_->exchangeBanner().state(), Element::Hidden);
    EXPECT_NE(drawn()->at(137, 102), uitest::kGreen);
    settle();
    for (int i = 0; i < 80; ++i) frame();
    EXPECT_EQ(screen_->exchangeBanner().state(), Element::Hidden);
    EXPECT_EQ(home_.platform().requestCount(), requestsBefore);
    EXPECT_EQ(screen_->table().entry(0).score, 10000u);
  }
}

// The exchange does not hold the screen's frames: while the server sits on
// the request, every update returns at once and the banner keeps moving
// where it stands. Leaving the screen then drops the exchange; the entry it
// was sending stays unsent, to go at the next share.
TEST_F(HighScoreScreenTest, ExchangeRunsBesideTheFrames) {
  Gate gate;
  TestServer server;
  server.server().Get("/Kelo/updateScore_ppc.php", [&](const httplib::Request& req, httplib::Response& res) {
    server.record(req);
    gate.wait(std::chrono::seconds(30));
    res.set_content(";LATE,1", "text/plain");
  });
  ServerSetting setting(server.hostPort());
  screen_->insertScore(u"ALICE", 9750);
  settle();
  tap(215, 120);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (server.seen().empty() && std::chrono::steady_clock::now() < until) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(server.seen().size(), 1u);
  EXPECT_EQ(server.seen()[0].name, "ALICE");
  EXPECT_EQ(screen_->exchangeBanner().state(), Element::Shown) << "still waiting for the answer";

  std::set<Fixed> places;
  for (int i = 0; i < 60; ++i) {
    frame();
    places.insert(screen_->exchangeBanner().x());
  }
  EXPECT_EQ(screen_->exchangeBanner().state(), Element::Shown);
  EXPECT_GT(places.size(), 2u) << "the banner moves while it waits";
  EXPECT_EQ(server.seen().size(), 1u);

  tap(215, 30);
  for (int i = 0; i < 200 && screen_->state() != Element::Hidden; ++i) frame();
  EXPECT_EQ(screen_->state(), Element::Hidden);
  EXPECT_EQ(screen_->exchangeBanner().state(), Element::Hidden);
  screen_.reset();  // writes ScoreList.sav
  gate.open();
  std::vector<uint8_t> saved = home_.readScoreFile();
  ASSERT_EQ(saved.size(), 2310u);
  const std::size_t alice = 10 + 23 * 3;
  EXPECT_EQ(saved[alice], 1) << "still unsent";
  EXPECT_EQ(saved[alice + 1], 'A');
}

TEST_F(HighScoreScreenTest, BannerIsDrawnOverTheRows) {
  settle();
  EXPECT_EQ(drawn()->at(137, 102), digitColour(4));  // row 7's score, 9400
  home_.platform().scriptedHttp = [](const std::string&, std::size_t) { return platform::HttpResponse{}; };
  tap(215, 120);
  for (int i = 0; i < 21; ++i) screen_->update();
  ASSERT_EQ(screen_->exchangeBanner().state(), Element::Entering);
  auto canvas = drawn();
  EXPECT_EQ(canvas->at(137, 102), uitest::kGreen);  // the banner at rest, (136, 71), 39 x 170
}

TEST_F(HighScoreScreenTest, CloseLeadsBackToTheMenu) {
  settle();
  tap(215, 30);
  EXPECT_EQ(gNextScreen, 0);
  EXPECT_TRUE(gScreenChangePending);
  EXPECT_EQ(buttonSounds(), 1);
}

TEST_F(HighScoreScreenTest, ForwardsToTheTableAndSavesWhenDestroyed) {
  screen_->insertScore(u"WINNER", 20000);
  EXPECT_EQ(screen_->table().entry(0).score, 20000u);
  EXPECT_EQ(screen_->lowestScore(), 200);
  screen_->table().entry(99).score = 0x80000000u;  // only a server could send this
  EXPECT_EQ(screen_->lowestScore(), 0x7fffffff);
  screen_.reset();
  std::vector<uint8_t> saved = home_.readScoreFile();
  ASSERT_EQ(saved.size(), 2310u);
  EXPECT_EQ(saved[10], 1);  // entry 0 unsent
  EXPECT_EQ(saved[11], 'W');
}

}  // namespace
