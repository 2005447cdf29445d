// The frame timer against a fake millisecond clock (the headless platform's
// virtual clock), including the counter's wrap.
#include <gtest/gtest.h>

#include "app/Globals.h"
#include "media/FrameTimer.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

struct FrameTimerTest : ::testing::Test {
  void SetUp() override { gInstance = nullptr; }
  void TearDown() override { gInstance = nullptr; }
  // A clock reading `start`, made the game's platform.
  std::unique_ptr<platform::HeadlessPlatform> clockAt(uint32_t start) {
    auto clock = std::make_unique<platform::HeadlessPlatform>(platform::HeadlessConfig{{}, start, {}, false});
    gInstance = clock.get();
    return clock;
  }
};

TEST_F(FrameTimerTest, AnswersTrueOnlyAfterMoreThanTheInterval) {
  // Starts near the wrap, well away from it, and right across it.
  for (uint32_t start : {0u, 123456u, 0xfffffff0u, 0xfffffffbu, 0xffffffffu}) {
    SCOPED_TRACE(start);
    auto clock = clockAt(start);
    FrameTimer timer(*gInstance, 10);
    EXPECT_EQ(timer.lastTick(), start);
    clock->sleepMs(10);
    EXPECT_FALSE(timer.due()) << "exactly the interval is not enough";
    EXPECT_EQ(timer.lastTick(), start) << "a false answer changes nothing";
    clock->sleepMs(1);
    EXPECT_TRUE(timer.due());
    EXPECT_EQ(timer.lastTick(), start + 11);
    EXPECT_FALSE(timer.due()) << "the next period starts at the true answer";
  }
}

TEST_F(FrameTimerTest, StallGivesOneFrameAndTheNextNeedsAFullInterval) {
  auto clock = clockAt(0xfffffc00u);  // the stall crosses the wrap
  FrameTimer timer(*gInstance, 10);
  clock->sleepMs(1000);
  EXPECT_TRUE(timer.due());
  for (int ms = 0; ms < 10; ++ms) {
    clock->sleepMs(1);
    EXPECT_FALSE(timer.due()) << "late frames are not made up, " << ms + 1 << " ms after";
  }
  clock->sleepMs(1);
  EXPECT_TRUE(timer.due());
}

TEST_F(FrameTimerTest, WrapGivesTheSmallTrueDifference) {
  struct Case {
    uint32_t last, now;
    bool due;
  } cases[] = {
      {0xfffffff8u, 0x00000003u, true},   // 11 ms across the wrap
      {0xfffffff8u, 0x00000002u, false},  // exactly 10
      {0xffffffffu, 0x00000009u, false},  // 10 ms
      {0xffffffffu, 0x0000000au, true},   // 11 ms
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    auto clock = clockAt(c.last);
    FrameTimer timer(*gInstance, 10);
    clock->sleepMs(c.now - c.last);
    EXPECT_EQ(clock->tick(), c.now);
    EXPECT_EQ(timer.due(), c.due);
  }
}

TEST_F(FrameTimerTest, WaitTimeMatchesTheAnswer) {
  // The loop sleeps msUntilDue(); sleeping exactly that long must make the
  // frame due, and any shorter sleep must not.
  for (uint32_t start : {0u, 0xfffffff5u}) {
    auto clock = clockAt(start);
    FrameTimer timer(*gInstance, 10);
    for (uint32_t waited = 0; waited <= 30; ++waited) {
      uint32_t left = timer.msUntilDue();
      if (left == 0) {
        ASSERT_TRUE(timer.due()) << waited;
        ASSERT_EQ(timer.msUntilDue(), 11u);
      }
      clock->sleepMs(1);
    }
    uint32_t left = timer.msUntilDue();
    ASSERT_GT(left, 0u);
    clock->sleepMs(left - 1);
    EXPECT_FALSE(timer.due());
    clock->sleepMs(1);
    EXPECT_TRUE(timer.due());
  }
}

}  // namespace
