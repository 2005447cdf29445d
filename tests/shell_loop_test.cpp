// The shell's window-event handlers and frame loop, driven by the headless
// platform with a recorder standing in for the screen manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Program.h"
#include "app/ShellClient.h"
#include "media/Canvas.h"
#include "media/Display.h"
#include "media/FrameTimer.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

using platform::Event;
using platform::EventKind;

// Records every call with the globals as they stood at that moment.
class Recorder : public ShellClient {
 public:
  // One client call: its name, the pen coordinates, gActive and the clock at that moment, and for
  // ticks the elapsed time passed in.
  struct Call {
    std::string what;
    Fixed penX, penY;
    bool active;
    uint32_t tick;     // the clock at the call
    uint32_t elapsed;  // tick only
  };

  // The canvas is sized in fixed-point units, 240 by 320 pixels.
  Recorder() : canvas_(toFixed(240), toFixed(320)) {}
  void onPenDown(Fixed x, Fixed y) override { note("down", x, y); }
  void onPenUp(Fixed x, Fixed y) override { note("up", x, y); }
  void onPenMove(Fixed x, Fixed y) override { note("move", x, y); }
  void onKeyDown(platform::Key key) override { note("key down " + std::to_string(static_cast<int>(key))); }
  void onKeyUp(platform::Key key) override { note("key up " + std::to_string(static_cast<int>(key))); }
  // Ending the run here is what lets frameLoop return in these tests; stopOnDeactivate turns that
  // off.
  void onDeactivate() override {
    note("deactivate");
    if (stopOnDeactivate) gRunning = false;
  }
  void onFocusLost() override { note("focus lost"); }
  // note has just pushed this call, so back() is the tick's own record.
  void tick(uint32_t elapsed) override {
    note("tick");
    calls.back().elapsed = elapsed;
  }
  void draw() override {
    // Each frame leaves a canvas of its own, so its present can be found.
    ++drawn;
    // drawn changes each frame, so consecutive frames give different canvases.
    for (int i = 0; i < 240 * 320; ++i) canvas_.pixels()[i] = static_cast<uint16_t>(drawn * 7919 + i);
    // Kept so each frame's present can be found among the platform's frame hashes.
    drawnHashes.push_back(platform::HeadlessPlatform::hashFrame(canvas_.pixels()));
  }
  Canvas& canvas() override { return canvas_; }

  std::vector<Call> calls;
  std::vector<uint64_t> drawnHashes;
  int drawn = 0;
  // When true, onDeactivate clears gRunning.
  bool stopOnDeactivate = true;

 private:
  // Pen calls note the pen they were handed; the others the global pen.
  void note(const std::string& what) { note(what, gPenX, gPenY); }
  // The clock reads 0 when no platform is installed.
  void note(const std::string& what, Fixed x, Fixed y) {
    calls.push_back({what, x, y, gActive, gInstance ? gInstance->tick() : 0, 0});
  }
  Canvas canvas_;
};

// The globals a running program has, on a headless platform.
struct ShellTest : ::testing::Test {
  // Sets the globals up as a running program has them: platform installed, window active, run
  // going, last tick at the current clock, a Display and a 10 ms FrameTimer.
  void start(platform::HeadlessConfig config) {
    resetSharedState();
    headless = std::make_unique<platform::HeadlessPlatform>(std::move(config));
    gInstance = headless.get();
    gActive = true;
    gRunning = true;
    gLastTick = headless->tick();
    gDisplay = new Display(gInstance);
    gFrameTimer = new FrameTimer(*gInstance, 10);
  }
  // Deletes what start created and clears the globals so the next test starts from nothing.
  void TearDown() override {
    delete gDisplay;
    delete gFrameTimer;
    resetSharedState();
    gInstance = nullptr;
  }
  std::unique_ptr<platform::HeadlessPlatform> headless;
  Recorder client;
};

// Builds a script command without parsing; fields not given stay 0.
platform::ScriptCommand command(platform::ScriptCommand::Kind kind, uint32_t count = 0, int x = 0, int y = 0) {
  platform::ScriptCommand c;
  c.kind = kind;
  c.count = count;
  c.x = x;
  c.y = y;
  return c;
}

