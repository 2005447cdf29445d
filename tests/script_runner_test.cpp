// The script's rules as both front ends play them (ScriptRunner): `wait`
// against the game frames, `sleep` against the clock, the end of the script,
// events of the front end's own, and `shot` handed back with its command;
// and the headless driver's frames skipped at rest counting toward a `wait`.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessScript.h"
#include "platform/headless/ScriptRunner.h"

namespace {

using platform::Event;
using platform::EventKind;
using platform::Key;
using platform::letterKey;
using platform::ScriptCommand;
using platform::ScriptRunner;

std::vector<ScriptCommand> parsed(const std::string& text) {
  platform::HeadlessScript script;
  std::string error;
  EXPECT_TRUE(script.parse(text, error)) << error;
  return script.commands();
}

std::string describe(const Event& event) {
  return std::to_string(static_cast<int>(event.kind)) + "/" + std::to_string(event.value) + "@" +
         std::to_string(event.x) + "," + std::to_string(event.y);
}

Event pen(EventKind kind, int x, int y) { return Event{kind, 0, x, y}; }
Event key(EventKind kind, Key k) { return Event{kind, static_cast<int>(k), 0, 0}; }
const Event kClose{EventKind::Activate, 0, 0, 0};

// One question to the runner: the clock and the frame count as they stand,
// and the event it must give then (none: it holds, or it is over).
struct Step {
  uint32_t now;
  uint64_t frames;
  std::optional<Event> expected;
};

struct Case {
  const char* name;
  const char* script;
  bool closeAtEnd;
  std::vector<Step> steps;
};

const Case kCases[] = {
    {"wait counts game frames",
     "wait 3\ntap 10 20\n",
     true,
     {{0, 0, {}},
      {5000, 2, {}},  // the clock alone never ends a wait
      {5000, 3, pen(EventKind::PenDown, 10, 20)},
      {5000, 3, pen(EventKind::PenUp, 10, 20)},
      {5000, 3, kClose},
      {5000, 9, {}}}},
    {"frames skipped at rest count toward a wait",
     "wait 3\nkey esc\n",
     true,
     {{0, 0, {}}, {0, 7, key(EventKind::KeyDown, Key::Escape)}, {0, 7, key(EventKind::KeyUp, Key::Escape)}}},
    {"a wait counts from the frame the script reached it",
     "wait 2\nwait 2\nfocus out\n",
     true,
     {{0, 10, {}}, {0, 12, {}}, {0, 13, {}}, {0, 14, Event{EventKind::FocusLost, 0, 0, 0}}}},
    {"sleep holds until the clock has passed it",
     "sleep 100\nfocus in\n",
     true,
     {{1000, 0, {}},
      {1099, 50, {}},  // frames alone never end a sleep
      {1100, 50, Event{EventKind::FocusGained, 0, 0, 0}}}},
    {"a sleep ends right across the clock's wrap",
     "sleep 32\nmove 1 2\n",
     true,
     {{0xfffffff0u, 0, {}}, {0x0fu, 0, {}}, {0x10u, 0, pen(EventKind::PenMove, 1, 2)}}},
    {"the script's end closes the window once",
     "down 3 4\nup 5 6\n",
     true,
     {{0, 0, pen(EventKind::PenDown, 3, 4)}, {0, 0, pen(EventKind::PenUp, 5, 6)}, {0, 0, kClose}, {10, 10, {}}}},
    {"a script that does not close leaves the run going",
     "keydown left\nkeyup left\n",
     false,
     {{0, 0, key(EventKind::KeyDown, Key::Left)}, {0, 0, key(EventKind::KeyUp, Key::Left)}, {0, 0, {}}, {100000, 100000, {}}}},
    {"close closes even a script that does not close at its end; nothing runs after it",
     "close\ntap 1 1\n",
     false,
     {{0, 0, kClose}, {0, 0, {}}, {0, 1, {}}}},
    {"an empty script closes at once", "", true, {{7, 0, kClose}, {7, 0, {}}}},
};

// One case to its end; a failed step ends this case alone.
void play(const Case& c) {
  ScriptRunner runner(parsed(c.script), c.closeAtEnd);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    // An event due now: a front end about to wait must come back at once.
    if (step.expected) {
      EXPECT_TRUE(runner.ready(step.now, step.frames));
    }
    Event event;
    const bool got = runner.poll(event, step.now, step.frames);
    ASSERT_EQ(got, step.expected.has_value()) << (got ? describe(event) : "nothing");
    if (got) {
      EXPECT_EQ(describe(event), describe(*step.expected));
    } else {
      // Nothing now, so the front end may wait: it must not be told to
      // come back at once (it would spin), nor sleep past the hold's end.
      EXPECT_FALSE(runner.ready(step.now, step.frames));
    }
  }
}

TEST(ScriptRunner, PlaysEachScriptByItsRules) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    play(c);
  }
}

