// The game screen's fixed displays: the side bar with the round's score and
// level, the time bar's colours, height and flash, the hint and shuffle
// buttons with the round's counts, and the two plain panels (pause cover,
// game-over banner).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Globals.h"
#include "game/AidButton.h"
#include "game/GameOverBanner.h"
#include "game/PauseCover.h"
#include "game/SideBar.h"
#include "game/TimeBar.h"
#include "media/NumberImage.h"
#include "rules/Round.h"
#include "tests/game_displays_fixture.h"

namespace {

using namespace displaytest;

class BarsTest : public DisplayTest {};

// The digit whose colour a canvas pixel has, -1 for anything else.
int digitAt(const Canvas& canvas, int x, int y) {
  for (int d = 0; d < 10; ++d) {
    if (canvas.at(x, y) == digitColour(d)) return d;
  }
  return -1;
}

// Reads a vertical number drawn with its cells' left edge at x: the digits
// stack upward from the bottom, most significant first.
std::string numberAt(const Canvas& canvas, int x, int yFrom, int yTo) {
  std::string digits;
  int lastRow = -1;
  for (int y = yTo; y >= yFrom; --y) {
    const int d = digitAt(canvas, x + kDigitWidth / 2, y);
    if (d < 0) continue;
    // One digit per cell: take each cell at its bottom row.
    if (lastRow < 0 || lastRow - y >= kDigitHeight) {
      digits += static_cast<char>('0' + d);
      lastRow = y;
    }
  }
  return digits;
}

TEST_F(BarsTest, SideBarRestsAtTheLeftEdgeWithScoreAndLevelCentredOnTheirPlaces) {
  Round round;
  SideBar bar(appMedia(), 0, 20, round);
  EXPECT_EQ(bar.x(), toFixed(-37));
  settle(bar);
  EXPECT_EQ(bar.x(), 0);
  EXPECT_EQ(bar.y(), 0);

  // The round's score and its level index 10, shown as level 11.
  round.score = 42;
  round.level = 10;
  auto canvas = drawn(bar);
  EXPECT_EQ(bar.score().value(), 42);
  EXPECT_EQ(bar.levelNumber().value(), 11);
  EXPECT_EQ(canvas->at(0, 0), kSideBar);
  EXPECT_EQ(canvas->at(36, 319), kSideBar);
  EXPECT_EQ(canvas->at(37, 100), kBackground);
  // Two digits centred on y 31: "4" over 31..38, "2" over 23..30, from x 4.
  EXPECT_EQ(numberAt(*canvas, 4, 0, 60), "42");
  EXPECT_EQ(digitAt(*canvas, 4, 31), 4);
  EXPECT_EQ(digitAt(*canvas, 4, 38), 4);
  EXPECT_EQ(digitAt(*canvas, 4, 23), 2);
  EXPECT_EQ(digitAt(*canvas, 4, 22), -1);
  EXPECT_EQ(digitAt(*canvas, 3, 31), -1);
  // The level, "11", centred on y 268.
  EXPECT_EQ(numberAt(*canvas, 4, 240, 300), "11");
  EXPECT_EQ(digitAt(*canvas, 4, 275), 1);
  EXPECT_EQ(digitAt(*canvas, 4, 260), 1);
  EXPECT_EQ(digitAt(*canvas, 4, 276), -1);
  EXPECT_EQ(digitAt(*canvas, 4, 259), -1);
}

TEST_F(BarsTest, SideBarNumbersTravelWithTheBar) {
  Round round;
  SideBar bar(appMedia(), 0, 20, round);
  round.score = 5;
  bar.start();
  // Stop while the bar is still coming in, a few pixels short of its rest.
  for (int i = 0; i < 40 && bar.x() < toFixed(-3); ++i) bar.update();
  ASSERT_EQ(bar.state(), Element::Entering);
  ASSERT_LT(bar.x(), 0);
  const int column = fixedToInt(bar.x() + toFixed(4));
  ASSERT_GE(column, 0);
  auto canvas = drawn(bar);
  // One digit centred on y 31: rows 27..34, its cell 4 px right of the edge.
  EXPECT_EQ(digitAt(*canvas, column, 27), 5);
  EXPECT_EQ(digitAt(*canvas, column + kDigitWidth - 1, 34), 5);
  EXPECT_EQ(digitAt(*canvas, column + kDigitWidth, 30), -1);
  if (column > 0) {
    EXPECT_EQ(digitAt(*canvas, column - 1, 30), -1);
  }
}

TEST_F(BarsTest, TimeBarColourHeightAndFlash) {
  struct Case {
    int remaining;
    bool flashOn;
    int column;  // -1: nothing drawn
  };
  const std::vector<Case> cases = {
      {142, false, 0}, {72, false, 0}, {71, false, 1}, {36, true, 1}, {36, false, 1}, {35, true, 2},
      {35, false, -1}, {1, true, 2},   {0, true, -1},  {-3, true, -1}, {143, false, -1},
  };
  Round round;
  TimeBar bar(appMedia(), 0, 20, round);
  settle(bar);
  ASSERT_EQ(bar.x(), toFixed(5));
  for (const Case& c : cases) {
    SCOPED_TRACE("remaining " + std::to_string(c.remaining) + (c.flashOn ? " flashing" : ""));
    round.remaining = c.remaining;
    round.flashOn = c.flashOn;
    auto canvas = drawn(bar);
    if (c.column < 0) {
      EXPECT_TRUE(uitest::canvasIsPlain(*canvas, kBackground));
      continue;
    }
    const int top = 248 - c.remaining;
    // The column's lowest rows, drawn from y 248 upward, 13 wide at x 5.
    EXPECT_EQ(canvas->at(5, top), barPixel(c.column, 142 - c.remaining));
    EXPECT_EQ(canvas->at(17, top), barPixel(c.column, 142 - c.remaining));
    EXPECT_EQ(canvas->at(5, 247), barPixel(c.column, 141));
    EXPECT_EQ(canvas->at(4, 200), kBackground);
    EXPECT_EQ(canvas->at(18, 200), kBackground);
    EXPECT_EQ(canvas->at(10, 248), kBackground);
    if (top > 0) {
      EXPECT_EQ(canvas->at(10, top - 1), kBackground);
    }
  }
}

TEST_F(BarsTest, FullTimeBarSpansY106To247) {
  Round round;
  ASSERT_EQ(round.remaining, 142);
  TimeBar bar(appMedia(), 0, 20, round);
  settle(bar);
  auto canvas = drawn(bar);
  EXPECT_EQ(canvas->at(5, 106), barPixel(0, 0));
  EXPECT_EQ(canvas->at(5, 105), kBackground);
  EXPECT_EQ(canvas->at(5, 247), barPixel(0, 141));
}

TEST_F(BarsTest, TimeBarSlidesInFromTheLeftAndOut) {
  Round round;
  TimeBar bar(appMedia(), 0, 20, round);
  EXPECT_EQ(bar.x(), toFixed(-32));
  EXPECT_EQ(bar.y(), toFixed(106));
  settle(bar);
  EXPECT_EQ(bar.x(), toFixed(5));
  bar.leave();
  for (int i = 0; i < 30 && bar.state() != Element::Hidden; ++i) bar.update();
  EXPECT_EQ(bar.state(), Element::Hidden);
  EXPECT_LE(bar.x(), toFixed(-31));
  auto canvas = drawn(bar);
  EXPECT_TRUE(uitest::canvasIsPlain(*canvas, kBackground));
}

// The hint and shuffle buttons differ only in picture, place and where
// their count goes.
struct AidCase {
  std::string name;
  AidButton::Aid aid;
  int restY;
  int countY;
  uint16_t face;
  uint16_t pressedFace;
};

const std::vector<AidCase> kAids = {
    {"hint", AidButton::Aid::Hint, 222, 216, kHintFace, kHintPressed},
    {"shuffle", AidButton::Aid::Shuffle, 279, 274, kShuffleFace, kShufflePressed},
};

int clicks = 0;
Screen* clickedWith = nullptr;
bool allowPress = true;
void countClick(Screen* screen) {
  ++clicks;
  clickedWith = screen;
}
bool pressAllowedNow(Screen*) { return allowPress; }

TEST_F(BarsTest, AidButtonsRestOnTheRightEdgeAndCarryTheirCountOverTheFace) {
  for (const AidCase& c : kAids) {
    SCOPED_TRACE(c.name);
    HostScreen host;
    int32_t count = 3;
    Button* button = host.addButton(new AidButton(appMedia(), c.aid, 0, 20, countClick, pressAllowedNow, count), true);
    EXPECT_EQ(button->x(), toFixed(240));
    settle(*button);
    EXPECT_EQ(button->x(), toFixed(212));
    EXPECT_EQ(button->y(), toFixed(c.restY));
    // The count is read when the button is drawn.
    count = 7;

    auto canvas = drawn(*button);
    EXPECT_EQ(canvas->at(220, c.restY + 20), c.face);
    // One digit centred on countY: rows countY - 4 .. countY + 3, from x 212.
    EXPECT_EQ(canvas->at(212, c.countY - 4), digitColour(7));
    EXPECT_EQ(canvas->at(212 + kDigitWidth - 1, c.countY + 3), digitColour(7));
    EXPECT_NE(canvas->at(212, c.countY - 5), digitColour(7));
    EXPECT_NE(canvas->at(212, c.countY + 4), digitColour(7));

    // Pressed: the pressed face, the count still over it.
    clicks = 0;
    allowPress = true;
    penAt(220, c.restY + 20);
    host.onPenDown(gPenX, gPenY);
    canvas = drawn(*button);
    EXPECT_EQ(canvas->at(225, c.restY + 25), c.pressedFace);
    EXPECT_EQ(canvas->at(212, c.countY), digitColour(7));
    host.onPenUp(gPenX, gPenY);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickedWith, &host);

    // The game screen's predicate decides whether it may be pressed.
    allowPress = false;
    host.onPenDown(gPenX, gPenY);
    host.onPenUp(gPenX, gPenY);
    EXPECT_EQ(clicks, 1);
    allowPress = true;
  }
}

