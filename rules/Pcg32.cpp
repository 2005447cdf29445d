// Pcg32: the XSH RR output of a 64-bit linear congruential state.
#include "rules/Pcg32.h"

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ull;
// One fixed stream for every round: the seed alone picks the sequence.
constexpr uint64_t kStream = 1442695040888963407ull;
}  // namespace

void Pcg32::seed(uint64_t seedValue) {
  state_ = 0;
  increment_ = kStream | 1u;
  next();
  state_ += seedValue;
  next();
}

uint32_t Pcg32::next() {
  const uint64_t old = state_;
  state_ = old * kMultiplier + increment_;
  const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<uint32_t>(old >> 59u);
  return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

void Pcg32::restore(uint64_t state, uint64_t increment) {
  state_ = state;
  increment_ = increment | 1u;
}
