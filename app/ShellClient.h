// ShellClient: what the shell's event handlers and frame loop drive. In the
// game it is the screen manager; tests put a recorder in its place to see
// exactly what the shell calls, in which order and with which globals set.
#pragma once

#include <cstdint>

#include "media/Fixed.h"
#include "platform/Platform.h"

class Canvas;

class ShellClient {
 public:
  virtual ~ShellClient() = default;
  // The pen at canvas position (x, y), whole pixels as Fixed.
  virtual void onPenDown(Fixed x, Fixed y) = 0;
  virtual void onPenUp(Fixed x, Fixed y) = 0;
  virtual void onPenMove(Fixed x, Fixed y) = 0;
  virtual void onDeactivate() = 0;
  // The game's keys, on top of the pen (a client without keys ignores them).
  virtual void onKeyDown(platform::Key) {}
  virtual void onKeyUp(platform::Key) {}
  // The window lost the focus or was minimised.
  virtual void onFocusLost() {}
  virtual void tick(uint32_t elapsed) = 0;
  // The loop slept through `count` game frames at rest, each of which would
  // have changed nothing; they count as run.
  virtual void framesSkipped(uint32_t /*count*/) {}
  virtual void draw() = 0;
  virtual Canvas& canvas() = 0;
  // True when game frames would change nothing until the next event, so
  // the loop may sleep instead of running them. Never, unless told.
  virtual bool atRest() { return false; }
};
