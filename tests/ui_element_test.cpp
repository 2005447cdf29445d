// The element life cycle: transitions, the order of the hooks within an
// update and the frame count each step sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Element.h"

namespace {

// Logs every step and notification with the frame it saw.
class RecordingElement : public Element {
 public:
  std::vector<std::string> log;
  bool leaveOnShown = false;  // onShown sends the element away at once

  void stepEntering() override {
    log.push_back("enter@" + std::to_string(frame_));
    Element::stepEntering();
  }
  void stepLeaving() override {
    log.push_back("leave@" + std::to_string(frame_));
    Element::stepLeaving();
  }
  void stepShown() override { log.push_back("shown@" + std::to_string(frame_)); }
  void stepHidden() override { log.push_back("hidden@" + std::to_string(frame_)); }
  void onShown() override {
    log.push_back("onShown");
    if (leaveOnShown) leave();
  }
  void onHidden() override { log.push_back("onHidden"); }
};

TEST(Element, NewElementIsHiddenAndIgnoresLeave) {
  Element element;
  EXPECT_EQ(element.state(), Element::Hidden);
  EXPECT_EQ(element.frame(), 0);
  EXPECT_FALSE(element.shownPending());
  EXPECT_FALSE(element.hiddenPending());
  element.leave();
  EXPECT_EQ(element.state(), Element::Hidden);
  element.start();
  EXPECT_EQ(element.state(), Element::Entering);
  EXPECT_EQ(element.frame(), 0);
}

TEST(Element, StateValuesAreFixed) {
  EXPECT_EQ(Element::Entering, 0);
  EXPECT_EQ(Element::Shown, 1);
  EXPECT_EQ(Element::Leaving, 2);
  EXPECT_EQ(Element::Hidden, 3);
}

TEST(Element, PlainElementTakesOneUpdatePerTransition) {
  RecordingElement element;
  element.update();  // a fresh element runs no onHidden
  EXPECT_EQ(element.log, (std::vector<std::string>{"hidden@0"}));
  element.log.clear();

  element.start();
  element.update();
  EXPECT_EQ(element.state(), Element::Shown);
  EXPECT_EQ(element.frame(), 1);
  element.update();
  element.update();
  EXPECT_EQ(element.frame(), 3);
  // onShown once, before that update's step; the first shown step sees 1.
  EXPECT_EQ(element.log, (std::vector<std::string>{"enter@0", "onShown", "shown@1", "shown@2"}));
  element.log.clear();

  element.leave();
  EXPECT_EQ(element.state(), Element::Leaving);
  EXPECT_EQ(element.frame(), 0);
  element.update();
  EXPECT_EQ(element.state(), Element::Hidden);
  EXPECT_EQ(element.frame(), 1);
  element.update();
  element.update();
  EXPECT_EQ(element.log, (std::vector<std::string>{"leave@0", "onHidden", "hidden@1", "hidden@2"}));
}

TEST(Element, IgnoredRequests) {
  Element element;
  element.start();
  element.leave();  // still entering: cannot be sent away
  EXPECT_EQ(element.state(), Element::Entering);
  element.update();
  EXPECT_EQ(element.state(), Element::Shown);
  element.update();
  element.start();  // only a Hidden element starts; frame is not reset
  EXPECT_EQ(element.state(), Element::Shown);
  EXPECT_EQ(element.frame(), 2);
  element.finishLeaving();
  element.finishEntering();
  EXPECT_EQ(element.state(), Element::Shown);
  EXPECT_EQ(element.frame(), 2);
  element.leave();
  element.start();  // cannot be restarted while leaving
  EXPECT_EQ(element.state(), Element::Leaving);
}

TEST(Element, BecomeOperationsForceTheState) {
  Element element;
  element.becomeShown();
  EXPECT_EQ(element.state(), Element::Shown);
  EXPECT_TRUE(element.shownPending());
  element.update();
  EXPECT_FALSE(element.shownPending());
  element.becomeHidden();  // straight from Shown, as the game does with its board
  EXPECT_EQ(element.state(), Element::Hidden);
  EXPECT_EQ(element.frame(), 0);
  EXPECT_TRUE(element.hiddenPending());
}

TEST(Element, PendingHookWaitsForItsStateAcrossARestart) {
  RecordingElement element;
  element.start();
  element.update();  // Shown
  element.update();  // onShown
  element.leave();
  element.update();  // Hidden, onHidden pending
  element.start();   // started again before a Hidden update
  EXPECT_TRUE(element.hiddenPending());
  element.update();  // Shown
  element.update();  // onShown of this visit
  element.leave();
  element.update();  // Hidden again
  element.log.clear();
  element.update();
  element.update();
  EXPECT_EQ(element.log, (std::vector<std::string>{"onHidden", "hidden@1", "hidden@2"}));
  EXPECT_FALSE(element.hiddenPending());
}

TEST(Element, StepFollowsTheStateAtTheStartOfTheUpdate) {
  RecordingElement element;
  element.leaveOnShown = true;
  element.start();
  element.update();
  // onShown leaves (frame back to 0), yet this update's step is still the
  // shown one, and the count goes on from the new state's 0.
  element.update();
  EXPECT_EQ(element.state(), Element::Leaving);
  EXPECT_EQ(element.frame(), 1);
  EXPECT_EQ(element.log, (std::vector<std::string>{"enter@0", "onShown", "shown@0"}));
  element.update();
  EXPECT_EQ(element.state(), Element::Hidden);
}

}  // namespace
