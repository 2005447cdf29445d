// Button: the hit test with and without mask, the two faces, and press,
// drag and click as the owning screen routes the pen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Globals.h"
#include "media/Canvas.h"
#include "tests/ui_fixtures.h"
#include "ui/Button.h"
#include "ui/Screen.h"

namespace {

using uitest::kGreen;
using uitest::kRed;
using uitest::kWhite;

// Counts its hooks; clicks through onClick unless given an action.
class CountingButton : public Button {
 public:
  // Passes the same point as all three positions of the entrance, so the button stands at (x, y)
  // from the start; with no action it clicks through onClick, and with no predicate every press is
  // allowed.
  CountingButton(Fixed x, Fixed y, Fixed w, Fixed h, int pictureId, int maskId, ClickAction action = nullptr,
                 PressPredicate allowed = nullptr)
      : Button(appMedia(), x, y, x, y, x, y, w, h, 0, 1, pictureId, maskId, action, allowed) {}
  int presses = 0;
  int drags = 0;
  int clicks = 0;
  // Not owned; left null, clicks are counted but not logged, and buttons that share one vector
  // record the order their clicks arrived in.
  std::vector<std::string>* order = nullptr;  // shared log of clicks
  std::string name;
  void onPress(Screen*, Fixed, Fixed) override { ++presses; }
  void onDrag(Screen*, Fixed, Fixed) override { ++drags; }
  void onClick(Screen*, Fixed, Fixed) override {
    ++clicks;
    if (order) order->push_back(name);
  }
};

// The pen position lives in globals, so each step sets gPenX and gPenY first and then hands those
// same values to containsPen or the screen; TearDown puts the pen back at (0, 0) so no test
// inherits another's pen.
void penAt(int x, int y) {
  gPenX = toFixed(x);
  gPenY = toFixed(y);
}

class ButtonTest : public ::testing::Test {
 protected:
  void TearDown() override { penAt(0, 0); }
};

TEST_F(ButtonTest, HitTestWithoutMaskCoversTheWholeRectangle) {
  CountingButton button(toFixed(100), toFixed(100), toFixed(40), toFixed(30), -1, -1);
  struct Case {
    int x, y;
    bool hit;
  };
  // The rectangle runs from 100 up to but not including 100 + 40 across and 100 + 30 down, so
  // (139, 129) is the last hit and (140, 110) and (120, 130) miss.
  const std::vector<Case> cases = {{100, 100, true},  {139, 129, true}, {120, 115, true}, {99, 110, false},
                                   {140, 110, false}, {120, 99, false}, {120, 130, false}};
  for (const Case& c : cases) {
    penAt(c.x, c.y);
    EXPECT_EQ(button.containsPen(gPenX, gPenY), c.hit) << c.x << "," << c.y;
  }
}

TEST_F(ButtonTest, HitTestWithMaskLeavesTheRightAndTopBandsDead) {
  // Faces 40 x 30 side by side in picture 50, the mask alike in 51.
  uitest::ArchiveFixture archive(
      {uitest::facesPicture(50, 40, 30, kRed, kGreen), uitest::facesPicture(51, 40, 30, 31, 31)});
  ASSERT_TRUE(archive.ok());
  CountingButton button(toFixed(100), toFixed(100), toFixed(40), toFixed(30), 50, 51);
  ASSERT_NE(button.mask(), nullptr);
  struct Case {
    int x, y;
    bool hit;
  };
  // Traced from the cases, the mask leaves hits only for x from 100 to 130 and y from 109 to 129:
  // (100, 108) misses in the top band, (131, 120) and (139, 129) miss in the right band, while
  // (130, 129) still hits.
  const std::vector<Case> cases = {{100, 109, true},  {100, 108, false}, {130, 120, true}, {131, 120, false},
                                   {139, 129, false}, {130, 129, true},  {99, 120, false}, {110, 130, false}};
  for (const Case& c : cases) {
    penAt(c.x, c.y);
    EXPECT_EQ(button.containsPen(gPenX, gPenY), c.hit) << c.x << "," << c.y;
  }
}

TEST_F(ButtonTest, MaskMissingFromTheFileWidensTheHitTest) {
  uitest::ArchiveFixture archive({uitest::facesPicture(50, 40, 30, kRed, kGreen)});
  ASSERT_TRUE(archive.ok());
  // Mask 77 is not in the archive, so the corner (139, 100), which a mask like picture 51 leaves
  // dead, still counts as a hit.
  CountingButton button(toFixed(100), toFixed(100), toFixed(40), toFixed(30), 50, 77);
  penAt(139, 100);
  EXPECT_TRUE(button.containsPen(gPenX, gPenY));
}

TEST_F(ButtonTest, HitTestFollowsTheMovingButton) {
  // Enters from x 240 to rest at 200 over 0..10; hit where it stands.
  Button button(appMedia(), toFixed(240), toFixed(10), toFixed(240), toFixed(10), toFixed(200), toFixed(10), toFixed(30),
                toFixed(20), 0, 10, -1, -1, nullptr, nullptr);
  // Before start the button sits at x 240, so x 205 lies outside 240 to 269.
  penAt(205, 15);
  EXPECT_FALSE(button.containsPen(gPenX, gPenY));
  button.start();
  // Twelve updates outlast the 0 to 10 span of the entrance, so the button rests at x 200,
  // covering 200 to 229, and 205 hits.
  for (int i = 0; i < 12; ++i) button.update();
  EXPECT_EQ(button.state(), Element::Shown);
  EXPECT_TRUE(button.containsPen(gPenX, gPenY));
}

TEST_F(ButtonTest, DrawsThePressedFaceWhilePressed) {
  // Faces 10 x 20: red normal, green pressed; the mask opaque on both.
  uitest::ArchiveFixture archive(
      {uitest::facesPicture(50, 10, 20, kRed, kGreen), uitest::facesPicture(51, 10, 20, 31, 31)});
  ASSERT_TRUE(archive.ok());
  // The same checks run without a mask (-1) and with the opaque mask 51, so both drawing paths
  // must pick the same face.
  for (int maskId : {-1, 51}) {
    Screen screen;
    auto* button = screen.addButton(
        new CountingButton(toFixed(60), toFixed(70), toFixed(10), toFixed(20), 50, maskId), true);
    auto canvas = uitest::plainCanvas(kWhite);
    button->draw(*canvas);
    EXPECT_EQ(canvas->at(60, 85), kRed) << maskId;
    EXPECT_EQ(canvas->at(69, 70), kRed) << maskId;
    // The picture holds both faces side by side, so white at x 70 shows that only the 10-pixel
    // face is drawn, not the whole picture.
    EXPECT_EQ(canvas->at(70, 75), kWhite) << maskId;  // only one face wide
    penAt(60, 85);
    screen.onPenDown(gPenX, gPenY);
    ASSERT_TRUE(button->pressed()) << maskId;
    button->draw(*canvas);
    EXPECT_EQ(canvas->at(60, 85), kGreen) << maskId;
    EXPECT_EQ(canvas->at(69, 70), kGreen) << maskId;
    EXPECT_EQ(canvas->at(70, 75), kWhite) << maskId;
    screen.onPenUp(gPenX, gPenY);
    button->draw(*canvas);
    EXPECT_EQ(canvas->at(60, 85), kRed) << maskId;
  }
}

// A pen script over one button at (100, 100), 40 x 30, no mask.
struct PenStep {
  char kind;  // 'd' down, 'm' move, 'u' up
  int x, y;
};

struct PenCase {
  const char* name;
  std::vector<PenStep> steps;
  // The expected counts of onPress, onDrag and onClick after the whole script.
  int presses, drags, clicks;
};

// From the cases: a move counts as a drag only while the pen is over the pressed button, lifting
// off it gives no click, coming back before lifting restores the click, a press that began
// elsewhere never clicks, and a second pen up adds nothing.
TEST_F(ButtonTest, PressDragAndClick) {
  const std::vector<PenCase> cases = {
      {"tap", {{'d', 110, 110}, {'u', 110, 110}}, 1, 0, 1},
      {"drag over it", {{'d', 110, 110}, {'m', 112, 112}, {'m', 114, 114}, {'u', 114, 114}}, 1, 2, 1},
      {"moved off, lifted off", {{'d', 110, 110}, {'m', 200, 110}, {'u', 200, 110}}, 1, 0, 0},
      {"moved off and back", {{'d', 110, 110}, {'m', 200, 110}, {'m', 120, 110}, {'u', 120, 110}}, 1, 1, 1},
      {"pressed elsewhere, lifted over it", {{'d', 10, 10}, {'m', 110, 110}, {'u', 110, 110}}, 0, 0, 0},
      {"lifted over it twice", {{'d', 110, 110}, {'u', 110, 110}, {'u', 110, 110}}, 1, 0, 1},
  };
  for (const PenCase& c : cases) {
    // A new screen and button for each case, so no press or count carries over.
    Screen screen;
    auto* button = screen.addButton(new CountingButton(toFixed(100), toFixed(100), toFixed(40), toFixed(30), -1, -1),
                                    true);
    for (const PenStep& step : c.steps) {
      penAt(step.x, step.y);
      if (step.kind == 'd') screen.onPenDown(gPenX, gPenY);
      if (step.kind == 'm') screen.onPenMove(gPenX, gPenY);
      if (step.kind == 'u') screen.onPenUp(gPenX, gPenY);
    }
    EXPECT_EQ(button->presses, c.presses) << c.name;
    EXPECT_EQ(button->drags, c.drags) << c.name;
    EXPECT_EQ(button->clicks, c.clicks) << c.name;
    EXPECT_FALSE(button->pressed()) << c.name;  // always let go after pen up
  }
}

// Moving off does not release the button; only pen up does, which is what lets the
// moved-off-and-back case still click.
TEST_F(ButtonTest, StaysPressedWhileThePenIsOffIt) {
  Screen screen;
  auto* button = screen.addButton(new CountingButton(toFixed(100), toFixed(100), toFixed(40), toFixed(30), -1, -1),
                                  true);
  penAt(110, 110);
  screen.onPenDown(gPenX, gPenY);
  penAt(5, 5);
  screen.onPenMove(gPenX, gPenY);
  EXPECT_TRUE(button->pressed());
}

// The predicate and action look at a screen of this type.
class GateScreen : public Screen {
 public:
  bool allow = false;
  int actions = 0;
  Screen* seen = nullptr;
};

// The cast holds only because these tests hand the predicate and action a GateScreen.
bool gateAllows(Screen* screen) { return static_cast<GateScreen*>(screen)->allow; }
void gateAction(Screen* screen) {
  auto* gate = static_cast<GateScreen*>(screen);
  ++gate->actions;
  gate->seen = screen;
}

TEST_F(ButtonTest, RefusedPressNeverClicks) {
  GateScreen screen;
  auto* button = screen.addButton(
      new CountingButton(toFixed(100), toFixed(100), toFixed(40), toFixed(30), -1, -1, nullptr, gateAllows), true);
  penAt(110, 110);
  screen.onPenDown(gPenX, gPenY);
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(button->presses, 0);
  // The predicate is asked at pen down; a refused press leaves nothing for pen up to turn into a
  // click.
  screen.allow = true;  // allowed by the time the pen is lifted: too late
  screen.onPenUp(gPenX, gPenY);
  EXPECT_EQ(button->clicks, 0);

  screen.onPenDown(gPenX, gPenY);
  EXPECT_TRUE(button->pressed());
  screen.onPenUp(gPenX, gPenY);
  EXPECT_EQ(button->clicks, 1);
}

// The action receives the screen that routed the pen; onPress still runs, only onClick is
// replaced.
TEST_F(ButtonTest, ClickActionRunsInsteadOfOnClick) {
  GateScreen screen;
  auto* withAction = screen.addButton(
      new CountingButton(toFixed(100), toFixed(100), toFixed(40), toFixed(30), -1, -1, gateAction, nullptr), true);
  penAt(110, 110);
  screen.onPenDown(gPenX, gPenY);
  screen.onPenUp(gPenX, gPenY);
  EXPECT_EQ(screen.actions, 1);
  EXPECT_EQ(screen.seen, &screen);
  EXPECT_EQ(withAction->clicks, 0);
  EXPECT_EQ(withAction->presses, 1);
}

TEST_F(ButtonTest, OverlappingButtonsAllPressAndClickInListOrder) {
  Screen screen;
  std::vector<std::string> order;
  auto* first = screen.addButton(new CountingButton(toFixed(100), toFixed(100), toFixed(40), toFixed(30), -1, -1),
                                 true);
  auto* second = screen.addButton(new CountingButton(toFixed(120), toFixed(110), toFixed(40), toFixed(30), -1, -1),
                                  false);
  auto* elsewhere = screen.addButton(new CountingButton(0, 0, toFixed(10), toFixed(10), -1, -1), true);
  first->name = "first";
  second->name = "second";
  elsewhere->name = "elsewhere";
  for (auto* b : {first, second, elsewhere}) b->order = &order;
  // (125, 115) lies inside the first button (100 to 139, 100 to 129) and the second (120 to 159,
  // 110 to 139) but not the third at the origin.
  penAt(125, 115);
  screen.onPenDown(gPenX, gPenY);
  EXPECT_TRUE(first->pressed());
  EXPECT_TRUE(second->pressed());
  EXPECT_FALSE(elsewhere->pressed());
  screen.onPenUp(gPenX, gPenY);
  // Clicks follow the order the buttons were added, whatever the second argument of addButton.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(first->pressed());
  EXPECT_FALSE(second->pressed());
}

TEST_F(ButtonTest, WithoutPictureStillAnswersThePen) {
  Screen screen;
  auto* button = screen.addButton(new CountingButton(toFixed(100), toFixed(100), toFixed(40), toFixed(30), -1, 51),
                                  true);
  // With no picture (-1) mask 51 is not loaded, so the whole rectangle answers the pen.
  EXPECT_FALSE(button->hasMask());
  penAt(139, 100);  // inside the dead band a mask would leave
  screen.onPenDown(gPenX, gPenY);
  screen.onPenUp(gPenX, gPenY);
  EXPECT_EQ(button->clicks, 1);
}

}  // namespace
