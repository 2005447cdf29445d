// The keys' focus ring on every screen: each place the keys can reach draws
// its ring around exactly what the pen would press there. The whole program
// runs in-process on the built kelo.dat, once along a scripted path through
// the menus, the pages and a round's panels, once playing itself through a
// round (level-done and finish panels, the name entry); at every frame each
// place whose element stands at rest is compared with the element's own
// pen area: a button's found by trying the pen on every pixel around it,
// the board's cells, the keypad's keys and the panels' hot areas as the
// pictures' manifest gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "game/Board.h"
#include "game/FinishPanel.h"
#include "game/GameMenuPanel.h"
#include "game/LevelDonePanel.h"
#include "game/SettingsPanel.h"
#include "game/TileSetPanel.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "rules/Round.h"
#include "screens/KeyPad.h"
#include "tests/ui_fixtures.h"
#include "ui/Button.h"
#include "ui/Screen.h"

namespace {

namespace fs = std::filesystem;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

std::string show(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) + " x " +
         std::to_string(r.height);
}

int currentScreenIndex() {
  if (!gScreenManager) return -1;
  for (int i = 0; i < ScreenManager::kScreenCount; ++i)
    if (gScreenManager->screen(i) && gScreenManager->screen(i) == gScreenManager->current()) return i;
  return -1;
}

// The pixels where a button takes the pen, found by trying them all around
// its ring.
Rect probedButton(const Button& button, const FocusTarget& ring) {
  int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
  for (int y = ring.y - 16; y < ring.y + ring.height + 16; ++y)
    for (int x = ring.x - 16; x < ring.x + ring.width + 16; ++x) {
      if (!button.containsPen(toFixed(x), toFixed(y))) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  if (right < left) return {};
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

// What the pen presses at a place, and what kind of place it is.
Rect pressable(const Element& owner, const FocusTarget& place, std::string& kind) {
  auto area = [](int left, int right, int top, int bottom) { return Rect{left, top, right - left + 1, bottom - top + 1}; };
  if (const auto* board = dynamic_cast<const Board*>(&owner)) {
    kind = "board cell";
    const BoardModel& grid = board->round().board;
    const int row = place.index / BoardModel::kGridColumns;
    const int column = place.index % BoardModel::kGridColumns;
    return Rect{fixedToInt(grid.originX) + Board::kCellPixels * column,
                fixedToInt(grid.originY) + Board::kCellPixels * row, Board::kCellPixels, Board::kCellPixels};
  }
  if (dynamic_cast<const KeyPad*>(&owner)) {
    // Key (c, r) is told as 10 c - r; it lies at (116 + 22 c, 51 + 22 r).
    kind = "keypad key";
    const int column = (place.index + 9) / 10;
    const int row = 10 * column - place.index;
    return Rect{116 + 22 * column, 51 + 22 * row, 22, 22};
  }
  if (dynamic_cast<const GameMenuPanel*>(&owner)) {
    kind = "in-game menu choice";
    return Rect{70 + 28 * place.index, 89, 28, 133};
  }
  if (dynamic_cast<const FinishPanel*>(&owner)) {
    kind = "finish panel";
    return area(128, 155, 117, 201);
  }
  if (dynamic_cast<const LevelDonePanel*>(&owner)) {
    kind = "level-done panel";
    return area(126, 153, 111, 208);
  }
  if (dynamic_cast<const TileSetPanel*>(&owner)) {
    kind = "tile-set cell";
    return Rect{128 + 32 * (place.index % 2), 99 + 29 * (place.index / 2), 32, 29};
  }
  if (dynamic_cast<const SettingsPanel*>(&owner)) {
    if (place.index == 0) {
      kind = "music switch";
      return area(177, 188, 78, 89);
    }
    if (place.index == 1) {
      kind = "sound switch";
      return area(177, 188, 161, 172);
    }
    // A point of the volume track: the track's width, about its point.
    kind = "volume point";
    return Rect{153, place.tapY - 7, 15, 15};
  }
  if (const auto* button = dynamic_cast<const Button*>(&owner)) {
    kind = "button";
    return probedButton(*button, place);
  }
  kind = "unknown";
  return {};
}

// Notes at every frame each place of the current screen whose element
// stands at rest: its ring and what the pen presses there. When told to,
// it closes the window once a round has ended and the main menu is back.
class RingWatch : public platform::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;

  struct Place {
    int screen;
    std::string kind;
    int index;
    Rect ring;
    Rect pressed;
  };
  std::map<std::string, Place> places;  // the first sight of each, by screen, kind, owner and index
  std::set<std::pair<int, std::string>> kinds;  // (screen, kind) seen
  bool closeAfterARound = false;
  uint64_t frameLimit = 0;

  void gameFrameDone() override {
    HeadlessPlatform::gameFrameDone();
    const int screen = currentScreenIndex();
    if (screen == ScreenManager::kGame) playedARound_ = true;
    if (!closing_ && ((closeAfterARound && playedARound_ && screen == ScreenManager::kMainMenu) ||
                      (frameLimit && gameFrames() >= frameLimit))) {
      closing_ = true;
      queueEvent(platform::Event{platform::EventKind::Activate, 0, 0, 0});
    }
    if (screen < 0 || gScreenManager->current()->state() != Element::Shown) return;
    std::vector<FocusTarget> targets;
    gScreenManager->current()->collectFocusTargets(targets);
    for (const FocusTarget& t : targets) {
      const Element& owner = *static_cast<const Element*>(t.owner);
      if (owner.state() != Element::Shown) continue;
      std::string kind;
      const Rect pressed = pressable(owner, t, kind);
      const std::string key = std::to_string(screen) + " " + kind + " " +
                              std::to_string(reinterpret_cast<std::uintptr_t>(t.owner)) + " " +
                              std::to_string(t.index);
      places.emplace(key, Place{screen, kind, t.index, Rect{t.x, t.y, t.width, t.height}, pressed});
      kinds.insert({screen, kind});
    }
  }

 private:
  bool playedARound_ = false;
  bool closing_ = false;
};

class FocusRings : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(fs::path(KELO_BINARY_DIR) / "kelo.dat", home_.path() / "kelo.dat");
  }

  void run(const std::string& script, bool autoplay) {
    platform::HeadlessScript loaded;
    std::string error;
    ASSERT_TRUE(loaded.parse(script, error)) << error;
    platform::HeadlessConfig config;
    config.home = home_.path();
    config.script = loaded.commands();
    RingWatch watch(std::move(config));
    watch.closeAfterARound = autoplay;
    watch.frameLimit = autoplay ? 60000 : 0;
    Options options;
    options.headless = true;
    options.autoplay = autoplay;
    ASSERT_EQ(runProgram(watch, options), 0);
    for (auto& [key, place] : watch.places) places_.emplace(key, place);
    kinds_.insert(watch.kinds.begin(), watch.kinds.end());
  }

  uitest::TempFolder home_;
  std::map<std::string, RingWatch::Place> places_;
  std::set<std::pair<int, std::string>> kinds_;
};

