// The board as an element over the round: taps handed to the round's tap
// rule, the pair the round takes with its path, bursts, sound and points,
// the flags the game screen reads, the hint flash and the drawing of tiles,
// path, hint and selection.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/AppGameContext.h"
#include "game_test_support.h"
#include "media/Canvas.h"
#include "rules/Round.h"
#include "rules/tests/board_fixture.h"

using boardtest::load;
using boardtest::picture;
using gametest::GameGlobals;

namespace {

class BoardElementTest : public GameGlobals {
 protected:
  void SetUp() override {
    GameGlobals::SetUp();
    round_.start(7, 0);
    board_ = std::make_unique<Board>(appContext(), 0, 20, round_);
  }
  // A Shown board in play (the round's clock running) holding the picture
  // at the screen's origin (40, 40).
  Board& shown(const boardtest::Picture& rows) {
    load(round_.board, rows);
    round_.board.originX = toFixed(40);
    round_.board.originY = toFixed(40);
    round_.pathTimer = 0;
    round_.board.cleared = false;
    round_.board.stuck = false;
    round_.clockRunning = true;
    board_->becomeShown();
    return *board_;
  }
  void tapCell(int column, int row) {
    gPenX = toFixed(40 + column * 20 + 10);
    gPenY = toFixed(40 + row * 20 + 10);
    board_->onPenDown(gPenX, gPenY);
  }
  int blasts() const { return platform_.count("blast.wav"); }

