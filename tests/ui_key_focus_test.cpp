// The key focus on its own, on small layouts of places: where it starts,
// where each arrow takes it (tall buttons side by side, a grid of cells, a
// panel over them), that it stays put when nothing lies that way and that
// it finds its place again after the screen rebuilds its list.
#include <gtest/gtest.h>

#include <vector>

#include "media/Canvas.h"
#include "ui/KeyFocus.h"

namespace {

using Direction = KeyFocus::Direction;

int owners[8];  // stand-ins for the elements that own places

FocusTarget place(int owner, int x, int y, int w, int h, int layer = 0, int index = 0) {
  FocusTarget t;
  t.owner = &owners[owner];
  t.index = index;
  t.layer = layer;
  t.x = x;
  t.y = y;
  t.width = w;
  t.height = h;
  t.tapX = t.centreX();
  t.tapY = t.centreY();
  return t;
}

int ownerOf(const FocusTarget* t) { return t ? static_cast<int>(static_cast<const int*>(t->owner) - owners) : -1; }

TEST(KeyFocus, ArrowsWalkToTheNearestPlaceThatWay) {
  // The main menu's shape: four tall buttons side by side along the top, a
  // small one at the top right, and a row of three below the first.
  const std::vector<FocusTarget> menu = {
      place(0, 60, 14, 30, 87),   place(1, 100, 14, 30, 99),  place(2, 140, 14, 30, 118),
      place(3, 180, 14, 30, 141), place(4, 208, 12, 29, 31),  place(5, 60, 120, 30, 87),
      place(6, 92, 129, 30, 87),  place(7, 122, 145, 30, 87),
  };
  struct Case {
    int from;
    Direction direction;
    int to;  // the same place: nothing lies that way
  } cases[] = {
      {0, Direction::Right, 1},
      {1, Direction::Right, 2},
      {3, Direction::Right, 4},
      {0, Direction::Down, 5},  // not the taller button beside it
      {1, Direction::Down, 6},
      {5, Direction::Right, 6},
      {6, Direction::Up, 1},
      {5, Direction::Up, 0},
      {0, Direction::Left, 0},
      {0, Direction::Up, 4},    // nothing past its top edge: the nearest centre above
      {4, Direction::Left, 3},
      {4, Direction::Down, 3},  // past the small button's foot lie only the taller ones
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " dir " << static_cast<int>(c.direction));
    KeyFocus focus;
    focus.moveTo(menu[c.from]);
    EXPECT_EQ(focus.move(menu, c.direction), c.to != c.from);
    EXPECT_EQ(ownerOf(focus.resolve(menu)), c.to);
  }
}

TEST(KeyFocus, OneStepIsOneCellOnAGrid) {
  std::vector<FocusTarget> grid;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 5; ++column) grid.push_back(place(0, 20 * column, 20 * row, 20, 20, 0, row * 10 + column));
  KeyFocus focus;
  focus.moveTo(grid[6]);  // column 1, row 1
  const struct {
    Direction direction;
    int index;
  } walk[] = {{Direction::Right, 12}, {Direction::Right, 13}, {Direction::Down, 23},
              {Direction::Left, 22},  {Direction::Up, 12},    {Direction::Up, 2},
              {Direction::Up, 2}};
  for (const auto& step : walk) {
    focus.move(grid, step.direction);
    EXPECT_EQ(focus.resolve(grid)->index, step.index);
  }
}

TEST(KeyFocus, APanelTakesTheKeysAndTheOldPlaceComesBackAfterIt) {
  const std::vector<FocusTarget> board = {place(0, 0, 0, 20, 20, 0, 1), place(0, 20, 0, 20, 20, 0, 2),
                                          place(1, 200, 0, 30, 30)};
  KeyFocus focus;
  EXPECT_EQ(focus.resolve({}), nullptr) << "nothing to stand on";
  EXPECT_EQ(focus.resolve(board)->index, 1) << "the first place until one is chosen";
  focus.move(board, Direction::Right);
  EXPECT_EQ(focus.resolve(board)->index, 2);

  // A panel comes: only its places count, starting with its first.
  std::vector<FocusTarget> withPanel = board;
  withPanel.push_back(place(2, 70, 90, 28, 130, 1, 2));
  withPanel.push_back(place(2, 42, 90, 28, 130, 1, 1));
  EXPECT_EQ(ownerOf(focus.resolve(withPanel)), 2);
  EXPECT_EQ(focus.resolve(withPanel)->index, 2);
  EXPECT_FALSE(focus.move(withPanel, Direction::Right)) << "the board's button lies under the panel's layer";
  EXPECT_TRUE(focus.move(withPanel, Direction::Left));
  EXPECT_EQ(focus.resolve(withPanel)->index, 1);

  // A fresh list for the same places (the screen rebuilds it every frame)
  // still finds the place; once the panel goes the first place is taken.
  std::vector<FocusTarget> rebuilt = withPanel;
  EXPECT_EQ(focus.resolve(rebuilt)->index, 1);
  EXPECT_EQ(focus.resolve(board)->index, 1);
}

TEST(KeyFocus, TheRingIsAYellowFrameWithADarkLiningAndNothingElse) {
  Canvas canvas(toFixed(240), toFixed(320));
  canvas.clear(0x808080);
  const uint16_t grey = canvas.at(0, 0);
  KeyFocus::drawRing(canvas, place(0, 100, 50, 20, 20));
  const uint16_t yellow = colourToPixel(0x00ffff);
  for (int y = 45; y < 75; ++y) {
    for (int x = 95; x < 125; ++x) {
      const bool outer = x >= 100 && x < 120 && y >= 50 && y < 70 && (x < 102 || x >= 118 || y < 52 || y >= 68);
      const bool lining = !outer && x >= 102 && x < 118 && y >= 52 && y < 68 && (x == 102 || x == 117 || y == 52 || y == 67);
      const uint16_t expected = outer ? yellow : lining ? uint16_t{0} : grey;
      ASSERT_EQ(canvas.at(x, y), expected) << x << ", " << y;
    }
  }
  // Half off the canvas's edge: drawn as far as it lies on it.
  KeyFocus::drawRing(canvas, place(0, 230, 0, 31, 31));
  EXPECT_EQ(canvas.at(230, 10), yellow);
  EXPECT_EQ(canvas.at(239, 0), yellow);
  EXPECT_EQ(canvas.at(239, 10), grey);
}

}  // namespace