TEST_F(BarsTest, PlainPanelsRestOverTheBoardAndLeaveToTheRight) {
  GameOverBanner banner(appMedia(), 0, 40);
  PauseCover cover(appMedia(), toFixed(-105), toFixed(38), toFixed(240), toFixed(38), toFixed(61), toFixed(38), toFixed(105),
                   toFixed(237), 0, 40, 323, 330);
  struct Case {
    SlideImage* panel;
    uint16_t colour;
  };
  for (const Case& c : {Case{&banner, kGameOver}, Case{&cover, kPauseCover}}) {
    EXPECT_EQ(c.panel->x(), toFixed(-105));
    settle(*c.panel);
    EXPECT_EQ(c.panel->x(), toFixed(61));
    EXPECT_EQ(c.panel->y(), toFixed(38));
    auto canvas = drawn(*c.panel);
    EXPECT_EQ(canvas->at(61, 38), c.colour);
    EXPECT_EQ(canvas->at(165, 274), c.colour);
    EXPECT_EQ(canvas->at(166, 100), kBackground);
    EXPECT_EQ(canvas->at(100, 275), kBackground);
    c.panel->leave();
    for (int i = 0; i < 50 && c.panel->state() != Element::Hidden; ++i) c.panel->update();
    EXPECT_EQ(c.panel->state(), Element::Hidden);
    EXPECT_GE(c.panel->x(), toFixed(239));
  }
}

}  // namespace
