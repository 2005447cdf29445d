// Screen: children run with the screen (updated twice per screen update),
// the refused leave, busy detection, drawing order and ownership.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Globals.h"
#include "media/Canvas.h"
#include "tests/ui_fixtures.h"
#include "ui/Button.h"
#include "ui/FadeImage.h"
#include "ui/Screen.h"
#include "ui/SlideImage.h"

namespace {

using uitest::kGreen;
using uitest::kRed;
using uitest::kWhite;

// A motionless SlideImage that is Shown after lastFrame + 2 updates.
SlideImage* still(int lastFrame) {
  return new SlideImage(appMedia(), 0, 0, 0, 0, 0, 0, toFixed(10), toFixed(10), 0, lastFrame, -1, -1);
}

// Updates the screen until it reaches `state`; the number of updates taken.
int updatesUntil(Screen& screen, int state, int limit = 500) {
  int n = 0;
  while (screen.state() != state && n < limit) {
    screen.update();
    ++n;
  }
  return n;
}

TEST(Screen, BecomesShownWhenTheSlowestChildIs) {
  Screen screen;
  auto* fast = screen.addChild(still(20), true);
  auto* slow = screen.addChild(still(30), true);
  screen.start();
  EXPECT_EQ(fast->state(), Element::Entering);
  for (int i = 0; i < 16; ++i) screen.update();
  // The slow child became Shown in its 32nd update, the second pass of the
  // 16th screen update, after that update's check.
  EXPECT_EQ(slow->state(), Element::Shown);
  EXPECT_EQ(screen.state(), Element::Entering);
  screen.update();
  EXPECT_EQ(screen.state(), Element::Shown);
}

TEST(Screen, EmptyScreenTakesOneUpdateEachWay) {
  Screen screen;
  screen.start();
  EXPECT_EQ(updatesUntil(screen, Element::Shown), 1);
  screen.leave();
  EXPECT_EQ(screen.state(), Element::Leaving);
  EXPECT_EQ(updatesUntil(screen, Element::Hidden), 1);
}

TEST(Screen, ChildrenAreUpdatedTwicePerScreenUpdate) {
  Screen screen;
  auto* main = screen.addChild(new Element, true);
  auto* later = screen.addChild(new Element, false);
  screen.start();
  screen.update();  // main child: Shown (1), then onShown (2); screen Shown
  EXPECT_EQ(screen.state(), Element::Shown);
  EXPECT_EQ(main->frame(), 2);
  EXPECT_EQ(later->frame(), 1);  // once while the screen enters
  EXPECT_EQ(later->state(), Element::Hidden);  // not started by the screen
  for (int i = 0; i < 3; ++i) screen.update();
  EXPECT_EQ(main->frame(), 8);
  EXPECT_EQ(later->frame(), 7);
}

TEST(Screen, LaterChildrenNeverStartedDoNotDelayLeaving) {
  Screen screen;
  auto* main = screen.addChild(still(4), true);
  auto* page = screen.addChild(still(4), false);
  screen.start();
  updatesUntil(screen, Element::Shown);
  screen.leave();
  EXPECT_EQ(main->state(), Element::Leaving);
  EXPECT_EQ(page->state(), Element::Hidden);
  // Leaving the window 0..4 takes 6 child updates; the screen sees it in
  // the check of its 4th update.
  EXPECT_EQ(updatesUntil(screen, Element::Hidden), 4);
}

TEST(Screen, LeaveIsRefusedWhileAChildEnters) {
  Screen screen;
  auto* main = screen.addChild(still(2), true);
  auto* page = screen.addChild(still(40), false);
  screen.start();
  updatesUntil(screen, Element::Shown);
  page->start();
  screen.update();
  ASSERT_EQ(page->state(), Element::Entering);
  screen.leave();  // lost: nothing at all happens
  EXPECT_EQ(screen.state(), Element::Shown);
  EXPECT_EQ(main->state(), Element::Shown);
  EXPECT_EQ(page->state(), Element::Entering);
  while (page->state() != Element::Shown) screen.update();
  screen.update();
  EXPECT_EQ(screen.state(), Element::Shown);  // the lost request is not repeated

  screen.leave();
  EXPECT_EQ(screen.state(), Element::Leaving);
  EXPECT_EQ(main->state(), Element::Leaving);
  EXPECT_EQ(page->state(), Element::Leaving);
  // Hidden once the slower (the page, window 0..40) is: 42 child updates,
  // seen in the check of the 22nd screen update.
  EXPECT_EQ(updatesUntil(screen, Element::Hidden), 22);
  EXPECT_EQ(page->state(), Element::Hidden);
}

TEST(Screen, LeaveWhileEnteringIsLostEvenForTheScreenItself) {
  Screen screen;
  screen.addChild(still(10), true);
  screen.start();
  screen.update();
  screen.leave();
  // The child's 12 entering updates end in the 6th pass: the 7th update's
  // check sees it.
  EXPECT_EQ(updatesUntil(screen, Element::Shown), 6);
  screen.update();
  EXPECT_EQ(screen.state(), Element::Shown);
}

// The update in which the last child arrives, after the screen's own check:
// every child is Shown, the screen still Entering. A leave then must be
// refused, or the children would go while the screen waits for them to be
// Shown, and it would be entering for ever.
TEST(Screen, LeaveIsRefusedWhileTheScreenItselfEntersWithEveryChildShown) {
  Screen screen;
  auto* fast = screen.addChild(still(20), true);
  auto* slow = screen.addChild(still(30), true);
  screen.start();
  for (int i = 0; i < 16; ++i) screen.update();
  ASSERT_EQ(fast->state(), Element::Shown);
  ASSERT_EQ(slow->state(), Element::Shown);
  ASSERT_EQ(screen.state(), Element::Entering);
  screen.leave();
  EXPECT_EQ(fast->state(), Element::Shown);
  EXPECT_EQ(slow->state(), Element::Shown);
  screen.update();
  EXPECT_EQ(screen.state(), Element::Shown);
  // The refused request is gone; a new one is taken.
  screen.leave();
  EXPECT_EQ(screen.state(), Element::Leaving);
  EXPECT_LT(updatesUntil(screen, Element::Hidden), 500);
  EXPECT_EQ(screen.state(), Element::Hidden);
}

TEST(Screen, IsBusyWhileAnyChildMoves) {
  Screen screen;
  auto* a = screen.addChild(new Element, true);
  auto* b = screen.addChild(new Element, false);
  EXPECT_FALSE(screen.isBusy());  // all Hidden
  struct Case {
    void (*force)(Element*);
    bool busy;
  };
  const std::vector<Case> cases = {{[](Element* e) { e->becomeShown(); }, false},
                                   {[](Element* e) { e->becomeHidden(); }, false},
                                   {[](Element* e) { e->becomeEntering(); }, true},
                                   {[](Element* e) { e->becomeLeaving(); }, true}};
  for (Element* moving : {a, b}) {
    for (const Case& c : cases) {
      a->becomeShown();
      b->becomeShown();
      c.force(moving);
      EXPECT_EQ(screen.isBusy(), c.busy) << (moving == a ? "main" : "later") << " in state " << moving->state();
    }
  }
}

TEST(Screen, StartStartsMainChildrenWhateverItsState) {
  Screen screen;
  auto* main = screen.addChild(still(2), true);
  screen.start();
  updatesUntil(screen, Element::Shown);
  main->becomeHidden();
  screen.start();  // the screen is Shown and stays so; its child starts again
  EXPECT_EQ(screen.state(), Element::Shown);
  EXPECT_EQ(main->state(), Element::Entering);
}

TEST(Screen, DrawsChildrenNotHiddenInListOrder) {
  uitest::ArchiveFixture archive(
      {uitest::solidPicture(60, 10, 10, kRed), uitest::solidPicture(61, 10, 10, kGreen)});
  ASSERT_TRUE(archive.ok());
  Screen screen;
  auto* under = screen.addChild(new SlideImage(appMedia(), 0, 0, 0, 0, 0, 0, toFixed(10), toFixed(10), 0, 1, 60, -1), true);
  auto* over = screen.addChild(new SlideImage(appMedia(), toFixed(5), 0, toFixed(5), 0, toFixed(5), 0, toFixed(10), toFixed(10),
                                              0, 1, 61, -1),
                               false);
  auto canvas = uitest::plainCanvas(kWhite);
  screen.draw(*canvas);
  EXPECT_EQ(canvas->at(0, 0), kWhite);  // all Hidden
  under->becomeShown();
  over->becomeLeaving();
  screen.draw(*canvas);
  EXPECT_EQ(canvas->at(4, 0), kRed);
  EXPECT_EQ(canvas->at(5, 0), kGreen);  // the later list covers the main one
  EXPECT_EQ(canvas->at(14, 0), kGreen);
}

// Appends its name to a shared log when destroyed.
class Tracked : public Element {
 public:
  Tracked(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  ~Tracked() override { log_.push_back(name_); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

TEST(Screen, DestroysMainThenLaterChildrenOnce) {
  std::vector<std::string> log;
  {
    Screen screen;
    screen.addChild(new Tracked(log, "later 1"), false);
    screen.addChild(new Tracked(log, "main 1"), true);
    screen.addButton(new Button(appMedia(), 0, 0, 0, 0, 0, 0, toFixed(5), toFixed(5), 0, 1, -1, -1, nullptr, nullptr), true);
    screen.addChild(new Tracked(log, "main 2"), true);
    screen.addChild(new Tracked(log, "later 2"), false);
    EXPECT_EQ(screen.buttons().size(), 1u);
    EXPECT_EQ(screen.mainChildren().size(), 3u);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"main 1", "main 2", "later 1", "later 2"}));
}

}  // namespace
