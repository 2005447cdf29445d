// Program: see Program.h. Start-up, initialisation, the frame loop and
// shutdown keep their documented order step by step.
#include "app/Program.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/DataCheck.h"
#include "app/Globals.h"
#include "app/LogoSequence.h"
#include "app/ReplayPlayback.h"
#include "app/ScreenManager.h"
#include "app/ShellClient.h"
#include "game/GameScreen.h"
#include "app/Sound.h"
#include "media/Canvas.h"
#include "media/Display.h"
#include "media/FrameTimer.h"
#include "media/VexomZip.h"
#include "platform/Platform.h"
#include "scores/ScoreTable.h"

namespace {

Options currentOptions;

// The program's own pen under --autoplay; null while a player plays.
Autoplay* autoplay = nullptr;

// The round shown again under --replay; null otherwise.
ReplayPlayback* playback = nullptr;

// The frame timer's period: game frames come more than 10 ms apart.
constexpr uint32_t kFrameInterval = 10;

// At rest the loop sleeps until an event, but looks again at least this
// often (a signal that did not wake the wait is seen within a second).
constexpr uint32_t kRestTimeout = 1000;

// Whether the loop may sleep through frames that would change nothing.
bool restingAllowed = true;

// Whether a game frame that asks for exactly what the one before drew is
// left out: not drawn and not shown again.
bool leavingOutUnchanged = true;

// A frame was drawn that the display has not been handed yet; a fresh
// canvas counts as drawn.
bool canvasPending = true;

// The shell drives the screen manager through this.
class ScreenManagerClient : public ShellClient {
 public:
  void onPenDown(Fixed x, Fixed y) override { gScreenManager->onPenDown(x, y); }
  void onPenUp(Fixed x, Fixed y) override { gScreenManager->onPenUp(x, y); }
  void onPenMove(Fixed x, Fixed y) override { gScreenManager->onPenMove(x, y); }
  void onDeactivate() override { gScreenManager->onDeactivate(); }
  void onKeyDown(platform::Key key) override { gScreenManager->onKeyDown(key); }
  void onKeyUp(platform::Key key) override { gScreenManager->onKeyUp(key); }
  void onFocusLost() override { gScreenManager->onFocusLost(); }
  void tick(uint32_t elapsed) override { gScreenManager->tick(elapsed); }
  void framesSkipped(uint32_t count) override { gScreenManager->framesSkipped(count); }
  void draw() override { gScreenManager->draw(); }
  Canvas& canvas() override { return gScreenManager->canvas(); }
  bool atRest() override { return gScreenManager->atRest(); }
};

// A game frame of a round shown again has run: the playback makes the
// player's actions now due. False once the showing is over (the loop ends).
bool playbackFrameDone() {
  if (GameScreen* game = gScreenManager ? gScreenManager->gameScreen() : nullptr) playback->frameDone(*game);
  if (playback->finished()) gRunning = false;
  return gRunning;
}

// Pen positions come as signed 16-bit window coordinates.
Fixed penCoordinate(int value) { return toFixed(std::clamp(value, -32768, 32767)); }

void shutDown() {
  shutDownMedia();
  gInstance->setVolume(0xffff);
  delete gFrameTimer;
  gFrameTimer = nullptr;
  delete gDisplay;
  gDisplay = nullptr;
  // The high-score screen writes ScoreList.sav as the manager goes.
  delete gScreenManager;
  gScreenManager = nullptr;
  delete gArchive;
  gArchive = nullptr;
}

}  // namespace

void resetSharedState() {
  gDisplay = nullptr;
  gFrameTimer = nullptr;
  gArchive = nullptr;
  gScreenManager = nullptr;
  gMusic = nullptr;
  gScore = nullptr;
  gActive = false;
  gRunning = false;
  gPenX = 0;
  gPenY = 0;
  gDifficulty = 0;
  gTileSet = 0;
  gSoundOn = false;
  gMusicOn = false;
  gVolume = 0;
  gNextScreen = 0;
  gScreenChangePending = false;
  gLastTick = 0;
  canvasPending = true;
}

void saveOnDisplayLoss() {
  // Before the screens exist nothing of the player's is held yet.
  if (!gScreenManager) return;
  // What closing the window saves: the round, when one is in progress,
  // then whatever of the scores and the settings is not on the disk yet.
  gScreenManager->onDeactivate();
}

