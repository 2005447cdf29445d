// The name entry: the keypad's keys, delete and OK, what a press and a
// release on different places do, the drawing of the typed name and the lit
// key, and the storing of the name in the high-score table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppGameContext.h"
#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "app/Sound.h"
#include "media/Canvas.h"
#include "media/NumberImage.h"
#include "scores/HighScoreScreen.h"
#include "scores/ScoreTable.h"
#include "score_test_support.h"
#include "screens/KeyPad.h"
#include "screens/KeyPadListener.h"
#include "screens/NameDisplay.h"
#include "screens/NameEntryScreen.h"
#include "tests/ui_fixtures.h"

namespace {

using scoretest::ProgramFolder;
using uitest::facesPicture;
using uitest::solidPicture;

constexpr uint16_t kPad = 0x8410;
constexpr uint16_t kDisplay = 0x4208;
constexpr uint16_t kOpaqueMask = 0x001F;

uint16_t letterColour(int column, int row) { return static_cast<uint16_t>(0xF001 | column << 8 | row << 4); }
uint16_t litColour(int column, int row) { return static_cast<uint16_t>(0x0801 | column << 8 | row << 4); }

// A picture of cells, each filled with colour(column, row).
ArchivePicture cells(uint16_t id, int columns, int rows, int size, uint16_t (*colour)(int, int)) {
  ArchivePicture p{id, columns * size, rows * size, {}};
  for (int y = 0; y < rows * size; ++y) {
    for (int x = 0; x < columns * size; ++x) p.pixels.push_back(colour(x / size, y / size));
  }
  return p;
}

std::vector<ArchivePicture> pictures() {
  return {cells(601, 3, 10, 22, litColour),
          cells(602, 3, 10, 20, letterColour),
          solidPicture(603, 94, 269, kPad),
          solidPicture(604, 94, 269, kOpaqueMask),
          solidPicture(605, 26, 215, kPad),
          solidPicture(606, 26, 215, kOpaqueMask),
          facesPicture(607, 29, 31, uitest::kWhite, uitest::kRed),
          facesPicture(608, 29, 31, kOpaqueMask, kOpaqueMask),
          solidPicture(609, 49, 204, kDisplay),
          solidPicture(610, 49, 204, kOpaqueMask),
          solidPicture(611, 27, 170, kPad),
          solidPicture(612, 27, 170, kOpaqueMask)};
}


// The keypad alone, on a screen of its own: it tells its listener of each
// key lifted on, with the key's place, and nothing of a press alone.
struct KeyLog : KeyPadListener {
  std::vector<std::string> calls;
  void appendKey(int32_t column, int32_t row) override {
    calls.push_back("key " + std::to_string(column) + "," + std::to_string(row));
  }
  void deleteLastKey() override { calls.push_back("delete"); }
  void commitName() override { calls.push_back("ok"); }
};

TEST(KeyPadAlone, TellsItsListenerOfEachKeyLiftedOn) {
  uitest::ArchiveFixture archive(pictures());
  ASSERT_TRUE(archive.ok());
  struct Case {
    int downColumn, downRow, upColumn, upRow;
    std::vector<std::string> calls;
  } cases[] = {
      {0, 9, 0, 9, {"key 0,9"}},   // "A"
      {1, 0, 1, 0, {"key 1,0"}},   // "T"
      {2, 1, 2, 1, {"delete"}},
      {2, 0, 2, 0, {"ok"}},
      {0, 0, 2, 0, {"ok"}},        // the key under the lift counts
      {2, 2, 2, 3, {"key 2,3"}},   // "_"
  };
  for (const Case& c : cases) {
    KeyLog log;
    Screen host;
    KeyPad* pad = host.addButton(new KeyPad(appContext(), log, 0, 1), true);
    pad->start();
    for (int i = 0; i < 5 && pad->state() != Element::Shown; ++i) pad->update();
    ASSERT_EQ(pad->x(), toFixed(106)) << "at rest";
    const auto at = [](int column, int row) {
      return std::make_pair(toFixed(KeyPad::keyCentreX(column)), toFixed(KeyPad::keyCentreY(row)));
    };
    const auto [downX, downY] = at(c.downColumn, c.downRow);
    const auto [upX, upY] = at(c.upColumn, c.upRow);
    host.onPenDown(downX, downY);
    EXPECT_TRUE(log.calls.empty()) << "a press alone tells nothing";
    host.onPenUp(upX, upY);
    EXPECT_EQ(log.calls, c.calls) << c.downColumn << "," << c.downRow << " to " << c.upColumn << "," << c.upRow;
  }
}

// The program's screens over a fresh program folder, with the name entry
// brought in and at rest.
class NameEntryTest : public ::testing::Test {
 protected:
  NameEntryTest() : archive_(pictures()) {}

