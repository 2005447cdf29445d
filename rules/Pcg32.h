// Pcg32: the round's own pseudo-random numbers, a permuted congruential
// generator with 64 bits of state and an odd 64-bit increment. The same
// seed gives the same sequence on every machine and compiler, and the whole
// state is two numbers that the saved round can keep.
#pragma once

#include <cstdint>

class Pcg32 {
 public:
  // A generator on stream 0 seeded with 0; a round seeds its own.
  Pcg32() { seed(0); }
  explicit Pcg32(uint64_t seedValue) { seed(seedValue); }

  // Starts the sequence of this seed.
  void seed(uint64_t seedValue);
  // The next number, all 32 bits used.
  uint32_t next();

  // The whole state, for saving and restoring a generator mid-sequence.
  uint64_t state() const { return state_; }
  uint64_t increment() const { return increment_; }
  // Restores a saved state; an even increment (never produced by seed) is
  // made odd so that the generator still runs through its full period.
  void restore(uint64_t state, uint64_t increment);

  friend bool operator==(const Pcg32&, const Pcg32&) = default;

 private:
  uint64_t state_ = 0;
  uint64_t increment_ = 1;
};
