// WebScript: a headless script played in the page, on a virtual clock, by
// the very rules the headless driver keeps: `wait N` counts game frames
// (those skipped at rest too), `sleep` moves the clock, the pen, key and
// focus commands queue their events when the script reaches them, `shot`
// keeps the canvas as last presented under its name, and the script's end
// closes the game. The page and the native headless game then show the same
// canvas at the same frames.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/headless/HeadlessScript.h"

namespace platform {

class WebScript {
 public:
  explicit WebScript(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

  // The virtual clock: milliseconds from 0, moved only by sleeps.
  uint32_t now() const { return now_; }
  void sleep(uint32_t ms) { now_ += ms; }
  void frameDone() { ++frames_; }

  // The next event the script makes now; false while it waits (or is over).
  // `lastFrame` is the canvas last presented (empty: none yet, black).
  bool poll(Event& event, const std::vector<uint16_t>& lastFrame);
  // How long a wait of `timeoutMs` sleeps on the virtual clock: 0 when an
  // event is ready, else the time-out, cut short where a `sleep` ends.
  uint32_t waitStep(uint32_t timeoutMs);

  // The canvas a `shot` kept under `name`; null when none did.
  const std::vector<uint16_t>* shot(const std::string& name) const;

 private:
  bool blocked() const;
  bool eventReady();
  void advance(const std::vector<uint16_t>& lastFrame);

  std::vector<ScriptCommand> commands_;
  std::size_t next_ = 0;           // the next command to run
  std::deque<Event> queued_;       // events made, not yet taken
  uint32_t now_ = 0;               // the virtual clock
  uint64_t frames_ = 0;            // game frames run or skipped
  uint64_t waitUntilFrame_ = 0;    // a `wait` holds the script until this frame
  bool sleeping_ = false;          // a `sleep` holds it until sleepUntil_
  uint32_t sleepUntil_ = 0;
  bool closed_ = false;            // the close (or the script's end) is queued
  std::map<std::string, std::vector<uint16_t>> shots_;  // by the name the script gave
};

}  // namespace platform
