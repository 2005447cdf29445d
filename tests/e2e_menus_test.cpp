// End to end through the menus: the whole program run headless on the
// built kelo.dat, driven by a script of taps the way a player moves
// between the screens, with a shot of every screen at rest. Each shot is
// compared pixel for pixel with the frame composed independently from the
// layout of that screen, and the screens the program showed frame by frame
// are checked against the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ScreenManager.h"
#include "media/Canvas.h"
#include "media/Image.h"
#include "media/VexomZip.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "scores/HighScoreScreen.h"
#include "scores/ScoreTable.h"
#include "ui/KeyFocus.h"
#include "ShellTestSupport.h"

namespace {

using shelltest::TempFolder;

// The headless platform, noting after every game frame which screen was
// current and the difficulty standing then.
class WatchingPlatform : public platform::HeadlessPlatform {
 public:
  using platform::HeadlessPlatform::HeadlessPlatform;
  struct Seen {
    int screen;
    int difficulty;
  };
  std::vector<Seen> seen;
  void gameFrameDone() override {
    platform::HeadlessPlatform::gameFrameDone();
    int index = -1;
    if (gScreenManager) {
      for (int i = 0; i < ScreenManager::kScreenCount; ++i) {
        if (gScreenManager->screen(i) && gScreenManager->screen(i) == gScreenManager->current()) index = i;
      }
    }
    seen.push_back({index, gDifficulty});
    if (index == ScreenManager::kHighScores) scoreRows.push_back(gScreenManager->highScoreScreen()->table().topRow());
  }
  // The high scores' first row shown, frame by frame, while they are up.
  std::vector<int> scoreRows;
  // The screens in the order they were shown, each once per visit.
  std::vector<int> visits() const {
    std::vector<int> out;
    for (const Seen& s : seen) {
      if (out.empty() || out.back() != s.screen) out.push_back(s.screen);
    }
    return out;
  }
};

// One picture drawn as the screens draw it at rest: masked, keyed, or
// faded in to full strength.
struct Draw {
  int picture;
  int mask;  // -1: keyed copy
  int x, y, w, h;
  bool faded = false;
};

// The frame of a screen at rest: the background, then its pictures in
// drawing order, and the key focus ring around `ring` when one is given.
std::vector<uint16_t> composeFrame(const VexomZip& data, const std::vector<Draw>& draws,
                                   const Draw* ring = nullptr) {
  Canvas canvas(toFixed(240), toFixed(320));
  const Image background(101, &data);
  canvas.blit(0, 0, 0, 0, &background, 0, 0, kNoKey);
  for (const Draw& d : draws) {
    const Image picture(static_cast<uint32_t>(d.picture), &data);
    if (d.faded) {
      canvas.blitAlpha(toFixed(d.x), toFixed(d.y), toFixed(d.w), toFixed(d.h), &picture, 0, 0, 32, kBlueKey);
    } else if (d.mask >= 0) {
      const Image mask(static_cast<uint32_t>(d.mask), &data);
      canvas.blitMasked(toFixed(d.x), toFixed(d.y), toFixed(d.w), toFixed(d.h), &picture, &mask, 0, 0);
    } else {
      canvas.blit(toFixed(d.x), toFixed(d.y), toFixed(d.w), toFixed(d.h), &picture, 0, 0, kBlueKey);
    }
  }
  if (ring) {
    // A masked button's ring leaves out the 9 px shadow band along its top
    // edge in the canvas (its right edge upright), which the pen cannot press.
    const int band = ring->mask >= 0 ? 9 : 0;
    FocusTarget target;
    target.x = ring->x;
    target.y = ring->y + band;
    target.width = ring->w - band;
    target.height = ring->h - band;
    KeyFocus::drawRing(canvas, target);
  }
  return std::vector<uint16_t>(canvas.pixels(), canvas.pixels() + 240 * 320);
}

std::vector<Draw> mainMenu(bool choiceOpen) {
  std::vector<Draw> d = {{501, 502, 60, 14, 30, 87},   {505, 506, 100, 14, 30, 99}, {507, 508, 140, 14, 30, 118},
                         {503, 504, 180, 14, 30, 141}, {509, 510, 208, 12, 29, 31}, {517, 518, 0, 151, 27, 170},
                         {519, 520, 214, 105, 26, 215}};
  if (choiceOpen) d.insert(d.end(), {{511, 502, 60, 120, 30, 87}, {513, 502, 92, 129, 30, 87}, {515, 502, 122, 145, 30, 87}});
  return d;
}

std::vector<Draw> tabs(int page) {
  const int pagePicture[3] = {210, 208, 209};
  return {{218, -1, 0, 1, 60, 320},       {207, -1, 160, 0, 80, 320},     {214, 215, 60, 0, 100, 55},
          {212, 213, 207, 13, 31, 31},    {201, 202, 175, 226, 30, 85},   {203, 204, 175, 121, 30, 104},
          {205, 206, 175, 27, 30, 93},    {216, 217, 0, 150, 27, 170},    {pagePicture[page], 211, 60, 22, 100, 299}};
}

std::vector<Draw> cover() {
  return {{416, -1, 0, 0, 240, 320, true}, {414, 415, 0, 151, 27, 170}, {402, 403, 214, 105, 26, 215},
          {417, -1, 55, 89, 13, 142},      {413, -1, 75, 196, 22, 22},  {409, -1, 75, 103, 22, 22},
          {411, -1, 104, 208, 22, 22},     {405, -1, 104, 91, 22, 22},  {401, -1, 134, 196, 22, 22},
          {406, -1, 135, 103, 22, 22},     {412, -1, 164, 172, 22, 22}, {410, -1, 164, 128, 22, 22},
          {407, 408, 208, 12, 31, 31}};
}

std::vector<Draw> pager(int page) {
  return {{706 + page, 709, 39, 3, 173, 139}, {701, -1, 0, 148, 210, 173, true}, {710, 702, 207, 9, 31, 31},
          {704, 705, 214, 105, 26, 215},      {712, 713, 0, 151, 27, 170},       {703, 702, 207, 103, 31, 31},
          {711, 702, 207, 53, 31, 31}};
}

// A canvas rectangle, in pixels.
struct Area {
  int x, y, w, h;
};
constexpr Area kWholeCanvas{0, 0, 240, 320};

// Pixels of a shot inside `area` (cut to the canvas) that differ from the
// expected frame (-1: no valid shot).
int pixelsOff(const std::filesystem::path& shot, const std::vector<uint16_t>& expected, Area area = kWholeCanvas) {
  shelltest::DecodedPng png = shelltest::decodePng(shelltest::readBytes(shot));
  if (!png.error.empty() || png.width != 240 || png.height != 320) return -1;
  int wrong = 0;
  for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, 320); ++y)
    for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, 240); ++x)
      wrong += shelltest::pngPixelTo565(png, x, y) != expected[y * 240 + x];
  return wrong;
}

class MenusEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path built = std::filesystem::path(KELO_BINARY_DIR) / "kelo.dat";
    ASSERT_TRUE(std::filesystem::exists(built)) << "the build paints kelo.dat before the tests";
    std::filesystem::copy_file(built, home_ / "kelo.dat");
    data_ = std::make_unique<VexomZip>(home_ / "kelo.dat");
    ASSERT_TRUE(data_->isOpen());
  }

  // Runs the program on `script` (shot names relative to the home folder);
  // the exit status.
  int run(const std::string& script) {
    std::string text;
    for (size_t at = 0; at < script.size();) {
      size_t end = script.find('\n', at);
      std::string line = script.substr(at, end - at);
      if (line.rfind("shot ", 0) == 0) line = "shot " + (home_ / line.substr(5)).string();
      text += line + "\n";
      at = end == std::string::npos ? script.size() : end + 1;
    }
    shelltest::writeText(home_ / "walk.txt", text);
    platform::HeadlessScript loaded;
    std::string error;
    EXPECT_TRUE(loaded.load(home_ / "walk.txt", error)) << error;
    platform::HeadlessConfig config;
    config.home = home_.path();
    config.script = loaded.commands();
    platform_ = std::make_unique<WatchingPlatform>(std::move(config));
    Options options;
    options.headless = true;
    return runProgram(*platform_, options);
  }

  int off(const std::string& shot, const std::vector<Draw>& draws, Area area = kWholeCanvas) {
    return pixelsOff(home_ / shot, composeFrame(*data_, draws), area);
  }
  // The same with the key focus ring around the picture `ring`.
  int offWithRing(const std::string& shot, const std::vector<Draw>& draws, const Draw& ring) {
    return pixelsOff(home_ / shot, composeFrame(*data_, draws, &ring));
  }

  TempFolder home_;
  std::unique_ptr<VexomZip> data_;
  std::unique_ptr<WatchingPlatform> platform_;
};