TEST_F(FocusRings, EveryPlaceRingsWhatThePenWouldPress) {
  // The menus and pages, then a round's buttons and panels.
  run("wait 150\n"
      "tap 70 60\nwait 100\ntap 70 60\nwait 100\n"      // the difficulties rise and go again
      "tap 150 70\nwait 150\ntap 215 30\nwait 150\n"    // the guide's tabbed pages, and back
      "tap 110 60\nwait 250\ntap 215 30\nwait 150\n"    // the cover page, on to the page browser
      "tap 215 20\nwait 150\n"                          // and back
      "tap 190 80\nwait 150\ntap 215 30\nwait 150\n"    // the high scores, and back
      "tap 70 60\nwait 100\ntap 70 170\nwait 250\n"     // an easy round
      "tap 220 25\nwait 100\ntap 130 150\nwait 100\n"   // the in-game menu, resumed
      "tap 220 105\nwait 100\ntap 140 110\nwait 100\n"  // the tile sets, one chosen
      "tap 220 150\nwait 100\n"                         // the settings
      "close\n",
      false);
  // A round played through: the level-done and finish panels, the name entry.
  run("wait 60000\nclose\n", true);

  using SM = ScreenManager;
  const std::set<std::pair<int, std::string>> wanted = {
      {SM::kMainMenu, "button"},          {SM::kTabs, "button"},           {SM::kCover, "button"},
      {SM::kPager, "button"},             {SM::kHighScores, "button"},     {SM::kNameEntry, "button"},
      {SM::kNameEntry, "keypad key"},     {SM::kGame, "button"},           {SM::kGame, "board cell"},
      {SM::kGame, "in-game menu choice"}, {SM::kGame, "tile-set cell"},    {SM::kGame, "music switch"},
      {SM::kGame, "sound switch"},        {SM::kGame, "volume point"},     {SM::kGame, "level-done panel"},
      {SM::kGame, "finish panel"},
  };
  for (const auto& kind : wanted)
    EXPECT_TRUE(kinds_.count(kind)) << "never saw a " << kind.second << " on screen " << kind.first;
  EXPECT_FALSE(kinds_.count({SM::kGame, "unknown"}));

  for (const auto& [key, place] : places_) {
    SCOPED_TRACE("screen " + std::to_string(place.screen) + ", " + place.kind + " " + std::to_string(place.index));
    EXPECT_NE(place.kind, "unknown");
    EXPECT_EQ(place.ring, place.pressed) << "ring " << show(place.ring) << ", pen area " << show(place.pressed);
    if (place.kind == "volume point") {
      EXPECT_GE(place.ring.y, 53);
      EXPECT_LE(place.ring.y + place.ring.height - 1, 181) << "within the volume track";
    }
  }
}

}  // namespace