  Round round_;
  std::unique_ptr<Board> board_;
};

// The pen names the cell it is on, its whole 20 x 20 pixels from the
// board's origin, and the round's tap rule (rules/tests/round_board_test)
// decides: a tile waits, the same tile again lets it go, its partner
// completes the pair.
TEST_F(BoardElementTest, ThePenHandsTheCellUnderItToTheRound) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pens;  // pixels
    std::vector<CellPos> selection;
  };
  // Row 1: a a b, with the border ring empty; cell (1, 1) spans x 60..79, y 60..79.
  const std::vector<Case> cases = {
      {"top-left pixel of a tile", {{60, 60}}, {{1, 1}}},
      {"bottom-right pixel of a tile", {{79, 79}}, {{1, 1}}},
      {"the same tile again lets go", {{60, 60}, {79, 79}}, {}},
      {"its partner completes the pair", {{61, 75}, {80, 60}}, {{1, 1}, {2, 1}}},
      {"the ring above is empty", {{65, 59}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown({".....", ".aab.", "....."});
    round_.selection.clear();
    for (const auto& [x, y] : c.pens) {
      gPenX = toFixed(x);
      gPenY = toFixed(y);
      board_->onPenDown(gPenX, gPenY);
    }
    EXPECT_EQ(round_.selection, c.selection);
  }
}

TEST_F(BoardElementTest, TapsOutsideTheLayoutOrBeforeShownAreIgnored) {
  shown({"....", ".aa.", "...."});
  gPenX = toFixed(40 + 4 * 20 + 5);  // column 4: past the layout's 4 columns
  gPenY = toFixed(50);
  board_->onPenDown(gPenX, gPenY);
  EXPECT_TRUE(round_.selection.empty());
  EXPECT_FALSE(board_->containsPen(gPenX, gPenY));
  gPenX = toFixed(40 + 3 * 20 + 19);
  gPenY = toFixed(40 + 2 * 20 + 19);
  EXPECT_TRUE(board_->containsPen(gPenX, gPenY));
  gPenY = toFixed(39);
  EXPECT_FALSE(board_->containsPen(gPenX, gPenY));

  board_->becomeEntering();
  tapCell(1, 1);
  EXPECT_TRUE(round_.selection.empty());
}

TEST_F(BoardElementTest, ConnectedPairIsRemovedWithPathBurstsSoundAndPoints) {
  shown({".....", ".a.a.", ".bcbc", "....."});
  round_.hintShown = true;
  round_.score = 10;
  tapCell(1, 1);
  tapCell(3, 1);
  board_->update();
  EXPECT_EQ(boardtest::at(round_.board, 1, 1), BoardModel::kEmpty);
  EXPECT_EQ(boardtest::at(round_.board, 3, 1), BoardModel::kEmpty);
  EXPECT_EQ(round_.pathTimer, 8);
  ASSERT_EQ(round_.board.path.size(), 1u);
  EXPECT_EQ(round_.board.path[0].column, 2);
  EXPECT_EQ(blasts(), 1);
  EXPECT_EQ(round_.score, 13);  // difficulty 0: 3 a pair
  EXPECT_TRUE(round_.pairRemoved);
  EXPECT_FALSE(round_.hintShown);
  EXPECT_EQ(board_->firstBlast.life(), 16);
  EXPECT_EQ(board_->firstBlast.particles()[0].x, toFixed(60));
  EXPECT_EQ(board_->secondBlast.particles()[0].x, toFixed(100));
  EXPECT_TRUE(round_.selection.empty());
  EXPECT_FALSE(round_.board.cleared);
  EXPECT_FALSE(round_.board.stuck);
}

TEST_F(BoardElementTest, EqualTilesThatCannotConnectAreLetGoWithoutSoundOrPoints) {
  shown({"#####", "#a#a#", "#####"});
  tapCell(1, 1);
  tapCell(3, 1);
  board_->update();
  EXPECT_TRUE(round_.selection.empty());
  EXPECT_EQ(boardtest::at(round_.board, 1, 1), 0);
  EXPECT_EQ(blasts(), 0);
  EXPECT_EQ(round_.score, 0);
  EXPECT_FALSE(round_.pairRemoved);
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
  EXPECT_EQ(round_.selection.size(), 2u);  // timer 8 -> 1, still showing
  EXPECT_EQ(blasts(), 1);
  board_->update();  // timer reaches 0 and the pair is taken in the same update
  EXPECT_EQ(blasts(), 2);
  EXPECT_TRUE(round_.board.cleared);
  EXPECT_FALSE(round_.board.stuck);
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
  EXPECT_TRUE(round_.selection.empty());
  EXPECT_EQ(blasts(), 1);  // nothing removed for the stale pair
  EXPECT_EQ(boardtest::at(round_.board, 3, 1), 0);
  EXPECT_EQ(boardtest::at(round_.board, 4, 1), 0);
}

TEST_F(BoardElementTest, LastPairClearsTheBoardAndATrappedRestIsStuck) {
  shown({"....", ".aa.", "...."});
  tapCell(1, 1);
  tapCell(2, 1);
  board_->update();
  EXPECT_TRUE(round_.board.cleared);
  EXPECT_FALSE(round_.board.stuck);

  round_.board.cleared = false;
  // b b go; the c's and d's block each other in a square.
  shown({"......", ".bbcd.", "...dc.", "......"});
  round_.board.originX = toFixed(40);
  tapCell(1, 1);
  tapCell(2, 1);
  board_->update();
  EXPECT_EQ(blasts(), 2);
  EXPECT_TRUE(round_.board.stuck);
  EXPECT_FALSE(round_.board.cleared);
}

TEST_F(BoardElementTest, TilesOfTheLevelMoveBeforeTheNextHintIsFound) {
  round_.level = 2;  // tiles above a removed tile fall into its place
  shown({"....", ".b..", ".a..", ".a..", "...."});
  tapCell(1, 2);
  tapCell(1, 3);
  board_->update();
  EXPECT_EQ(picture(round_.board), (boardtest::Picture{"....", "....", "....", ".b..", "...."}));
}

TEST_F(BoardElementTest, HintFlashFlipsAfterElevenUpdatesThenEveryTen) {
  shown({"......", ".a..a.", "......"});
  round_.hintShown = true;
  std::vector<int> flips;
  bool last = board_->hintFlashOn;
  for (int i = 1; i <= 31; ++i) {
    board_->update();
    if (board_->hintFlashOn != last) flips.push_back(i);
    last = board_->hintFlashOn;
  }
  EXPECT_EQ(flips, (std::vector<int>{11, 21, 31}));
}

// A hint belongs to the board it was bought for: after a new deal the next
// hint flashes from the start again, first flip after eleven updates.
TEST_F(BoardElementTest, ANewDealStartsTheHintFlashAfresh) {
  shown({"......", ".a..a.", "......"});
  round_.hintShown = true;
  for (int i = 0; i < 15; ++i) board_->update();
  ASSERT_TRUE(board_->hintFlashOn);
  round_.board.cleared = true;
  round_.state = Round::State::LevelCleared;
  ASSERT_TRUE(round_.nextLevel());
  board_->becomeShown();
  round_.hintShown = true;
  std::vector<int> flips;
  bool last = false;
  for (int i = 1; i <= 11; ++i) {
    board_->update();
    if (board_->hintFlashOn != last) flips.push_back(i);
    last = board_->hintFlashOn;
  }
  EXPECT_EQ(flips, (std::vector<int>{11}));
}

TEST_F(BoardElementTest, StartEmptiesTheSelectionInEveryState) {
  shown({"....", ".aa.", "...."});
  tapCell(1, 1);
  board_->start();  // Shown: no state change, but the selection goes
  EXPECT_TRUE(round_.selection.empty());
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
  Round round;
  round.start(3, 0);
  Board board(appContext(), 0, 20, round);
  load(round.board, {".....", ".a.a.", ".bb..", "....."});
  round.board.originX = toFixed(40);
  round.board.originY = toFixed(40);
  Canvas canvas(0, 0);

  // Half-way through the fade the tiles are half strong, and nothing else
  // is drawn even with a selection.
  board.becomeEntering();
  for (int i = 0; i < 11; ++i) board.update();
  round.selection = {{1, 1}};
  canvas.clear(0);
  board.draw(canvas);
  const uint16_t faded = canvas.at(70, 70);
  EXPECT_NE(faded, uitest::kGreen);
  EXPECT_NE(faded, 0);
  const uint16_t fadedNeighbour = canvas.at(70, 90);  // (1, 2), never selected
  EXPECT_EQ(faded, fadedNeighbour);                    // so no selection was drawn

  round.selection.clear();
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
  round.selection = {{1, 1}};
  canvas.clear(0);
  board.draw(canvas);
  EXPECT_GT(canvas.at(70, 70) >> 11, uitest::kGreen >> 11);  // more red than the tile
  EXPECT_TRUE(near(canvas.at(70, 90), uitest::kGreen));
  round.selection.clear();

  // Remove the a's: the line through (2, 1) is drawn while the timer runs.
  round.selection = {{1, 1}, {3, 1}};
  board.update();
  ASSERT_EQ(round.pathTimer, 8);
  canvas.clear(0);
  board.draw(canvas);
  EXPECT_EQ(canvas.at(90, 70), uitest::kWhite);
  // The hint (now the b's) in its flash phase is tinted blue.
  round.hintShown = true;
  board.hintFlashOn = true;
  canvas.clear(0);
  board.draw(canvas);
  EXPECT_GT(canvas.at(75, 97) & 0x001F, uitest::kGreen & 0x001F);  // more blue than the tile
  for (int i = 0; i < 8; ++i) board.update();
  round.hintShown = false;
  canvas.clear(0);
  board.draw(canvas);
  EXPECT_NE(canvas.at(90, 70), uitest::kWhite);  // the path is gone with the timer
}

}  // namespace
