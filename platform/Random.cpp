// The game's seedable pseudo-random numbers for looks alone: a small linear
// congruential generator, the same sequence on every machine for a given
// seed.
#include "platform/Platform.h"

namespace platform {

namespace {
uint32_t state = 1;
}

void seedRandom(uint32_t seed) { state = seed; }

int nextRandom() {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7fff);
}

}  // namespace platform
