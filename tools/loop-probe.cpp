// loop-probe: the game's own frame loop and desktop platform with a canvas
// that changes in every game frame, for measuring what the shell costs while
// everything moves (sdl-floor --animate is its bare counterpart).
//   loop-probe [--scale N] [--portrait]
// Runs until the window is closed or the process gets SIGINT or SIGTERM.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "app/Options.h"
#include "app/Program.h"
#include "app/ShellClient.h"
#include "media/Canvas.h"
#include "media/Display.h"
#include "media/FrameTimer.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

// Moves a band across the whole canvas, one row a frame.
class MovingBand : public ShellClient {
 public:
  MovingBand() : canvas_(toFixed(240), toFixed(320)) {}
  void onPenDown(Fixed, Fixed) override {}
  void onPenUp(Fixed, Fixed) override {}
  void onPenMove(Fixed, Fixed) override {}
  void onDeactivate() override { gRunning = false; }
  void tick(uint32_t) override { ++frame_; }
  void draw() override {
    uint16_t* pixels = canvas_.pixels();
    for (int y = 0; y < 320; ++y) {
      uint16_t colour = ((y + frame_) % 320) < 40 ? 0xffff : static_cast<uint16_t>(y * 97);
      for (int x = 0; x < 240; ++x) pixels[y * 240 + x] = colour;
    }
  }
  Canvas& canvas() override { return canvas_; }

 private:
  Canvas canvas_;
  int frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) return 2;
  if (options.version) {
    std::printf("loop-probe %s\n", KELO_VERSION);
    return 0;
  }
  platform::SdlPlatform sdl(options.scale ? options.scale : 2, options.portrait);
  resetSharedState();
  gInstance = &sdl;
  if (!sdl.openWindow()) return 1;
  gActive = gRunning = true;
  gLastTick = sdl.tick();
  gDisplay = new Display(gInstance);
  gFrameTimer = new FrameTimer(*gInstance, 10);
  {
    MovingBand band;
    frameLoop(band);
  }
  delete gFrameTimer;
  delete gDisplay;
  resetSharedState();
  gInstance = nullptr;
  return 0;
}