// Pen events write gPenX/gPenY before calling the client, which receives the same values. Pixels
// become fixed point by multiplying by 65536; values beyond signed 16 bits are clamped first, so
// -70000 becomes -32768, and -32768 * 65536 is 0x80000000 as a signed 32-bit value.
TEST_F(ShellTest, PenGlobalsAreWrittenBeforeTheManagerIsTold) {
  start({});
  struct Case {
    EventKind kind;
    int x, y;
    const char* call;
    Fixed penX, penY;
  } cases[] = {
      {EventKind::PenDown, 5, -7, "down", 5 * 65536, -7 * 65536},
      {EventKind::PenMove, 239, 319, "move", 239 * 65536, 319 * 65536},
      {EventKind::PenUp, 0, 0, "up", 0, 0},
      {EventKind::PenUp, -1, 320, "up", -65536, 320 * 65536},
      // Window coordinates are signed 16-bit: larger values are held at the limits.
      {EventKind::PenMove, 70000, -70000, "move", 32767 * 65536, static_cast<Fixed>(0x80000000u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // A sentinel value that no case expects, so a missed write shows up.
    gPenX = gPenY = 12345;
    client.calls.clear();
    handleEvent(Event{c.kind, 0, c.x, c.y}, client);
    ASSERT_EQ(client.calls.size(), 1u);
    EXPECT_EQ(client.calls[0].what, c.call);
    EXPECT_EQ(client.calls[0].penX, c.penX);
    EXPECT_EQ(client.calls[0].penY, c.penY);
    EXPECT_EQ(gPenX, c.penX);
    EXPECT_EQ(gPenY, c.penY);
  }
}

// Only the low 16 bits of an Activate value count (0x10001 acts as 1). 1 activates; 2 keeps the
// window as it was; 0 deactivates and tells the client. The quit key's down deactivates like 0 and
// is not passed on, and its up is dropped. FocusLost tells the client and suspends the platform;
// FocusGained resumes it without a client call.
TEST_F(ShellTest, ActivationKeysAndFocus) {
  start({});
  struct Case {
    Event event;
    bool activeBefore;
    bool activeAfter;
    std::vector<std::string> calls;
    int suspends, resumes;
  } cases[] = {
      {{EventKind::Activate, 1}, false, true, {}, 0, 0},
      {{EventKind::Activate, 0x10001}, false, true, {}, 0, 0},  // only the low 16 bits count
      {{EventKind::Activate, 2}, true, true, {}, 0, 0},         // activated by a click
      {{EventKind::Activate, 2}, false, false, {}, 0, 0},
      {{EventKind::Activate, 0}, true, false, {"deactivate"}, 0, 0},
      // Keys go to the client as they are; the quit key leaves as closing the window does.
      {{EventKind::KeyDown, 'A'}, true, true, {"key down 65"}, 0, 0},
      {{EventKind::KeyUp, 'A'}, true, true, {"key up 65"}, 0, 0},
      {{EventKind::KeyDown, static_cast<int>(platform::Key::Escape)}, true, true, {"key down " + std::to_string(static_cast<int>(platform::Key::Escape))}, 0, 0},
      {{EventKind::KeyDown, static_cast<int>(platform::Key::Quit)}, true, false, {"deactivate"}, 0, 0},
      {{EventKind::KeyUp, static_cast<int>(platform::Key::Quit)}, true, true, {}, 0, 0},
      {{EventKind::FocusLost}, true, true, {"focus lost"}, 1, 0},  // the round pauses
      {{EventKind::FocusGained}, true, true, {}, 0, 1},
  };
  int suspends = 0, resumes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.event.kind) * 1000 + c.event.value);
    // gRunning is reset each case because a deactivation clears it through the Recorder.
    gActive = c.activeBefore;
    gRunning = true;
    gPenX = gPenY = 77;
    client.calls.clear();
    handleEvent(c.event, client);
    EXPECT_EQ(gActive, c.activeAfter);
    std::vector<std::string> calls;
    for (const auto& call : client.calls) calls.push_back(call.what);
    EXPECT_EQ(calls, c.calls);
    // The deactivation is passed on with the window already inactive.
    if (!client.calls.empty() && client.calls[0].what == "deactivate") {
      EXPECT_FALSE(client.calls[0].active);
    }
    EXPECT_EQ(gPenX, 77) << "only pen events move the pen";
    suspends += c.suspends;
    resumes += c.resumes;
    // The platform's suspend and resume counters add up over all cases, so the expected counts are
    // running sums.
    EXPECT_EQ(headless->suspends(), suspends);
    EXPECT_EQ(headless->resumes(), resumes);
  }
}