void allowResting(bool allowed) { restingAllowed = allowed; }

void leaveOutUnchangedFrames(bool leaveOut) { leavingOutUnchanged = leaveOut; }

const Options& programOptions() { return currentOptions; }

void handleEvent(const platform::Event& event, ShellClient& client) {
  using platform::EventKind;
  // A round shown again: the pen and the keys are the viewer's.
  if (playback && playback->takeEvent(event)) return;
  switch (event.kind) {
    case EventKind::Activate:
      switch (event.value & 0xffff) {
        case 1:
          gActive = true;
          break;
        case 0:
          gActive = false;
          client.onDeactivate();
          break;
        default:  // activated by a click: nothing changes
          break;
      }
      break;
    case EventKind::KeyDown:
      // The quit key leaves the way closing the window does: a round in
      // play is saved.
      if (static_cast<platform::Key>(event.value) == platform::Key::Quit) {
        gActive = false;
        client.onDeactivate();
      } else {
        client.onKeyDown(static_cast<platform::Key>(event.value));
      }
      break;
    case EventKind::KeyUp:
      if (static_cast<platform::Key>(event.value) != platform::Key::Quit)
        client.onKeyUp(static_cast<platform::Key>(event.value));
      break;
    case EventKind::FocusGained:
      gDisplay->resume();
      break;
    case EventKind::FocusLost:
      gDisplay->suspend();
      // A player in another window is not playing: the round pauses.
      client.onFocusLost();
      break;
    case EventKind::PenDown:
      gPenX = penCoordinate(event.x);
      gPenY = penCoordinate(event.y);
      client.onPenDown(gPenX, gPenY);
      break;
    case EventKind::PenMove:
      gPenX = penCoordinate(event.x);
      gPenY = penCoordinate(event.y);
      client.onPenMove(gPenX, gPenY);
      break;
    case EventKind::PenUp:
      gPenX = penCoordinate(event.x);
      gPenY = penCoordinate(event.y);
      client.onPenUp(gPenX, gPenY);
      break;
  }
}

bool frameTick(ShellClient& client) {
  if (!gActive) return false;
  // Shown on the pass after it was drawn, so what the screen holds is the
  // canvas as the previous game frame left it. An unchanged canvas is not
  // handed over again.
  if (canvasPending) {
    gDisplay->present(client.canvas());
    canvasPending = false;
  }
  if (!gFrameTimer->due()) return false;
  uint32_t now = gInstance->tick();
  if (playback && playback->holding()) {
    // The viewer paused the showing: the frame's time goes by unused.
    gLastTick = now;
    return false;
  }
  // Measured from the previous game frame, not from the timer's record.
  client.tick(now - gLastTick);
  gLastTick = now;
  if (playback) {
    // Fast-forward runs several game frames for each frame drawn; the
    // player's actions due between them are made as they fall due (those
    // after the last, once the frame is drawn, as the pen's would be).
    for (int extra = playback->framesPerPass() - 1; extra > 0 && gRunning; --extra) {
      if (!playbackFrameDone()) break;
      client.tick(gFrameTimer->interval() + 1);
    }
  }
  if (leavingOutUnchanged) {
    Canvas& canvas = client.canvas();
    canvas.beginFrame();
    client.draw();
    if (canvas.endFrame()) canvasPending = true;
  } else {
    client.draw();
    canvasPending = true;
  }
  gInstance->gameFrameDone();
  return true;
}