TEST_F(MenusEndToEnd, WalkThroughEveryMenuScreenToARound) {
  // Taps land on the live area of each button at rest.
  const int status = run(R"(# the main menu enters
wait 60
shot menu.png
# tabbed pages: all three tabs, then back
tap 150 70
wait 80
shot tabs-0.png
tap 185 170
wait 70
shot tabs-1.png
tap 185 70
wait 70
shot tabs-2.png
tap 185 270
wait 70
shot tabs-0-again.png
tap 215 30
wait 80
shot menu-again.png
# the cover page, on to the page browser: next three times, previous once
tap 110 60
wait 100
shot cover.png
tap 215 30
wait 100
shot pager-0.png
tap 215 70
wait 70
shot pager-1.png
tap 215 70
wait 70
shot pager-2.png
tap 215 70
wait 70
shot pager-0-again.png
tap 215 120
wait 70
shot pager-2-again.png
tap 215 25
wait 80
shot menu-third.png
# the difficulty choice, then "normal" starts a round
tap 70 50
wait 50
shot choice.png
tap 100 170
wait 150
shot game.png
# the in-game menu, its first choice back to the main menu, then quit
tap 216 20
wait 60
shot game-menu.png
tap 80 150
wait 100
shot menu-last.png
tap 215 30
wait 1000
)");
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(platform_->failed()) << "every shot was written";
  EXPECT_TRUE(platform_->messages().empty());

  EXPECT_EQ(off("menu.png", mainMenu(false)), 0);
  EXPECT_EQ(off("tabs-0.png", tabs(0)), 0);
  EXPECT_EQ(off("tabs-1.png", tabs(1)), 0);
  EXPECT_EQ(off("tabs-2.png", tabs(2)), 0);
  EXPECT_EQ(off("tabs-0-again.png", tabs(0)), 0);
  EXPECT_EQ(off("menu-again.png", mainMenu(false)), 0);
  EXPECT_EQ(off("cover.png", cover()), 0);
  EXPECT_EQ(off("pager-0.png", pager(0)), 0);
  EXPECT_EQ(off("pager-1.png", pager(1)), 0);
  EXPECT_EQ(off("pager-2.png", pager(2)), 0);
  EXPECT_EQ(off("pager-0-again.png", pager(0)), 0);
  EXPECT_EQ(off("pager-2-again.png", pager(2)), 0);
  EXPECT_EQ(off("menu-third.png", mainMenu(false)), 0);
  EXPECT_EQ(off("choice.png", mainMenu(true)), 0);
  // The round: its menu button at rest (its last three columns lie past
  // the canvas); then the in-game menu's panel over the hidden board.
  const Area menuButton{212, 5, 31, 31};
  EXPECT_EQ(off("game.png", {{318, 335, 212, 5, 31, 31}}, menuButton), 0);
  EXPECT_EQ(off("game-menu.png", {{328, 330, 61, 38, 105, 237}}, {61, 38, 105, 237}), 0);
  EXPECT_EQ(off("menu-last.png", mainMenu(false)), 0);

  // The screens shown, in order, and the round at the chosen difficulty.
  EXPECT_EQ(platform_->visits(), (std::vector<int>{ScreenManager::kMainMenu, ScreenManager::kTabs,
                                                   ScreenManager::kMainMenu, ScreenManager::kCover,
                                                   ScreenManager::kPager, ScreenManager::kMainMenu,
                                                   ScreenManager::kGame, ScreenManager::kMainMenu}));
  int roundDifficulty = -1;
  for (const WatchingPlatform::Seen& s : platform_->seen) {
    if (s.screen == ScreenManager::kGame) roundDifficulty = s.difficulty;
  }
  EXPECT_EQ(roundDifficulty, 1);
  // The quit at the end, not the script's end, stopped the program.
  EXPECT_LT(platform_->gameFrames(), 2000u);
  EXPECT_FALSE(std::filesystem::exists(home_ / "kelo.sav")) << "leaving by the menus saves no round";
}

TEST_F(MenusEndToEnd, HighScoresAndBackThenQuitEndsTheProgramOnceTheMenuHasLeft) {
  const int status = run(R"(wait 60
tap 190 80
wait 100
tap 212 30
wait 100
shot menu.png
tap 215 30
wait 1000
)");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(off("menu.png", mainMenu(false)), 0);
  EXPECT_EQ(platform_->visits(), (std::vector<int>{ScreenManager::kMainMenu, ScreenManager::kHighScores,
                                                   ScreenManager::kMainMenu}));
  // The menu's longest leave (window 30..70) takes 36 frames; the next
  // frame ends the loop, long before the script would have.
  EXPECT_GE(platform_->gameFrames(), 260u + 36u);
  EXPECT_LT(platform_->gameFrames(), 260u + 50u);
}

