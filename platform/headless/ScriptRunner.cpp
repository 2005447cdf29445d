// ScriptRunner: see ScriptRunner.h.
#include "platform/headless/ScriptRunner.h"

#include <utility>

namespace platform {

namespace {
// The one event queued for the window's closing, by closeNow, by `close` and by the script's end.
const Event kClose{EventKind::Activate, 0, 0, 0};
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, bool closeAtEnd, ShotTaker takeShot)
    : commands_(std::move(commands)), closeAtEnd_(closeAtEnd), takeShot_(std::move(takeShot)) {}

void ScriptRunner::closeNow() {
  if (closed_) return;
  // Pushed to the front, so it goes ahead of events already waiting; `closed_` keeps a second call
  // from adding another.
  queued_.push_front(kClose);
  closed_ = true;
}

bool ScriptRunner::held(uint32_t now, uint64_t frames) const {
  // With `wait 0`, waitUntilFrame_ equals the current frame count, so there is no hold.
  if (frames < waitUntilFrame_) return true;
  // A script that does not close the window is over: the run goes on.
  if (!closeAtEnd_ && next_ >= commands_.size()) return true;
  // Signed difference: right across the clock's wrap.
  return sleeping_ && static_cast<int32_t>(sleepUntil_ - now) > 0;
}

bool ScriptRunner::ready(uint32_t now, uint64_t frames) const {
  if (!queued_.empty()) return true;
  // A command to run, or the script's end, which closes the window.
  return !closed_ && !held(now, frames);
}

// For example, with a timeout of 100 and a sleep ending 30 ms from now, the step is 30. A sleep
// already past has a non-positive signed `left`, so the timeout stands.
uint32_t ScriptRunner::sleepStep(uint32_t timeoutMs, uint32_t now) const {
  uint32_t step = timeoutMs;
  if (sleeping_) {
    const uint32_t left = sleepUntil_ - now;
    if (static_cast<int32_t>(left) > 0 && left < step) step = left;
  }
  return step;
}

void ScriptRunner::advance(uint32_t now, uint64_t frames) {
  // Commands that make no events (wait, sleep, shot) run one after another in the same call. A
  // shot therefore runs only once every event queued before it has been taken by poll.
  while (queued_.empty() && !closed_ && !held(now, frames)) {
    // Reaching here means any sleep is over, so its hold is dropped.
    sleeping_ = false;
    // Reached at the end only when closeAtEnd_ is true, because otherwise held() keeps returning
    // true.
    if (next_ >= commands_.size()) {
      // The end of the script closes the window, like `close`.
      queued_.push_back(kClose);
      closed_ = true;
      return;
    }
    const ScriptCommand& command = commands_[next_++];
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
      case Kind::Wait:
        waitUntilFrame_ = frames + command.count;
        break;
      case Kind::Sleep:
        // The sum may wrap past 2^32; held() and sleepStep compare by signed difference, so the
        // wrap does no harm.
        sleepUntil_ = now + command.count;
        sleeping_ = true;
        break;
      case Kind::Down:
        queued_.push_back(Event{EventKind::PenDown, 0, command.x, command.y});
        break;
      case Kind::Move:
        queued_.push_back(Event{EventKind::PenMove, 0, command.x, command.y});
        break;
      case Kind::Up:
        queued_.push_back(Event{EventKind::PenUp, 0, command.x, command.y});
        break;
      case Kind::Tap:
        // A tap is a press and a release at the same point, queued together.
        queued_.push_back(Event{EventKind::PenDown, 0, command.x, command.y});
        queued_.push_back(Event{EventKind::PenUp, 0, command.x, command.y});
        break;
      case Kind::Key:
        queued_.push_back(Event{EventKind::KeyDown, command.key, 0, 0});
        queued_.push_back(Event{EventKind::KeyUp, command.key, 0, 0});
        break;
      case Kind::KeyDown:
        queued_.push_back(Event{EventKind::KeyDown, command.key, 0, 0});
        break;
      case Kind::KeyUp:
        queued_.push_back(Event{EventKind::KeyUp, command.key, 0, 0});
        break;
      case Kind::Shot:
        if (takeShot_) takeShot_(command);
        break;
      case Kind::FocusOut:
        queued_.push_back(Event{EventKind::FocusLost, 0, 0, 0});
        break;
      case Kind::FocusIn:
        queued_.push_back(Event{EventKind::FocusGained, 0, 0, 0});
        break;
      case Kind::Close:
        queued_.push_back(kClose);
        // Setting closed_ ends the loop, so no command after `close` ever runs.
        closed_ = true;
        break;
    }
  }
}

bool ScriptRunner::poll(Event& event, uint32_t now, uint64_t frames) {
  advance(now, frames);
  // Empty while the script holds or is over; the caller asks again later with a newer clock and
  // frame count.
  if (queued_.empty()) return false;
  event = queued_.front();
  queued_.pop_front();
  return true;
}

}  // namespace platform
