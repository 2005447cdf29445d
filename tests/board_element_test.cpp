// The board as an element: the tap rule, the pair taken from the selection
// with its path, bursts, sound and points, the flags the game screen reads,
// the hint flash and the drawing of tiles, path, hint and selection.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "game_test_support.h"
#include "media/Canvas.h"

using boardtest::load;
using boardtest::picture;
using gametest::GameGlobals;

namespace {

class BoardElementTest : public GameGlobals {
 protected:
  void SetUp() override {
    GameGlobals::SetUp();
    board_ = std::make_unique<Board>(0, 20);
    board_->setTickSource([] { return 7u; });
  }
  // A Shown board holding the picture at the screen's origin (40, 40).
  Board& shown(const boardtest::Picture& rows) {
    load(*board_, rows);
    board_->originX = toFixed(40);
    board_->originY = toFixed(40);
    board_->pathTimer = 0;
    board_->cleared = false;
    board_->stuck = false;
    board_->becomeShown();
    return *board_;
  }
  void tapCell(int column, int row) {
    gPenX = toFixed(40 + column * 20 + 10);
    gPenY = toFixed(40 + row * 20 + 10);
    board_->onPenDown(gPenX, gPenY);
  }
  int blasts() const { return platform_.count("blast.wav"); }

  std::unique_ptr<Board> board_;
};

TEST_F(BoardElementTest, TapRuleSelectsPairsAndLetsGo) {
  struct Case {
    const char* name;
    std::vector<CellPos> taps;
    std::vector<CellPos> selection;
  };
  // Row 1: a a b, with the border ring empty.
  const std::vector<Case> cases = {
      {"one tile waits", {{1, 1}}, {{1, 1}}},
      {"tapped again lets go", {{1, 1}, {1, 1}}, {}},
      {"an empty cell changes nothing", {{1, 1}, {0, 0}}, {{1, 1}}},
      {"the same kind completes the pair", {{1, 1}, {2, 1}}, {{1, 1}, {2, 1}}},
      {"another kind lets go of both", {{1, 1}, {3, 1}}, {}},
      {"after a pair a tile starts the next", {{1, 1}, {2, 1}, {3, 1}}, {{1, 1}, {2, 1}, {3, 1}}},
      {"after a pair an empty cell is ignored", {{1, 1}, {2, 1}, {0, 1}}, {{1, 1}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown({".....", ".aab.", "....."});
    board_->selection.clear();
    for (const CellPos& p : c.taps) tapCell(p.column, p.row);
    EXPECT_EQ(board_->selection, c.selection);
  }
}

TEST_F(BoardElementTest, TapsOutsideTheLayoutOrBeforeShownAreIgnored) {
  shown({"....", ".aa.", "...."});
  gPenX = toFixed(40 + 4 * 20 + 5);  // column 4: past the layout's 4 columns
  gPenY = toFixed(50);
  board_->onPenDown(gPenX, gPenY);
  EXPECT_TRUE(board_->selection.empty());
  EXPECT_FALSE(board_->containsPen(gPenX, gPenY));
  gPenX = toFixed(40 + 3 * 20 + 19);
  gPenY = toFixed(40 + 2 * 20 + 19);
  EXPECT_TRUE(board_->containsPen(gPenX, gPenY));
  gPenY = toFixed(39);
  EXPECT_FALSE(board_->containsPen(gPenX, gPenY));

  board_->becomeEntering();
  tapCell(1, 1);
  EXPECT_TRUE(board_->selection.empty());
}

TEST_F(BoardElementTest, ConnectedPairIsRemovedWithPathBurstsSoundAndPoints) {
  shown({".....", ".a.a.", ".bcbc", "....."});
  board_->hintShown = true;
  gScore->setValue(10);
  tapCell(1, 1);
  tapCell(3, 1);
  board_->update();
  EXPECT_EQ(boardtest::at(*board_, 1, 1), Board::kEmpty);
  EXPECT_EQ(boardtest::at(*board_, 3, 1), Board::kEmpty);
  EXPECT_EQ(board_->pathTimer, 8);
  ASSERT_EQ(board_->path.size(), 1u);
  EXPECT_EQ(board_->path[0].column, 2);
  EXPECT_EQ(blasts(), 1);
  EXPECT_EQ(gScore->value(), 13);  // difficulty 0: 3 a pair
  EXPECT_TRUE(board_->pairRemoved);
  EXPECT_FALSE(board_->hintShown);
  EXPECT_EQ(board_->firstBlast.life(), 16);
  EXPECT_EQ(board_->firstBlast.particles()[0].x, toFixed(60));
  EXPECT_EQ(board_->secondBlast.particles()[0].x, toFixed(100));
  EXPECT_TRUE(board_->selection.empty());
  EXPECT_FALSE(board_->cleared);
  EXPECT_FALSE(board_->stuck);
}

TEST_F(BoardElementTest, EqualTilesThatCannotConnectAreLetGoWithoutSoundOrPoints) {
  shown({"#####", "#a#a#", "#####"});
  tapCell(1, 1);
  tapCell(3, 1);
  board_->update();
  EXPECT_TRUE(board_->selection.empty());
  EXPECT_EQ(boardtest::at(*board_, 1, 1), 0);
  EXPECT_EQ(blasts(), 0);
  EXPECT_EQ(gScore->value(), 0);
  EXPECT_FALSE(board_->pairRemoved);
}

TEST_F(BoardElementTest, PairsTappedWhileThePathShowsWaitForTheTimer) {
  shown({"......", ".aabb.", "......"});
  tapCell(1, 1);
  tapCell(2, 1);
  board_->update();
  ASSERT_EQ(blasts(), 1);
  tapCell(3, 1);
  tapCell(4, 1);
  for (int i = 0; i < 7; ++i) board_->update();
  EXPECT_EQ(board_->selection.size(), 2u);  // timer 8 -> 1, still showing
  EXPECT_EQ(blasts(), 1);
  board_->update();  // timer reaches 0 and the pair is taken in the same update
  EXPECT_EQ(blasts(), 2);
  EXPECT_TRUE(board_->cleared);
  EXPECT_FALSE(board_->stuck);
}

TEST_F(BoardElementTest, QueuedPairWhoseCellsChangedIsDropped) {
  // a a a a in a row: the first pair (1, 2) goes; the second pair was
  // queued as (2, 3) — cell 2 is empty by the time it is taken.
  shown({"......", ".aaaa.", "......"});
  tapCell(1, 1);
  tapCell(2, 1);
  tapCell(2, 1);  // even count: a tile, so it is queued again
  tapCell(3, 1);
  board_->update();
  ASSERT_EQ(blasts(), 1);
  for (int i = 0; i < 8; ++i) board_->update();
  EXPECT_TRUE(board_->selection.empty());
  EXPECT_EQ(blasts(), 1);  // nothing removed for the stale pair
  EXPECT_EQ(boardtest::at(*board_, 3, 1), 0);
  EXPECT_EQ(boardtest::at(*board_, 4, 1), 0);
}

TEST_F(BoardElementTest, LastPairClearsTheBoardAndATrappedRestIsStuck) {
  shown({"....", ".aa.", "...."});
  tapCell(1, 1);
  tapCell(2, 1);
  board_->update();
  EXPECT_TRUE(board_->cleared);
  EXPECT_FALSE(board_->stuck);

  board_->cleared = false;
  // b b go; the c's and d's block each other in a square.
  shown({"......", ".bbcd.", "...dc.", "......"});
  board_->originX = toFixed(40);
  tapCell(1, 1);
  tapCell(2, 1);
  board_->update();
  EXPECT_EQ(blasts(), 2);
  EXPECT_TRUE(board_->stuck);
  EXPECT_FALSE(board_->cleared);
}

TEST_F(BoardElementTest, TilesOfTheLevelMoveBeforeTheNextHintIsFound) {
  gLevel = 2;  // tiles above a removed tile fall into its place
  shown({"....", ".b..", ".a..", ".a..", "...."});
  tapCell(1, 2);
  tapCell(1, 3);
  board_->update();
  EXPECT_EQ(picture(*board_), (boardtest::Picture{"....", "....", "....", ".b..", "...."}));
}

TEST_F(BoardElementTest, HintFlashFlipsAfterElevenUpdatesThenEveryTen) {
  shown({"......", ".a..a.", "......"});
  board_->hintShown = true;
  std::vector<int> flips;
  bool last = board_->hintFlashOn;
  for (int i = 1; i <= 31; ++i) {
    board_->update();
    if (board_->hintFlashOn != last) flips.push_back(i);
    last = board_->hintFlashOn;
  }
  EXPECT_EQ(flips, (std::vector<int>{11, 21, 31}));
}

TEST_F(BoardElementTest, StartEmptiesTheSelectionInEveryState) {
  shown({"....", ".aa.", "...."});
  tapCell(1, 1);
  board_->start();  // Shown: no state change, but the selection goes
  EXPECT_TRUE(board_->selection.empty());
  EXPECT_EQ(board_->state(), Element::Shown);
}

TEST_F(BoardElementTest, ApplyTileSetIgnoresValuesOutsideTheSixSets) {
  gTileSet = 9;
  board_->applyTileSet();  // must not touch pictures 310 / 316
  gTileSet = -1;
  board_->applyTileSet();
  SUCCEED();
}

// Tiles are drawn at the board's opacity, which the canvas caps at 31 of
// 32: a full-strength tile is within one step of its colour per channel.
bool near(uint16_t pixel, uint16_t colour) {
  const auto close = [](int a, int b, int slack) { return a - b <= slack && b - a <= slack; };
  return close(pixel >> 11, colour >> 11, 1) && close((pixel >> 5) & 63, (colour >> 5) & 63, 3) &&
         close(pixel & 31, colour & 31, 1);
}

// Drawing, with pictures of known colours: the tile sheet green, the
// shadow grey, the path pieces white.
class BoardDrawTest : public GameGlobals {};

TEST_F(BoardDrawTest, TilesShadowsPathHintAndSelection) {
  uitest::ArchiveFixture archive({uitest::solidPicture(301, 80, 140, uitest::kGreen),
                                  uitest::solidPicture(307, 24, 23, uitest::kGrey),
                                  uitest::solidPicture(315, 120, 20, uitest::kWhite)});
  ASSERT_TRUE(archive.ok());
  Board board(0, 20);
  board.setTickSource([] { return 3u; });
  load(board, {".....", ".a.a.", ".bb..", "....."});
  board.originX = toFixed(40);
  board.originY = toFixed(40);
  Canvas canvas(0, 0);

  // Half-way through the fade the tiles are half strong, and nothing else
  // is drawn even with a selection.
  board.becomeEntering();
  for (int i = 0; i < 11; ++i) board.update();
  board.selection = {{1, 1}};
  canvas.clear(0);
  board.draw(canvas);
  const uint16_t faded = canvas.at(70, 70);
  EXPECT_NE(faded, uitest::kGreen);
  EXPECT_NE(faded, 0);
  const uint16_t fadedNeighbour = canvas.at(70, 90);  // (1, 2), never selected
  EXPECT_EQ(faded, fadedNeighbour);                    // so no selection was drawn

  board.selection.clear();
  for (int i = 0; i < 25 && board.state() != Element::Shown; ++i) board.update();
  ASSERT_EQ(board.state(), Element::Shown);
  canvas.clear(0);
  board.draw(canvas);
  EXPECT_TRUE(near(canvas.at(70, 70), uitest::kGreen));
  EXPECT_TRUE(near(canvas.at(90, 78), uitest::kGrey));   // open north edge of (2, 2)
  EXPECT_TRUE(near(canvas.at(101, 90), uitest::kGrey));  // open east edge of (2, 2)
  EXPECT_TRUE(near(canvas.at(70, 78), uitest::kGreen));  // (1, 1) covers the shadow of (1, 2)
  EXPECT_EQ(canvas.at(130, 130), 0);

  // A selected tile is tinted red.
  board.selection = {{1, 1}};
  canvas.clear(0);
  board.draw(canvas);
  EXPECT_GT(canvas.at(70, 70) >> 11, uitest::kGreen >> 11);  // more red than the tile
  EXPECT_TRUE(near(canvas.at(70, 90), uitest::kGreen));
  board.selection.clear();

  // Remove the a's: the line through (2, 1) is drawn while the timer runs.
  board.selection = {{1, 1}, {3, 1}};
  board.update();
  ASSERT_EQ(board.pathTimer, 8);
  canvas.clear(0);
  board.draw(canvas);
  EXPECT_EQ(canvas.at(90, 70), uitest::kWhite);
  // The hint (now the b's) in its flash phase is tinted blue.
  board.hintShown = true;
  board.hintFlashOn = true;
  canvas.clear(0);
  board.draw(canvas);
  EXPECT_GT(canvas.at(75, 97) & 0x001F, uitest::kGreen & 0x001F);  // more blue than the tile
  for (int i = 0; i < 8; ++i) board.update();
  board.hintShown = false;
  canvas.clear(0);
  board.draw(canvas);
  EXPECT_NE(canvas.at(90, 70), uitest::kWhite);  // the path is gone with the timer
}

}  // namespace
