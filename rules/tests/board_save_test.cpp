// The board's record in the saved round: its bytes, the round trip, files
// that end early, and records that would reach outside the grid.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "board_fixture.h"

namespace {

constexpr size_t kRoundSize = 677;  // the whole saved-round file

void putInt(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

std::vector<uint8_t> recordOf(const BoardModel& board) {
  std::vector<uint8_t> bytes(BoardModel::kRecordSize);
  EXPECT_TRUE(board.saveTo(bytes));
  return bytes;
}

void expectSameBoard(const BoardModel& actual, const boardtest::Snapshot& expected) {
  EXPECT_EQ(actual.originX, expected.originX);
  EXPECT_EQ(actual.originY, expected.originY);
  EXPECT_EQ(actual.columns, expected.columns);
  EXPECT_EQ(actual.rows, expected.rows);
  EXPECT_EQ(actual.grid, expected.grid);
}

TEST(BoardSave, WritesTheRecordAtItsPlaceInTheRoundFile) {
  BoardModel board;
  boardtest::dealAt(board, 1);
  board.grid[1 * 10 + 1] = 17;
  board.grid[15 * 10 + 9] = -1;
  std::vector<uint8_t> image(kRoundSize + 8, 0xab);
  ASSERT_TRUE(board.saveTo(std::span(image).subspan(BoardModel::kRecordOffset)));

  for (size_t i = 0; i < BoardModel::kRecordOffset; ++i) EXPECT_EQ(image[i], 0xab) << "byte " << i;
  for (size_t i = kRoundSize; i < image.size(); ++i) EXPECT_EQ(image[i], 0xab) << "byte " << i;
  const std::vector<uint8_t> head(image.begin() + 21, image.begin() + 37);
  EXPECT_EQ(head, (std::vector<uint8_t>{0, 0, 30, 0, 0, 0, 20, 0, 9, 0, 0, 0, 14, 0, 0, 0}));
  // Cell (1, 1) is entry 11, at byte 37 + 44; the last cell ends the file.
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 81, image.begin() + 85), (std::vector<uint8_t>{17, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 37, image.begin() + 41),
            (std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff}));
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 673, image.begin() + 677),
            (std::vector<uint8_t>{0xff, 0xff, 0xff, 0xff}));
}

