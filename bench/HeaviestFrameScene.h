// HeaviestFrameScene: the heaviest game frame, set up once and played again
// and again: difficulty 2 (the 10 x 16 board), the whole board fading in,
// two bursts flying and a panel sliding in over it, update plus draw. The
// native benchmark (game_frame_bench.cpp) and the browser's
// (web/frame_bench_main.cpp) both run this one scene.
#pragma once

#include <filesystem>
#include <memory>

#include "media/Canvas.h"

class GameScreen;
class NumberImage;
class VexomZip;

class HeaviestFrameScene {
 public:
  // Writes the scene's kelo.dat (pictures of the sizes the game draws,
  // filled with noise) into `folder`, made here and removed again by the
  // destructor, and sets the game's globals the screen reads.
  explicit HeaviestFrameScene(std::filesystem::path folder);
  ~HeaviestFrameScene();
  HeaviestFrameScene(const HeaviestFrameScene&) = delete;
  HeaviestFrameScene& operator=(const HeaviestFrameScene&) = delete;

  // One game frame: update plus draw. Every 10 frames (the fade's length)
  // the scene starts again.
  void frame();
  const Canvas& canvas() const { return canvas_; }

  static constexpr double kFrameBudgetNs = 11e6;  // one game frame's 11 ms

 private:
  std::filesystem::path folder_;          // holds the scene's kelo.dat
  std::unique_ptr<VexomZip> archive_;     // gArchive while the scene lives
  std::unique_ptr<NumberImage> score_;    // gScore while the scene lives
  Canvas canvas_;
  std::unique_ptr<GameScreen> screen_;    // gone first: it reads the rest
  int frames_ = 0;                        // frames played so far
};