namespace {

// The frame loop's state between its passes.
struct FrameLoopState {
  bool resting = false;     // the game rests until the next event
  bool restEnding = false;  // a rest was waited out: its frames count first
};

// After a rest: the frames whose time came meanwhile count as run. Each
// would have changed nothing, so the next frame comes when it would have
// come, measured from the last of them. The client hears of them: a round
// counts them among its game frames.
void countRestedFrames(ShellClient& client) {
  const uint32_t skipped = gFrameTimer->skipDueFrames();
  if (skipped == 0) return;
  gLastTick = gFrameTimer->lastTick();
  client.framesSkipped(skipped);
  gInstance->gameFramesSkipped(skipped);
}

// One pass of the frame loop, the frames a rest slept through counted
// first; answers what to wait for before the next (Ended once gRunning is
// false).
ProgramWait framePass(ShellClient& client, FrameLoopState& loop) {
  if (loop.restEnding) {
    loop.restEnding = false;
    countRestedFrames(client);
  }
  if (!gRunning) return {ProgramWait::Kind::Ended};
  // Judged after every frame; any event ends the rest until the frame
  // after it has been judged again. Autoplay's pen answers frames, so it
  // never lets the game rest.
  bool frameRan = frameTick(client);
  if (frameRan) loop.resting = restingAllowed && !autoplay && !playback && client.atRest();
  platform::Event event;
  while (gInstance->pollEvent(event)) {
    handleEvent(event, client);
    loop.resting = false;
  }
  // Autoplay's pen answers each game frame, through the same handler.
  if (frameRan && autoplay && gRunning && autoplay->nextEvent(event)) handleEvent(event, client);
  // A round shown again: the player's actions due at the next game frame.
  if (frameRan && playback && gRunning) playbackFrameDone();
  // A frame just drawn is shown by the very next pass, at once. Otherwise
  // nothing can change before the next frame is due or an event comes, so
  // the loop sleeps until then instead of asking the timer in a spin.
  if (!gRunning || frameRan) return {};
  if (loop.resting && gActive && !canvasPending) {
    // Asleep while the game is at rest; the frames due meanwhile are
    // counted when the next pass begins.
    loop.restEnding = true;
    return {ProgramWait::Kind::Rest, gFrameTimer->msUntilDue(), gFrameTimer->interval() + 1, kRestTimeout};
  }
  const uint32_t wait = gActive ? gFrameTimer->msUntilDue() : kFrameInterval + 1;
  if (wait == 0) return {};
  return {ProgramWait::Kind::Event, wait};
}

}  // namespace

void waitThrough(platform::Platform& platform, const ProgramWait& wait) {
  switch (wait.kind) {
    case ProgramWait::Kind::Sleep:
      platform.sleepMs(wait.ms);
      break;
    case ProgramWait::Kind::Event:
      platform.waitForEvent(wait.ms);
      break;
    case ProgramWait::Kind::Rest:
      platform.restUntilEvent(wait.ms, wait.periodMs, wait.timeoutMs);
      break;
    case ProgramWait::Kind::None:
    case ProgramWait::Kind::Ended:
      break;
  }
}

void frameLoop(ShellClient& client) {
  FrameLoopState loop;
  for (;;) {
    const ProgramWait wait = framePass(client, loop);
    if (wait.kind == ProgramWait::Kind::Ended) return;
    waitThrough(*gInstance, wait);
  }
}

// What a run holds from its start to its end.
class ProgramRun::Steps {
 public:
  std::unique_ptr<ReplayPlayback> shown;  // the round shown again, if any
  std::unique_ptr<LogoSequence> logo;     // while the logo plays
  ScreenManagerClient client;
  std::unique_ptr<Autoplay> player;       // the program's own pen, if any
  FrameLoopState loop;
};

ProgramRun::ProgramRun(platform::Platform& platform, const Options& options)
    : platform_(platform), steps_(std::make_unique<Steps>()) {
  resetSharedState();
  currentOptions = options;
}

ProgramRun::~ProgramRun() = default;

ProgramWait ProgramRun::step() {
  switch (phase_) {
    case Phase::Start: {
      if (!start()) {
        finish();
        return {ProgramWait::Kind::Ended};
      }
      // The logo's first frame is plain white, drawn from nothing of the
      // data: it shows while the data is looked over.
      steps_->logo->fadeInFrame();
      phase_ = Phase::Check;
      return logoPace();
    }
    case Phase::Check:
      //    The data is looked over whole before anything is drawn from it.
      if (std::string problem = currentOptions.checkData ? DataCheck::problem(getDataFolder() / "kelo.dat") : "";
          !problem.empty()) {
        platform_.warn(problem);
        status_ = 1;
        finish();
        return {ProgramWait::Kind::Ended};
      }
      gArchive = new VexomZip(getDataFolder() / "kelo.dat", gInstance);
      phase_ = Phase::FadeIn;
      [[fallthrough]];
    case Phase::FadeIn: {
      if (steps_->logo->fadeInFrame()) return logoPace();
      // The pictures and screens load between the logo's two halves, while
      // its last fade-in frame stays on the screen.
      load();
      phase_ = Phase::FadeOut;
      return {};
    }
    case Phase::FadeOut: {
      if (steps_->logo->fadeOutFrame()) return logoPace();
      enterLoop();
      phase_ = Phase::Loop;
      return {};
    }
    case Phase::Loop: {
      const ProgramWait wait = framePass(steps_->client, steps_->loop);
      if (wait.kind != ProgramWait::Kind::Ended) return wait;
      finish();
      return wait;
    }
    case Phase::Ended:
      break;
  }
  return {ProgramWait::Kind::Ended};
}

