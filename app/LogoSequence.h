// LogoSequence: the maker's logo shown while the program loads. Draws on a
// canvas of its own and presents each frame itself through the display.
// The fade-in slides pictures 1 and 2 apart from the screen's vertical
// centre line; the fade-out blends them into the white background.
// The window's events are taken after every frame, so the window answers
// while the logo plays: a close (or a signal) stops the logo at once, and
// everything else waits for the first screen. Each half plays whole
// (fadeIn, fadeOut) or a frame at a time, for a platform whose thread is
// its own only between frames (a browser page).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Platform.h"

class Canvas;
class Display;
class Image;

class LogoSequence {
 public:
  explicit LogoSequence(Display* display);
  virtual ~LogoSequence();
  LogoSequence(const LogoSequence&) = delete;
  LogoSequence& operator=(const LogoSequence&) = delete;

  void fadeIn();   // 240 frames, fewer when the window closes
  void fadeOut();  // 248 frames, none once the window has closed

  // The next frame of a half, shown: false once that half is over (all its
  // frames shown, or the window closed), and no frame is shown then.
  bool fadeInFrame();
  bool fadeOutFrame();
  // After the frame just shown: how long the platform waits before the
  // next one, so each lasts 8 ms from its start on a platform that paces
  // the logo (0: the next comes at once).
  uint32_t frameTimeLeft() const;

  // The window was closed while the logo played.
  bool closed() const { return closed_; }
  // The events that came while the logo played, oldest first, for the
  // shell to hand on; once the window has closed, only that deactivation.
  std::vector<platform::Event> takeHeldEvents();

 private:
  // Shows the canvas and takes the waiting events.
  void present();
  // Reads pictures 1 and 2 from the program's archive, once: at the first
  // frame that draws them.
  void loadPictures();
  // Plays a half whole: `frame` until it answers false, each frame paced.
  void playHalf(bool (LogoSequence::*frame)());

  std::unique_ptr<Image> leftPicture_;   // picture 1, once a frame drew it
  std::unique_ptr<Image> rightPicture_;  // picture 2
  int32_t fadeInShown_ = 0;              // frames of the fade-in shown so far
  int32_t fadeOutShown_ = 0;             // frames of the fade-out shown so far
  uint32_t frameStart_ = 0;              // the tick the last frame began at
  Display* display_ = nullptr;           // not owned
  std::unique_ptr<Canvas> canvas_;       // 240 x 320
  std::vector<platform::Event> held_;    // events for the first screen
  bool closed_ = false;                  // a deactivation came
};
