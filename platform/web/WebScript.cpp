// WebScript: see WebScript.h. The rules are the headless driver's
// (HeadlessPlatform), step for step.
#include "platform/web/WebScript.h"

namespace platform {

namespace {
constexpr std::size_t kCanvasPixels = 240 * 320;
}

bool WebScript::blocked() const {
  // A `wait N` holds the script until frameDone has moved frames_ N times; for example, `wait 3`
  // at frame 10 blocks until frames_ reaches 13.
  if (frames_ < waitUntilFrame_) return true;
  // Signed difference: right across the clock's wrap.
  return sleeping_ && static_cast<int32_t>(sleepUntil_ - now_) > 0;
}

// True does not promise an event: the next command may be a `wait` or `sleep` that queues nothing.
bool WebScript::eventReady() {
  if (!queued_.empty()) return true;
  return !closed_ && !blocked();
}

// Runs commands until one queues an event, blocks the script or closes it; `shot` and `wait 0` let
// the loop go straight on to the next command.
void WebScript::advance(const std::vector<uint16_t>& lastFrame) {
  while (queued_.empty() && !closed_ && !blocked()) {
    // Reaching here means any sleep has ended, so waitStep stops cutting time-outs short.
    sleeping_ = false;
    if (next_ >= commands_.size()) {
      // Running out of commands queues the same Activate as `close`, and closed_ stops all later
      // running.
      queued_.push_back(Event{EventKind::Activate, 0, 0, 0});
      closed_ = true;
      return;
    }
    const ScriptCommand& command = commands_[next_++];
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
      case Kind::Wait:
        waitUntilFrame_ = frames_ + command.count;
        break;
      case Kind::Sleep:
        // The end may wrap past the 32-bit clock; blocked and waitStep compare it as a signed
        // difference.
        sleepUntil_ = now_ + command.count;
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
        // Before the first present the canvas is still black.
        shots_[command.file] = lastFrame.empty() ? std::vector<uint16_t>(kCanvasPixels, 0) : lastFrame;
        break;
      case Kind::FocusOut:
        queued_.push_back(Event{EventKind::FocusLost, 0, 0, 0});
        break;
      case Kind::FocusIn:
        queued_.push_back(Event{EventKind::FocusGained, 0, 0, 0});
        break;
      case Kind::Close:
        queued_.push_back(Event{EventKind::Activate, 0, 0, 0});
        closed_ = true;
        break;
    }
  }
}

// Events leave one per call, in script order: a `tap` gives PenDown on one poll and PenUp on the
// next.
bool WebScript::poll(Event& event, const std::vector<uint16_t>& lastFrame) {
  advance(lastFrame);
  if (queued_.empty()) return false;
  event = queued_.front();
  queued_.pop_front();
  return true;
}

// Example: a `sleep 50` begun at 0 with now_ at 20 and a time-out of 100 gives 30, so the clock
// lands where the sleep ends.
uint32_t WebScript::waitStep(uint32_t timeoutMs) {
  if (eventReady()) return 0;
  uint32_t step = timeoutMs;
  if (sleeping_) {
    const uint32_t left = sleepUntil_ - now_;
    if (static_cast<int32_t>(left) > 0 && left < step) step = left;
  }
  return step;
}

const std::vector<uint16_t>* WebScript::shot(const std::string& name) const {
  const auto found = shots_.find(name);
  // The pointer is into this script's own map; a later `shot` of the same name replaces what it
  // shows.
  return found == shots_.end() ? nullptr : &found->second;
}

}  // namespace platform