// The clock starts at 5000 with gLastTick at 4200. The timer needs more than 10 ms, so the first
// frame runs at 5011 and its elapsed is 5011 - 4200 = 811; after that frames come every 11 ms.
TEST_F(ShellTest, FramesComeElevenMillisecondsApartAndAreShownAtOnce) {
  using Kind = platform::ScriptCommand::Kind;
  start({{}, 5000, {command(Kind::Wait, 40)}, false});
  gLastTick = 4200;  // the start-up took 800 ms
  frameLoop(client);

  std::vector<Recorder::Call> ticks;
  for (const auto& call : client.calls)
    if (call.what == "tick") ticks.push_back(call);
  // The script's 40-frame wait is its last command.
  ASSERT_EQ(ticks.size(), 40u) << "the script's end stops the run after exactly its frames";
  EXPECT_EQ(headless->gameFrames(), 40u);
  EXPECT_EQ(ticks[0].elapsed, 800u + 11u) << "the first frame covers the whole start-up";
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    EXPECT_EQ(ticks[i].tick - ticks[i - 1].tick, 11u) << i;
    EXPECT_EQ(ticks[i].elapsed, ticks[i].tick - ticks[i - 1].tick) << i;
  }

  // Every frame's canvas is presented at the clock reading of that frame
  // (all but the last: the script's end closed the window in its pass).
  const auto& hashes = headless->frameHashes();
  const auto& at = headless->presentTicks();
  // Stops one short, because the last frame is not presented.
  for (std::size_t i = 0; i + 1 < ticks.size(); ++i) {
    bool shown = false;
    for (std::size_t p = 0; p < hashes.size(); ++p)
      if (hashes[p] == client.drawnHashes[i] && at[p] == ticks[i].tick) shown = true;
    EXPECT_TRUE(shown) << "frame " << i << " was not shown at once";
  }
  // No spinning: a pass before and a pass after each frame, one wait per frame.
  EXPECT_LE(hashes.size(), 2 * ticks.size() + 2);
  EXPECT_LE(headless->waits(), ticks.size() + 2);
}

// Starting 256 ms before the wrap, 60 frames of 11 ms add 660 ms, so the clock ends at 404 (0x194)
// past the wrap; each elapsed must still be 11.
TEST_F(ShellTest, ElapsedTimeIsRightAcrossTheClockWrap) {
  using Kind = platform::ScriptCommand::Kind;
  start({{}, 0xffffff00u, {command(Kind::Wait, 60)}, false});
  frameLoop(client);
  int frames = 0;
  uint32_t total = 0;
  for (const auto& call : client.calls)
    if (call.what == "tick") {
      ++frames;
      EXPECT_EQ(call.elapsed, 11u);
      total += call.elapsed;
    }
  EXPECT_EQ(frames, 60);
  // Unsigned 32-bit addition wraps exactly as the clock does.
  EXPECT_EQ(headless->tick(), 0xffffff00u + total) << "the clock went through its wrap";
  EXPECT_LT(headless->tick(), 0x1000u);
}

