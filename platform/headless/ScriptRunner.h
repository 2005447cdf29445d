// ScriptRunner: a headless script played by its rules, whichever front end
// plays it (the headless driver, the browser page's ?script=). `wait N`
// holds the script for N game frames (those skipped at rest too), `sleep MS`
// until the clock has passed MS more milliseconds, the pen, key and focus
// commands queue their events when the script reaches them, `close` queues
// the window's closing, `shot FILE` is handed to the front end, and the
// script's end closes the window too, unless the run is to go on after it.
// The clock and the game frames stay the front end's: every question
// takes them as they stand. Plain C++: no system header.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/Platform.h"
#include "platform/headless/HeadlessScript.h"

namespace platform {

class ScriptRunner {
 public:
  // Called at a `shot`, with the command (its file and line): the front end
  // keeps or writes the canvas as last presented.
  using ShotTaker = std::function<void(const ScriptCommand& command)>;

  // `closeAtEnd` false: after the last command the script holds for ever
  // and the run goes on until it ends itself.
  explicit ScriptRunner(std::vector<ScriptCommand> commands = {}, bool closeAtEnd = true, ShotTaker takeShot = {});

  // An event of the front end's own, delivered before the script's next command.
  void queue(const Event& event) { queued_.push_back(event); }
  // The window closes now, ahead of whatever is queued (a signal); nothing
  // when its closing was queued already.
  void closeNow();
  // The window's closing is queued (or taken).
  bool closed() const { return closed_; }

  // The next event, running commands until one makes events or holds the
  // script; false while it holds (or it is over) with nothing queued.
  bool poll(Event& event, uint32_t now, uint64_t frames);
  // poll has something to do at once: an event to give, or a command to
  // run (a front end that waits returns at once). False after a poll that
  // gave nothing, until the hold ends or an event is queued.
  bool ready(uint32_t now, uint64_t frames) const;
  // How long a front end that waits up to `timeoutMs` for an event sleeps
  // when none is ready: the time-out, cut short where a `sleep` ends.
  uint32_t sleepStep(uint32_t timeoutMs, uint32_t now) const;

 private:
  // The script holds back its next command (wait or sleep not over, or
  // the end of a script that does not close).
  bool held(uint32_t now, uint64_t frames) const;
  // Runs commands until one makes events or the script holds.
  void advance(uint32_t now, uint64_t frames);

  std::vector<ScriptCommand> commands_;
  bool closeAtEnd_ = true;
  ShotTaker takeShot_;
  std::size_t next_ = 0;           // the next command to run
  std::deque<Event> queued_;       // events made, not yet taken
  bool closed_ = false;            // the window's closing is queued
  uint64_t waitUntilFrame_ = 0;    // a `wait` holds the script until this frame count
  bool sleeping_ = false;          // a `sleep` holds it until sleepUntil_
  uint32_t sleepUntil_ = 0;
};

}  // namespace platform
