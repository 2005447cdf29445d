// LogoSequence: the maker's logo shown while the program loads. Draws on a
// canvas of its own and presents each frame itself through the display.
#pragma once

class Display;

class LogoSequence {
 public:
  explicit LogoSequence(Display* display);
  virtual ~LogoSequence();
  void fadeIn();   // 240 frames
  void fadeOut();  // 248 frames
};