// The sleep moves the clock from 1000 to 1100, where the tap is delivered as a down followed at
// once by an up; after the two-frame wait, down, move and up arrive back to back.
TEST_F(ShellTest, ScriptedPenEventsArriveBetweenFramesAtTheirTime) {
  using Kind = platform::ScriptCommand::Kind;
  start({{}, 1000, {command(Kind::Sleep, 100), command(Kind::Tap, 0, 30, 40), command(Kind::Wait, 2),
                    command(Kind::Down, 0, 1, 2), command(Kind::Move, 0, 3, 4), command(Kind::Up, 0, 5, 6)},
         false});
  frameLoop(client);
  std::vector<std::string> order;
  for (const auto& call : client.calls) order.push_back(call.what);
  // Finds the index of the nth call with this name (counting from 0), or -1; nth-- counts down the
  // matches.
  auto find = [&](const std::string& what, int nth) {
    for (std::size_t i = 0; i < client.calls.size(); ++i)
      if (client.calls[i].what == what && nth-- == 0) return static_cast<int>(i);
    return -1;
  };
  int tapDown = find("down", 0), tapUp = find("up", 0);
  ASSERT_GE(tapDown, 0);
  ASSERT_EQ(tapUp, tapDown + 1) << "a tap is a down and then an up";
  EXPECT_EQ(client.calls[tapDown].tick, 1100u) << "the sleep ends exactly on time";
  EXPECT_EQ(client.calls[tapUp].penX, 30 * 65536);
  EXPECT_EQ(client.calls[tapUp].penY, 40 * 65536);
  // Two frames between the tap and the next pen command.
  int down = find("down", 1);
  int framesBetween = 0;
  // Counts the ticks between the tap's up and the next down.
  for (int i = tapUp; i < down; ++i) framesBetween += client.calls[i].what == "tick";
  EXPECT_EQ(framesBetween, 2);
  EXPECT_EQ(client.calls[down + 1].what, "move");
  EXPECT_EQ(client.calls[down + 1].penX, 3 * 65536);
  EXPECT_EQ(client.calls[down + 2].what, "up");
  EXPECT_EQ(client.calls[down + 2].penY, 6 * 65536);
  // The script running out ends the run the same way closing the window does.
  EXPECT_EQ(order.back(), "deactivate") << "the end of the script closes the window";
}

// After three frames the close ends the run: the tap and the 50-frame wait after it are never run.
TEST_F(ShellTest, CloseEndsTheRunAndSkipsTheRestOfTheScript) {
  using Kind = platform::ScriptCommand::Kind;
  start({{}, 0, {command(Kind::Wait, 3), command(Kind::Close), command(Kind::Tap, 0, 1, 1), command(Kind::Wait, 50)},
         false});
  frameLoop(client);
  int deactivations = 0, taps = 0, frames = 0;
  for (const auto& call : client.calls) {
    deactivations += call.what == "deactivate";
    taps += call.what == "down";
    frames += call.what == "tick";
  }
  EXPECT_EQ(deactivations, 1);
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(frames, 3);
}

// An Activate 0 and a PenDown queued before the loop starts: the deactivation ends the run, yet
// the pen event already waiting is still passed to the client.
TEST_F(ShellTest, EventsAlreadyWaitingAreHandledAfterTheQuit) {
  start({});
  headless->queueEvent(Event{EventKind::Activate, 0});
  headless->queueEvent(Event{EventKind::PenDown, 0, 9, 9});
  frameLoop(client);
  ASSERT_GE(client.calls.size(), 2u);
  EXPECT_EQ(client.calls[0].what, "deactivate");
  EXPECT_EQ(client.calls[1].what, "down");
  EXPECT_FALSE(gRunning);
}

// While the window is inactive frameTick returns false, presents nothing and calls no client
// method, even with 250 ms passing; once active again one frameTick runs a frame and presents it.
TEST_F(ShellTest, InactiveWindowNeitherPresentsNorRunsFrames) {
  start({});
  gActive = false;
  for (int pass = 0; pass < 5; ++pass) {
    EXPECT_FALSE(frameTick(client));
    headless->sleepMs(50);
  }
  EXPECT_TRUE(headless->frameHashes().empty());
  EXPECT_TRUE(client.calls.empty());
  gActive = true;
  EXPECT_TRUE(frameTick(client));
  EXPECT_EQ(headless->frameHashes().size(), 1u);
}

}  // namespace
