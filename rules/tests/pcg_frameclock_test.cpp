// The round's generator and the 11 ms frame grid.
#include <gtest/gtest.h>

#include <vector>

#include "rules/FrameClock.h"
#include "rules/Pcg32.h"

namespace {

// The permuted congruential generator's published sequence for initial
// state 42 on sequence 54, set up as its own seeding does: state 0 with
// the sequence's increment, one step, the state added, one more step.
TEST(Pcg32, GivesThePublishedSequence) {
  Pcg32 random;
  const uint64_t increment = (54u << 1) | 1u;
  random.restore(0, increment);
  random.next();
  random.restore(random.state() + 42, increment);
  random.next();
  std::vector<uint32_t> got;
  for (int i = 0; i < 6; ++i) got.push_back(random.next());
  EXPECT_EQ(got, (std::vector<uint32_t>{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e}));
}

TEST(Pcg32, ASavedStateGoesOnWhereItStood) {
  Pcg32 random(2024);
  for (int i = 0; i < 100; ++i) random.next();
  Pcg32 copy;
  copy.restore(random.state(), random.increment());
  for (int i = 0; i < 100; ++i) ASSERT_EQ(copy.next(), random.next());
  // Seeds give different sequences; the same seed the same one.
  EXPECT_EQ(Pcg32(5).next(), Pcg32(5).next());
  EXPECT_NE(Pcg32(5).next(), Pcg32(6).next());
  // An even increment cannot come from seeding; it is made odd.
  copy.restore(7, 8);
  EXPECT_EQ(copy.increment(), 9u);
}

TEST(FrameClock, CarriesWhatIsLeftOfAFrame) {
  struct Case {
    uint32_t elapsed;
    uint32_t frames;
    uint32_t carried;
  };
  const Case steps[] = {{11, 1, 0}, {5, 0, 5}, {5, 0, 10}, {1, 1, 0}, {40, 3, 7}, {15, 2, 0},
                        {0, 0, 0},  {22, 2, 0}, {10, 0, 10}, {0xffffffffu, 390451573, 2}};
  FrameClock clock;
  for (const Case& c : steps) {
    EXPECT_EQ(clock.take(c.elapsed), c.frames) << c.elapsed;
    EXPECT_EQ(clock.carried(), c.carried) << c.elapsed;
  }
  clock.reset();
  EXPECT_EQ(clock.carried(), 0u);
}

}  // namespace
