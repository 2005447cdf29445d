// The blast effect: the start grid and its velocities, the halving motion,
// the life that ends a burst, and what it draws.
#include <gtest/gtest.h>

#include "game/BlastEffect.h"
#include "media/Canvas.h"

namespace {

constexpr Fixed kPx = 1 << 16;

TEST(BlastTest, AnIdleEffectNeitherMovesNorDraws) {
  BlastEffect blast;
  const auto before = blast.particles();
  blast.update();
  EXPECT_EQ(blast.life(), 0);
  EXPECT_EQ(blast.particles()[0].x, before[0].x);
  Canvas canvas(0, 0);
  canvas.clear(0);
  blast.draw(canvas);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(canvas.at(x, y), 0);
}

TEST(BlastTest, StartLaysTheGridWithOutwardVelocities) {
  BlastEffect blast;
  blast.start(toFixed(100), toFixed(60), 8);
  EXPECT_EQ(blast.life(), 16);
  const auto& p = blast.particles();
  for (int i = 0; i < BlastEffect::kParticleCount; ++i) {
    const int column = i % 7;
    const int row = i / 7;
    SCOPED_TRACE(i);
    EXPECT_EQ(p[i].x, toFixed(100 + 3 * column));
    EXPECT_EQ(p[i].y, toFixed(60 + 3 * row));
    // displacement from the centre, plus 0 .. 4.75 px in quarter pixels
    const Fixed randomX = p[i].vx - toFixed(3 * column - 9);
    const Fixed randomY = p[i].vy - toFixed(3 * row - 9);
    EXPECT_GE(randomX, 0);
    EXPECT_LE(randomX, 19 * kPx / 4);
    EXPECT_EQ(randomX % (kPx / 4), 0);
    EXPECT_GE(randomY, 0);
    EXPECT_LE(randomY, 19 * kPx / 4);
    EXPECT_EQ(p[i].colour, 0xffffffu);
  }
}

TEST(BlastTest, VelocityHalvesEachUpdateAndTheLastUpdateMovesNothing) {
  BlastEffect blast;
  blast.start(toFixed(100), toFixed(100), 8);
  const BlastEffect::Particle first = blast.particles()[0];
  blast.update();
  const BlastEffect::Particle after = blast.particles()[0];
  EXPECT_EQ(after.x, first.x + first.vx);
  EXPECT_EQ(after.vx, first.vx - (first.vx >> 1));
  EXPECT_EQ(after.y, first.y + first.vy);
  int moves = 1;
  BlastEffect::Particle last = after;
  while (blast.life() > 0) {
    blast.update();
    if (blast.particles()[0].vx != last.vx || blast.particles()[0].x != last.x) ++moves;
    last = blast.particles()[0];
  }
  // 16 updates of life: 15 of them move; velocities -9..-4.25 px halve to
  // -1 (rounded toward plus infinity) and keep moving by then, so the
  // count is exact.
  EXPECT_EQ(moves, 15);
  EXPECT_LT(last.x, first.x);  // the top-left spark flew west
}

TEST(BlastTest, DrawsCrossesWhileAliveAndClipsOffTheCanvas) {
  BlastEffect blast;
  blast.start(toFixed(-5), toFixed(-5), 8);  // half off the canvas
  Canvas canvas(0, 0);
  canvas.clear(0);
  blast.draw(canvas);
  // Spark 48 sits at (13, 13): its centre blended at 20, its core brighter
  // than its arms.
  EXPECT_NE(canvas.at(13, 13), 0);
  EXPECT_NE(canvas.at(13, 11), 0);  // top of the vertical arm
  EXPECT_EQ(canvas.at(40, 40), 0);
  while (blast.life() > 0) blast.update();
  canvas.clear(0);
  blast.draw(canvas);
  EXPECT_EQ(canvas.at(13, 13), 0);
}

}  // namespace