  void SetUp() override {
    ASSERT_TRUE(archive_.ok());
    // The name offered on a first visit comes from the login name.
    if (const char* old = std::getenv("LOGNAME")) oldLogin_ = old;
    ::setenv("LOGNAME", "ann", 1);
    setUpMedia();
    gNextScreen = 0;
    gScreenChangePending = false;
    manager_ = std::make_unique<ScreenManager>();
    gScreenManager = manager_.get();
    manager_->createScreens();
    screen_ = static_cast<NameEntryScreen*>(manager_->screen(ScreenManager::kNameEntry));
    screen_->start();
    for (int i = 0; i < 200 && !(screen_->state() == Element::Shown && !screen_->isBusy()); ++i) screen_->update();
    ASSERT_EQ(screen_->state(), Element::Shown);
    gScreenChangePending = false;
  }
  void TearDown() override {
    gScreenManager = nullptr;
    manager_.reset();
    shutDownMedia();
    gScreenChangePending = false;
    if (oldLogin_) ::setenv("LOGNAME", oldLogin_->c_str(), 1);
    else ::unsetenv("LOGNAME");
  }

  ScoreTable& table() { return manager_->highScoreScreen()->table(); }

  void pen(int x, int y) {
    gPenX = toFixed(x);
    gPenY = toFixed(y);
  }
  // The middle of key (column, row).
  void penOnKey(int column, int row) { pen(116 + 22 * column + 11, 51 + 22 * row + 11); }
  void tapKey(int column, int row) {
    penOnKey(column, row);
    screen_->onPenDown(gPenX, gPenY);
    screen_->onPenUp(gPenX, gPenY);
  }
  // Types a text: letters, "_", "." and "<" for delete.
  void type(const std::string& keys) {
    for (char k : keys) {
      if (k == '<') tapKey(2, 1);
      else if (k == '_') tapKey(2, 3);
      else if (k == '.') tapKey(2, 2);
      else tapKey((k - 'A') / 10, 9 - (k - 'A') % 10);
    }
  }
  std::string typed() {
    std::string s;
    const NameDisplay& d = *screen_->nameDisplay();
    for (int i = 0; i < d.keyCount(); ++i) s += static_cast<char>(NameDisplay::keyCharacter(d.keyColumn(i), d.keyRow(i)));
    return s;
  }
  int buttonSounds() {
    int n = 0;
    for (const auto& e : home_.platform().effects) n += e == "btnup.wav";
    return n;
  }
  std::u16string nameAt(int k) {
    std::u16string s;
    for (int i = 0; i < 9 && table().entry(k).name[i] != 0; ++i) s += table().entry(k).name[i];
    return s;
  }

  // One frame of the name entry as the screen manager runs it: a pending
  // change of screen asks the screen to leave (a refusal drops the request),
  // then the screen's update.
  void frame() {
    if (gScreenChangePending) {
      screen_->leave();
      gScreenChangePending = false;
    }
    screen_->update();
  }
  int entriesOf(const std::u16string& name, uint32_t score) {
    int n = 0;
    for (int k = 0; k < 100; ++k) n += nameAt(k) == name && table().entry(k).score == score;
    return n;
  }

