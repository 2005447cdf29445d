// BlastEffect: the burst of white sparks a tile leaves behind when its pair
// is removed. 49 sparks start on a 7 x 7 grid over the tile, fly outward
// with a small random push toward the south-east, slow down by half every
// update and fade with the remaining life. The board owns two and reuses
// them for every pair; nothing is allocated after construction.
#pragma once

#include <array>
#include <cstdint>

#include "media/Fixed.h"

class Canvas;
namespace platform {
class Platform;
}

class BlastEffect {
 public:
  // One spark.
  struct Particle {
    Fixed x = 0;   // position on the screen
    Fixed y = 0;
    Fixed vx = 0;  // added to the position at each update, then halved
    Fixed vy = 0;
    uint32_t colour = 0xffffff;
  };
  static constexpr int kGridSide = 7;
  static constexpr int kParticleCount = kGridSide * kGridSide;

  // Idle; each burst seeds its sparks' push from `clock`'s tick (none: 0).
  explicit BlastEffect(platform::Platform* clock = nullptr) : clock_(clock) {}
  virtual ~BlastEffect();

  // Begins a burst whose top-left spark sits at (x, y); it lasts
  // 2 x duration updates. A running burst is replaced at once.
  void start(Fixed x, Fixed y, int32_t duration);
  // The same with the push drawn from `seed`: the same seed, the same sparks.
  void start(Fixed x, Fixed y, int32_t duration, uint32_t seed);
  // One step; harmless while idle.
  void update();
  void draw(Canvas& canvas) const;

  int32_t life() const { return life_; }
  const std::array<Particle, kParticleCount>& particles() const { return particles_; }

 private:
  platform::Platform* clock_ = nullptr;  // the seed of every burst; not owned
  int32_t life_ = 0;  // updates left; 0 idle; also the cross's opacity
  std::array<Particle, kParticleCount> particles_{};  // index = row x 7 + column of the start grid
};
