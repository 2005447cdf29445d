// LogoSequence: the maker's logo shown while the program loads. Draws on a
// canvas of its own and presents each frame itself through the display.
// The fade-in slides pictures 1 and 2 apart from the screen's vertical
// centre line; the fade-out blends them into the white background.
#pragma once

#include <cstdint>
#include <memory>

class Canvas;
class Display;
class Image;

class LogoSequence {
 public:
  explicit LogoSequence(Display* display);
  virtual ~LogoSequence();
  LogoSequence(const LogoSequence&) = delete;
  LogoSequence& operator=(const LogoSequence&) = delete;

  void fadeIn();   // 240 frames
  void fadeOut();  // 248 frames

 private:
  // Shows the canvas; on a platform that paces the logo, then waits out
  // the rest of the frame's time.
  void present(uint32_t frameStart);

  std::unique_ptr<Image> leftPicture_;   // picture 1
  std::unique_ptr<Image> rightPicture_;  // picture 2
  int32_t counter_ = 0;                  // frame number within the running half
  Display* display_ = nullptr;           // not owned
  std::unique_ptr<Canvas> canvas_;       // 240 x 320
};