  std::optional<std::string> oldLogin_;
  ProgramFolder home_;
  uitest::ArchiveFixture archive_;
  std::unique_ptr<ScreenManager> manager_;
  NameEntryScreen* screen_ = nullptr;
};

TEST_F(NameEntryTest, ChildrenInTheirOrder) {
  const auto& main = screen_->mainChildren();
  ASSERT_EQ(main.size(), 5u);
  EXPECT_EQ(static_cast<SlideImage*>(main[0].get())->restX(), toFixed(0));
  EXPECT_EQ(static_cast<SlideImage*>(main[1].get())->restX(), toFixed(214));
  EXPECT_EQ(main[3].get(), screen_->nameDisplay());
  EXPECT_EQ(main[4].get(), screen_->keyPad());
  ASSERT_EQ(screen_->buttons().size(), 2u);
  EXPECT_EQ(screen_->buttons()[0], main[2].get());
  EXPECT_EQ(screen_->buttons()[1], screen_->keyPad());
  EXPECT_EQ(screen_->nameDisplay()->restX(), toFixed(44));
  EXPECT_EQ(screen_->keyPad()->restX(), toFixed(106));
  // The first visit offers the login name, in the letters a name can hold.
  EXPECT_EQ(typed(), "ANN");
}

TEST_F(NameEntryTest, KeysBuildTheName) {
  struct Case { const char* keys; const char* name; };
  const Case cases[] = {
      {"AZ_.", "AZ_."},
      {"JKTU", "JKTU"},              // the ends of each column
      {"ABCDEFGHI", "ABCDEFGH"},     // a ninth key is ignored
      {"<", ""},                     // nothing to delete
      {"AB<C", "AC"},
      {"ABCDEFGHI<X", "ABCDEFGX"},
      {"A<<<B", "B"},
  };
  for (const Case& c : cases) {
    while (screen_->nameDisplay()->keyCount() > 0) screen_->deleteLastKey();
    type(c.keys);
    EXPECT_EQ(typed(), c.name) << c.keys;
  }
}

TEST_F(NameEntryTest, EveryKeyClickSounds) {
  type("AB<");
  EXPECT_EQ(buttonSounds(), 3);
  EXPECT_EQ(screen_->keyPad()->highlightColumn(), -1);
  EXPECT_EQ(screen_->keyPad()->highlightRow(), -1);
}

// The key that counts is the one under the pen when it is lifted; the lit
// key is the one first touched.
TEST_F(NameEntryTest, ReleaseOnAnotherKeyTypesThatKey) {
  penOnKey(0, 9);  // A
  screen_->onPenDown(gPenX, gPenY);
  EXPECT_EQ(screen_->keyPad()->highlightColumn(), 0);
  EXPECT_EQ(screen_->keyPad()->highlightRow(), 9);
  penOnKey(1, 0);  // T
  screen_->onPenMove(gPenX, gPenY);
  EXPECT_EQ(screen_->keyPad()->highlightRow(), 9);  // the light does not follow
  screen_->onPenUp(gPenX, gPenY);
  EXPECT_EQ(typed(), "T");
}

TEST_F(NameEntryTest, ReleaseOnThePadOutsideTheKeysDoesNothing) {
  penOnKey(0, 9);
  screen_->onPenDown(gPenX, gPenY);
  pen(108, 40);  // on the pad, off the key field
  screen_->onPenUp(gPenX, gPenY);
  EXPECT_EQ(typed(), "ANN");  // the offered name, untouched
  EXPECT_EQ(buttonSounds(), 0);
  EXPECT_FALSE(screen_->keyPad()->pressed());
}

// Lifted off the pad: no click, so the light stays set and shows again on
// the next press that lands on the pad outside the keys.
TEST_F(NameEntryTest, LightOfAnAbandonedPressComesBack) {
  penOnKey(1, 4);  // P
  screen_->onPenDown(gPenX, gPenY);
  pen(20, 20);
  screen_->onPenUp(gPenX, gPenY);
  EXPECT_EQ(typed(), "ANN");
  EXPECT_EQ(screen_->keyPad()->highlightColumn(), 1);
  EXPECT_EQ(screen_->keyPad()->highlightRow(), 4);

  pen(108, 40);
  screen_->onPenDown(gPenX, gPenY);
  ASSERT_TRUE(screen_->keyPad()->pressed());
  auto canvas = uitest::plainCanvas(0);
  screen_->draw(*canvas);
  // The lit key at its fixed place, copied without a key colour; the rest of
  // the pad shows its normal face.
  EXPECT_EQ(canvas->at(116 + 22 + 3, 51 + 88 + 3), litColour(1, 4));
  EXPECT_EQ(canvas->at(116 + 3, 51 + 3), kPad);
  screen_->onPenUp(gPenX, gPenY);
}

TEST_F(NameEntryTest, TypedLettersAreDrawnUpwardOnTheDisplay) {
  type("AZ.");
  auto canvas = uitest::plainCanvas(0);
  screen_->draw(*canvas);
  // The display rests at x 44: letters at x 55, from y 221 upward.
  EXPECT_EQ(canvas->at(55, 221), letterColour(0, 9));
  EXPECT_EQ(canvas->at(74, 240), letterColour(0, 9));
  EXPECT_EQ(canvas->at(55, 201), letterColour(2, 4));
  EXPECT_EQ(canvas->at(55, 181), letterColour(2, 2));
  EXPECT_EQ(canvas->at(55, 161), kDisplay);
  EXPECT_EQ(canvas->at(54, 221), kDisplay);
}

TEST_F(NameEntryTest, OkStoresTheNameWithTheRoundsScore) {
  gScore->setValue(5050);
  type("ZED");
  tapKey(2, 0);  // OK
  EXPECT_EQ(gNextScreen, ScreenManager::kHighScores);
  EXPECT_TRUE(gScreenChangePending);
  EXPECT_EQ(nameAt(50), u"ZED");
  EXPECT_EQ(table().entry(50).score, 5050u);
  EXPECT_EQ(table().entry(50).unsent, 1);
  EXPECT_EQ(typed(), "ZED");  // the name stays for the next visit
  EXPECT_EQ(buttonSounds(), 4);
}

// One qualifying round gives at most one entry, however often and whenever
// the player taps OK during its visit: twice in a row, again while the
// screen leaves, or once while it still enters (when the change of screen
// is refused) and again once it stands. The next round's visit stores its
// own score.
TEST_F(NameEntryTest, OkStoresOneEntryPerRoundWhateverThePlayerTaps) {
  struct Case {
    const char* what;
    bool firstWhileEntering;  // the first OK lands while the screen enters
    int framesBetween;        // frames between the two OKs
  };
  const Case cases[] = {
      {"twice at once", false, 0},
      {"again while leaving", false, 16},
      {"while entering, then at rest", true, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder home;  // a fresh table for each case
    manager_.reset();
    manager_ = std::make_unique<ScreenManager>();
    gScreenManager = manager_.get();
    manager_->createScreens();
    screen_ = static_cast<NameEntryScreen*>(manager_->screen(ScreenManager::kNameEntry));
    gScreenChangePending = false;

    gScore->setValue(5050);
    screen_->start();
    if (!c.firstWhileEntering) {
      for (int i = 0; i < 200 && !(screen_->state() == Element::Shown && !screen_->isBusy()); ++i) frame();
    } else {
      // The keypad has all but arrived; the screen still enters.
      for (int i = 0; i < 200 && screen_->keyPad()->x() > toFixed(108); ++i) frame();
      ASSERT_EQ(screen_->state(), Element::Entering);
    }
    type("ZED");
    tapKey(2, 0);
    for (int i = 0; i < c.framesBetween; ++i) frame();
    tapKey(2, 0);
    for (int i = 0; i < 200 && screen_->state() != Element::Hidden; ++i) frame();
    EXPECT_EQ(screen_->state(), Element::Hidden) << "the screen went on to the high scores";
    EXPECT_EQ(entriesOf(u"ZED", 5050), 1);
    EXPECT_EQ(table().entry(99).score, 200u) << "only the old last entry dropped out";

    // The next round's visit: its score goes in as well, once.
    gScore->setValue(6060);
    screen_->start();
    for (int i = 0; i < 200 && !(screen_->state() == Element::Shown && !screen_->isBusy()); ++i) frame();
    tapKey(2, 0);
    tapKey(2, 0);
    EXPECT_EQ(entriesOf(u"ZED", 6060), 1);
    EXPECT_EQ(entriesOf(u"ZED", 5050), 1);
  }
}

TEST_F(NameEntryTest, OkWithoutKeysOrWithALowScoreStoresNothing) {
  gScore->setValue(5050);
  type("<<<");  // the offered name deleted
  tapKey(2, 0);
  EXPECT_EQ(gNextScreen, ScreenManager::kHighScores);
  gScore->setValue(100);  // equal to the last entry: not better
  type("LOW");
  tapKey(2, 0);
  for (int k = 0; k < 100; ++k) EXPECT_EQ(nameAt(k), u"VORNAX") << k;
}

TEST_F(NameEntryTest, CloseStoresNothing) {
  gScore->setValue(9999);
  type("ABC");
  pen(215, 30);  // close, at rest (208, 12)
  screen_->onPenDown(gPenX, gPenY);
  screen_->onPenUp(gPenX, gPenY);
  EXPECT_EQ(gNextScreen, ScreenManager::kHighScores);
  EXPECT_TRUE(gScreenChangePending);
  EXPECT_EQ(table().entry(1).score, 9900u);
  EXPECT_EQ(nameAt(1), u"VORNAX");
  EXPECT_EQ(buttonSounds(), 4);
}

}  // namespace
