// Display: puts a finished 240 x 320 canvas on the screen through the
// platform, and gives the screen up while the window lacks focus.
#pragma once

namespace platform {
class Platform;
}
class Canvas;

class Display {
 public:
  explicit Display(platform::Platform* platform);
  virtual ~Display();
  void present(const Canvas& canvas);
  void suspend();
  void resume();

 private:
  platform::Platform* platform_;  // where frames go; not owned
};