// The same screens with the keys alone: arrows move the ring between the
// buttons, Enter presses, Escape goes back, Ctrl+Q leaves. Each shot is
// the screen at rest with the ring around the focused button; once the pen
// is used the ring goes and the frame is exactly the pen player's again.
TEST_F(MenusEndToEnd, KeysAloneWalkTheMenusAndTheRingGoesWithThePen) {
  const int status = run(R"(wait 60
# the first key only shows where the focus stands: the choice button
key right
wait 2
shot menu-choice.png
key right
key right
wait 2
shot menu-tabs.png
key enter
wait 80
# the tabbed pages: the focus starts on the back button
shot tabs-0.png
key down
key enter
wait 70
shot tabs-2.png
key down
key enter
wait 70
shot tabs-1.png
key esc
wait 80
# back on the menu, the focus is where it was; one step left is the cover
key left
key enter
wait 100
shot cover.png
key enter
wait 100
key down
key enter
wait 70
shot pager-1.png
key esc
wait 80
# the difficulty choice opens, Escape closes it again
key left
key enter
wait 50
key down
wait 2
shot choice-easy.png
key esc
wait 50
shot choice-closed.png
# the pen: the ring goes
tap 5 5
wait 2
shot menu-pen.png
# keys again: the high scores and back, then quit
key right
key right
key right
key right
key enter
wait 100
# scroll down while Enter is held on the scroll-down button
key right
keydown enter
wait 40
keyup enter
wait 20
key esc
wait 80
key ctrl+q
wait 1000
)");
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(platform_->failed()) << "every shot was written";

  const std::vector<Draw> menu = mainMenu(false);
  const Draw choiceButton = menu[0], coverButton = menu[1], tabsButton = menu[2];
  EXPECT_EQ(offWithRing("menu-choice.png", menu, choiceButton), 0);
  EXPECT_EQ(offWithRing("menu-tabs.png", menu, tabsButton), 0);
  const Draw back{212, 213, 207, 13, 31, 31}, tab2{205, 206, 175, 27, 30, 93}, tab1{203, 204, 175, 121, 30, 104};
  EXPECT_EQ(offWithRing("tabs-0.png", tabs(0), back), 0);
  EXPECT_EQ(offWithRing("tabs-2.png", tabs(2), tab2), 0);
  EXPECT_EQ(offWithRing("tabs-1.png", tabs(1), tab1), 0);
  EXPECT_EQ(offWithRing("cover.png", cover(), cover().back()), 0);
  EXPECT_EQ(offWithRing("pager-1.png", pager(1), {711, 702, 207, 53, 31, 31}), 0);
  const std::vector<Draw> choice = mainMenu(true);
  EXPECT_EQ(offWithRing("choice-easy.png", choice, choice[7]), 0);
  EXPECT_EQ(offWithRing("choice-closed.png", menu, choiceButton), 0);
  EXPECT_EQ(off("menu-pen.png", menu), 0) << "after the pen the frame is the pen player's, pixel for pixel";
  (void)coverButton;

  EXPECT_EQ(platform_->visits(), (std::vector<int>{ScreenManager::kMainMenu, ScreenManager::kTabs,
                                                   ScreenManager::kMainMenu, ScreenManager::kCover,
                                                   ScreenManager::kPager, ScreenManager::kMainMenu,
                                                   ScreenManager::kHighScores, ScreenManager::kMainMenu}));
  // Held Enter on scroll-down scrolled the table (one row a frame); the
  // release stopped it.
  const std::vector<int>& rows = platform_->scoreRows;
  ASSERT_GT(rows.size(), 60u);
  const int scrolled = *std::max_element(rows.begin(), rows.end());
  EXPECT_GE(scrolled, 35);
  EXPECT_LE(scrolled, 45);
  EXPECT_EQ(rows[rows.size() - 20], scrolled) << "stopped once Enter came up";
  // Ctrl+Q, not the script's end, stopped the program.
  EXPECT_LT(platform_->gameFrames(), 1500u);
  EXPECT_FALSE(std::filesystem::exists(home_ / "kelo.sav"));
}

}  // namespace