ProgramWait ProgramRun::logoPace() const {
  const uint32_t left = steps_->logo->frameTimeLeft();
  if (left == 0) return {};
  return {ProgramWait::Kind::Sleep, left};
}

bool ProgramRun::start() {
  const Options& options = currentOptions;
  // 1. The platform the program runs on.
  gInstance = &platform_;
  // A round to show again is read and checked before anything opens.
  if (!options.replay.empty()) {
    ReplayFile replay;
    std::string error;
    if (!ReplayPlayback::load(options.replay, replay, error)) {
      platform_.warn(options.replay + ": " + error);
      status_ = 1;
      return false;
    }
    steps_->shown = std::make_unique<ReplayPlayback>(std::move(replay));
  }
  playback = steps_->shown.get();
  // 2. Only one copy: a running one comes to the front and this one ends
  //    before opening anything.
  if (!platform_.claimInstance()) {
    platform_.warn("another copy is already running; it was brought to the front");
    return false;
  }
  // 3.-5. The window. Without one the program cannot run; that is a failure.
  //    It opens (black) at once, before any file is read.
  if (!platform_.openWindow()) {
    status_ = 1;
    return false;
  }
  // 6. Initialisation: the program-wide objects, built while the logo plays.
  gActive = true;
  gRunning = true;
  gVolume = 0xffff;
  gTileSet = 0;

  gLastTick = gInstance->tick();
  platform::seedRandom(gInstance->tick());

  gDisplay = new Display(gInstance);
  gFrameTimer = new FrameTimer(*gInstance, kFrameInterval);
  // The archive opens once the data has passed its check (next step).
  steps_->logo = std::make_unique<LogoSequence>(gDisplay);
  return true;
}

void ProgramRun::load() {
  gScreenManager = new ScreenManager();
  setUpMedia();
  if (playback) {
    // The replay's round at its own difficulty, watched from its first deal.
    gDifficulty = playback->replay().difficulty;
    gScreenManager->watchRound(playback->replay().seed);
  }
  gScreenManager->createScreens();
}

void ProgramRun::enterLoop() {
  const std::vector<platform::Event> held = steps_->logo->takeHeldEvents();
  steps_->logo.reset();
  // 7. The window is shown and painted from its creation on, so the logo
  //    could be seen.
  // 8. The frame loop.
  if (programOptions().autoplay) steps_->player = std::make_unique<Autoplay>();
  autoplay = steps_->player.get();
  if (playback) {
    if (GameScreen* game = gScreenManager->gameScreen()) playback->begin(*game);
    playbackFrameDone();
  }
  // What came while the logo played; a close there ends the program
  // before its first frame, through the same deactivation.
  for (const platform::Event& event : held) handleEvent(event, steps_->client);
}

void ProgramRun::finish() {
  if (phase_ == Phase::Check) {
    // The data failed its check: what was built for the logo goes.
    steps_->logo.reset();
    shutDown();
  }
  if (phase_ == Phase::Loop) {
    autoplay = nullptr;
    if (playback) {
      if (GameScreen* game = gScreenManager->gameScreen()) game->round.watcher.to = nullptr;
    }
    // 9. Shutdown.
    shutDown();
    steps_->player.reset();
  }
  // 10. The end.
  playback = nullptr;
  gInstance = nullptr;
  steps_->shown.reset();
  phase_ = Phase::Ended;
}

int runProgram(platform::Platform& platform, const Options& options) {
  ProgramRun run(platform, options);
  for (;;) {
    const ProgramWait wait = run.step();
    if (wait.kind == ProgramWait::Kind::Ended) return run.status();
    waitThrough(platform, wait);
  }
}