TEST(ScriptRunner, EventsOfTheFrontEndComeBeforeTheNextCommand) {
  ScriptRunner runner(parsed("tap 1 2\nwait 5\nkey enter\n"));
  const Event outside = key(EventKind::KeyDown, Key::Space);
  runner.queue(outside);
  Event event;
  ASSERT_TRUE(runner.poll(event, 0, 0));
  EXPECT_EQ(describe(event), describe(outside));
  ASSERT_TRUE(runner.poll(event, 0, 0));
  EXPECT_EQ(describe(event), describe(pen(EventKind::PenDown, 1, 2)));
  // Queued while the tap's release is still waiting: after it, before the wait.
  runner.queue(outside);
  ASSERT_TRUE(runner.poll(event, 0, 0));
  EXPECT_EQ(describe(event), describe(pen(EventKind::PenUp, 1, 2)));
  ASSERT_TRUE(runner.poll(event, 0, 0));
  EXPECT_EQ(describe(event), describe(outside));
  // The wait now holds the script, but not the front end's own events.
  EXPECT_FALSE(runner.poll(event, 0, 0));
  EXPECT_FALSE(runner.ready(0, 0));
  runner.queue(outside);
  EXPECT_TRUE(runner.ready(0, 1));
  ASSERT_TRUE(runner.poll(event, 0, 1));
  EXPECT_EQ(describe(event), describe(outside));
  ASSERT_TRUE(runner.poll(event, 0, 5));
  EXPECT_EQ(describe(event), describe(key(EventKind::KeyDown, Key::Enter)));
}

TEST(ScriptRunner, CloseNowGoesAheadOfEverythingQueuedAndComesOnce) {
  ScriptRunner runner(parsed("tap 1 2\nkey esc\n"));
  Event event;
  ASSERT_TRUE(runner.poll(event, 0, 0));  // the tap's press; its release waits
  runner.queue(key(EventKind::KeyDown, Key::Space));
  runner.closeNow();
  runner.closeNow();
  EXPECT_TRUE(runner.closed());
  ASSERT_TRUE(runner.poll(event, 0, 0));
  EXPECT_EQ(describe(event), describe(kClose));
  // What was queued before still comes; no more commands run, no second close.
  std::vector<std::string> rest;
  while (runner.poll(event, 0, 0)) rest.push_back(describe(event));
  EXPECT_EQ(rest, (std::vector<std::string>{describe(pen(EventKind::PenUp, 1, 2)),
                                           describe(key(EventKind::KeyDown, Key::Space))}));
}

TEST(ScriptRunner, CloseNowAfterTheScriptsCloseAddsNothing) {
  ScriptRunner runner(parsed("close\n"));
  Event event;
  ASSERT_TRUE(runner.poll(event, 0, 0));
  EXPECT_EQ(describe(event), describe(kClose));
  runner.closeNow();
  EXPECT_FALSE(runner.poll(event, 0, 0));
}

TEST(ScriptRunner, ShotReachesTheFrontEndWithItsFileAndLineWhenTheScriptGetsThere) {
  std::vector<std::pair<std::string, int>> shots;
  ScriptRunner runner(parsed("# the menu\n\nshot menu at rest.png\nwait 2\nshot later.png\ntap 4 4\n"), true,
                      [&](const ScriptCommand& command) { shots.emplace_back(command.file, command.line); });
  Event event;
  EXPECT_FALSE(runner.poll(event, 0, 0));
  EXPECT_EQ(shots, (std::vector<std::pair<std::string, int>>{{"menu at rest.png", 3}}));
  EXPECT_FALSE(runner.poll(event, 0, 1));
  EXPECT_EQ(shots.size(), 1u);
  ASSERT_TRUE(runner.poll(event, 0, 2));  // the second shot, then the tap
  EXPECT_EQ(describe(event), describe(pen(EventKind::PenDown, 4, 4)));
  EXPECT_EQ(shots, (std::vector<std::pair<std::string, int>>{{"menu at rest.png", 3}, {"later.png", 5}}));
}

TEST(ScriptRunner, AShotWithNobodyToTakeItIsPassedOver) {
  ScriptRunner runner(parsed("shot a.png\nkey x\n"));
  Event event;
  ASSERT_TRUE(runner.poll(event, 0, 0));
  EXPECT_EQ(describe(event), describe(key(EventKind::KeyDown, letterKey('x'))));
}

TEST(ScriptRunner, AWaitingFrontEndSleepsNoFurtherThanTheSleepsEnd) {
  struct SleepCase {
    uint32_t timeout;
    uint32_t now;
    uint32_t step;
  };
  ScriptRunner runner(parsed("sleep 100\nfocus in\n"));
  Event event;
  ASSERT_FALSE(runner.poll(event, 1000, 0));  // the sleep began at 1000
  for (const SleepCase& c : {SleepCase{1000, 1000, 100}, SleepCase{30, 1000, 30}, SleepCase{1000, 1060, 40},
                             SleepCase{0, 1060, 0}}) {
    EXPECT_EQ(runner.sleepStep(c.timeout, c.now), c.step) << c.timeout << " at " << c.now;
  }
  ASSERT_TRUE(runner.poll(event, 1100, 0));
  // No sleep pending: the whole time-out.
  EXPECT_EQ(runner.sleepStep(250, 1100), 250u);
}

// The headless driver hands the runner its frames, those skipped at rest
// included, and its clock: a `wait` ends on its very frame.
TEST(ScriptRunner, TheHeadlessDriversSkippedFramesEndAWait) {
  platform::HeadlessConfig config;
  config.script = parsed("wait 4\ntap 9 9\n");
  platform::HeadlessPlatform driver(std::move(config));
  Event event;
  EXPECT_FALSE(driver.pollEvent(event));
  driver.gameFrameDone();
  driver.gameFramesSkipped(2);
  EXPECT_FALSE(driver.pollEvent(event));
  driver.gameFramesSkipped(1);
  ASSERT_TRUE(driver.pollEvent(event));
  EXPECT_EQ(describe(event), describe(pen(EventKind::PenDown, 9, 9)));
}

}  // namespace
