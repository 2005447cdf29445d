// BlastEffect: see BlastEffect.h.
#include "game/BlastEffect.h"

#include "media/Canvas.h"
#include "platform/Platform.h"

BlastEffect::~BlastEffect() = default;

void BlastEffect::start(Fixed x, Fixed y, int32_t duration) {
  // Seeded from the clock, so every burst looks a little different.
  start(x, y, duration, clock_ != nullptr ? clock_->tick() : 0u);
}

void BlastEffect::start(Fixed x, Fixed y, int32_t duration, uint32_t seed) {
  life_ = duration * 2;
  platform::seedRandom(seed);
  for (int i = 0; i < kParticleCount; ++i) {
    const Fixed dx = toFixed((i % kGridSide) * 3);
    const Fixed dy = toFixed((i / kGridSide) * 3);
    Particle& p = particles_[i];
    p.x = x + dx;
    p.y = y + dy;
    // The random part (0 to 4.75 px) is never negative: the cloud drifts
    // slightly south-east.
    p.vx = (platform::nextRandom() % 20) * 0x4000 + dx - toFixed(9);
    p.vy = (platform::nextRandom() % 20) * 0x4000 + dy - toFixed(9);
    p.colour = 0xffffff;
  }
}

void BlastEffect::update() {
  life_ = life_ > 0 ? life_ - 1 : 0;
  if (life_ == 0) return;  // the last step of a burst moves nothing
  for (Particle& p : particles_) {
    p.x += p.vx;
    p.vx -= p.vx >> 1;
    p.y += p.vy;
    p.vy -= p.vy >> 1;
  }
}

void BlastEffect::draw(Canvas& canvas) const {
  if (life_ <= 0) return;
  const Fixed one = toFixed(1);
  for (const Particle& p : particles_) {
    canvas.fillRect(p.x, p.y - 2 * one, one, 5 * one, p.colour, life_);
    canvas.fillRect(p.x - 2 * one, p.y, 5 * one, one, p.colour, life_);
    canvas.fillRect(p.x - one, p.y - one, 3 * one, 3 * one, p.colour, 2 * life_);
    canvas.fillRect(p.x, p.y, one, one, p.colour, 20);
  }
}