TEST(BoardSave, RefusesARecordTooShort) {
  BoardModel board;
  boardtest::dealAt(board, 0);
  std::vector<uint8_t> bytes(BoardModel::kRecordSize - 1, 0x5a);
  EXPECT_FALSE(board.saveTo(bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>(BoardModel::kRecordSize - 1, 0x5a));
}

// Everything comes back, the cells beyond the layout and odd empty values
// included, and the hint is searched again.
TEST(BoardSave, RoundTripRestoresTheBoardAndItsHint) {
  BoardModel saved;
  boardtest::dealAt(saved, 0);
  saved.originX = boardtest::pixels(-7) + 3;
  saved.grid[2 * 10 + 3] = -1;
  saved.grid[4 * 10 + 5] = -1;
  saved.grid[13 * 10 + 9] = -3;  // beyond the 8 x 12 layout
  const bool savedHasMove = saved.findMove();

  BoardModel loaded;
  boardtest::dealAt(loaded, 2, 5000);
  EXPECT_EQ(loaded.loadFrom(recordOf(saved)), savedHasMove);
  expectSameBoard(loaded, boardtest::snapshot(saved));
  EXPECT_EQ(loaded.hintA, saved.hintA);
  EXPECT_EQ(loaded.hintB, saved.hintB);
}

// A file that ends early: every field wholly present is taken, the rest
// keep the fresh deal's values; bytes past the record are ignored.
TEST(BoardSave, RecordThatEndsEarlyKeepsTheMissingFields) {
  BoardModel savedBoard;
  boardtest::dealAt(savedBoard, 2);
  BoardModel freshBoard;
  boardtest::dealAt(freshBoard, 0);
  const boardtest::Snapshot saved = boardtest::snapshot(savedBoard);
  const boardtest::Snapshot fresh = boardtest::snapshot(freshBoard);
  std::vector<uint8_t> bytes = recordOf(savedBoard);
  bytes.resize(BoardModel::kRecordSize + 40, 0x11);  // whatever follows the record

  for (size_t length : {0, 3, 4, 7, 8, 11, 12, 15, 16, 17, 19, 20, 23, 100, 655, 656, 696}) {
    SCOPED_TRACE("length " + std::to_string(length));
    boardtest::Snapshot expected = fresh;
    if (length >= 4) expected.originX = saved.originX;
    if (length >= 8) expected.originY = saved.originY;
    if (length >= 12) expected.columns = saved.columns;
    if (length >= 16) expected.rows = saved.rows;
    for (size_t i = 0; i < BoardModel::kCellCount; ++i)
      if (length >= 16 + 4 * i + 4) expected.grid[i] = saved.grid[i];

    BoardModel loaded;
    boardtest::restore(loaded, fresh);
    const bool result = loaded.loadFrom(std::span(bytes).first(length));
    expectSameBoard(loaded, expected);
    BoardModel reference;
    boardtest::restore(reference, expected);
    EXPECT_EQ(result, reference.findMove());
  }
}

// Records that would send the board's loops outside its 160 cells, or hold
// a kind with no picture, are refused whole: the fresh deal stays.
TEST(BoardSave, RefusesRecordsOutsideTheGrid) {
  struct Hostile {
    const char* name;
    size_t at;
    int32_t value;
    size_t length;
  };
  const Hostile cases[] = {
      {"11 columns", 8, 11, BoardModel::kRecordSize},
      {"17 rows", 12, 17, BoardModel::kRecordSize},
      {"negative columns", 8, -1, BoardModel::kRecordSize},
      {"negative rows", 12, -2, BoardModel::kRecordSize},
      {"huge columns", 8, INT_MAX, BoardModel::kRecordSize},
      {"most negative rows", 12, INT_MIN, BoardModel::kRecordSize},
      {"11 columns, file ends after them", 8, 11, 12},
      {"kind 28", 16 + 4 * 25, 28, BoardModel::kRecordSize},
      {"huge kind beyond the layout", 16 + 4 * 159, INT_MAX, BoardModel::kRecordSize},
  };
  BoardModel saved;
  boardtest::dealAt(saved, 1);
  BoardModel freshBoard;
  boardtest::dealAt(freshBoard, 2);
  const boardtest::Snapshot fresh = boardtest::snapshot(freshBoard);
  for (const Hostile& h : cases) {
    SCOPED_TRACE(h.name);
    std::vector<uint8_t> bytes = recordOf(saved);
    putInt(bytes, h.at, h.value);
    bytes.resize(h.length);
    BoardModel loaded;
    boardtest::restore(loaded, fresh);
    EXPECT_TRUE(loaded.loadFrom(bytes));  // the fresh deal has a move
    expectSameBoard(loaded, fresh);
  }
}

// The limits themselves are fine, as is any negative value in a cell.
TEST(BoardSave, AcceptsEveryLayoutInsideTheGrid) {
  BoardModel freshBoard;
  boardtest::dealAt(freshBoard, 1);
  const boardtest::Snapshot fresh = boardtest::snapshot(freshBoard);
  for (auto [columns, rows] : {std::pair{10, 16}, std::pair{0, 0}, std::pair{10, 0}, std::pair{1, 16}}) {
    BoardModel saved;
    boardtest::dealAt(saved, 2);
    saved.columns = columns;
    saved.rows = rows;
    saved.grid[3 * 10 + 3] = INT_MIN;
    BoardModel loaded;
    boardtest::restore(loaded, fresh);
    loaded.loadFrom(recordOf(saved));
    expectSameBoard(loaded, boardtest::snapshot(saved));
  }
}

// loadFrom ends with the move search: a board without a move answers false
// and keeps the hint; the hint is not taken from the file.
TEST(BoardSave, AnswersWithTheMoveSearch) {
  BoardModel stuckBoard;
  boardtest::load(stuckBoard, {"cdefghi", "jakblam", "nopqrst"});
  BoardModel loaded;
  boardtest::dealAt(loaded, 0);
  loaded.hintA = {2, 3};
  loaded.hintB = {4, 5};
  EXPECT_FALSE(loaded.loadFrom(recordOf(stuckBoard)));
  EXPECT_EQ(loaded.hintA, (CellPos{2, 3}));
  EXPECT_EQ(loaded.hintB, (CellPos{4, 5}));

  BoardModel open;
  boardtest::load(open, {"......", ".b..a.", ".c.ca.", "......"});
  EXPECT_TRUE(loaded.loadFrom(recordOf(open)));
  EXPECT_EQ(loaded.hintA, (CellPos{4, 1}));
  EXPECT_EQ(loaded.hintB, (CellPos{4, 2}));
}

}  // namespace
