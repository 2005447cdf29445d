// The round in the saved-round file and the resume record beside it: the
// bytes, the round trip, files that end early or hold what play cannot
// reach, and a resume record that is missing, damaged or not this file's.
#include <gtest/gtest.h>

#include <vector>

#include "board_fixture.h"
#include "rules/Round.h"

namespace {

std::vector<uint8_t> savedBytes(const Round& round) {
  std::vector<uint8_t> bytes(Round::kRoundSize);
  EXPECT_TRUE(round.saveTo(bytes));
  return bytes;
}

void putInt(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// A round some way in: level 4, 90 units, score 850, 2 shuffles, 6 hints,
// a few pairs gone, the clock half through a unit.
Round playedRound(int32_t difficulty) {
  Round round;
  round.start(31, difficulty);
  round.setClockRunning(true);
  round.advance(20);
  round.level = 3;
  round.remaining = 90;
  round.score = 850;
  round.shuffles = 2;
  round.hints = 6;
  for (int i = 0; i < 3; ++i) {
    round.board.findMove();
    round.board.at(round.board.hintA.column, round.board.hintA.row) = BoardModel::kEmpty;
    round.board.at(round.board.hintB.column, round.board.hintB.row) = BoardModel::kEmpty;
  }
  round.askShuffle();
  round.reshuffle();  // the generator has moved on from the deal
  return round;
}

TEST(RoundSaved, WritesTheFiveValuesThenTheBoard) {
  const Round round = playedRound(1);
  const std::vector<uint8_t> bytes = savedBytes(round);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20),
            (std::vector<uint8_t>{3, 0, 0, 0, 90, 0, 0, 0, 0x52, 3, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0}));
  std::vector<uint8_t> record(BoardModel::kRecordSize);
  round.board.saveTo(record);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.end()), record);
  std::vector<uint8_t> tooShort(Round::kRoundSize - 1, 7);
  EXPECT_FALSE(round.saveTo(tooShort));
  EXPECT_EQ(tooShort, std::vector<uint8_t>(Round::kRoundSize - 1, 7));
}

// With its resume record the round goes on exactly where it stood: the
// same deals and shuffles ahead, the same frames left of the unit.
TEST(RoundSaved, WithItsResumeRecordTheRoundGoesOnAsIfNeverLeft) {
  for (int32_t difficulty : {0, 1, 2}) {
    SCOPED_TRACE("difficulty " + std::to_string(difficulty));
    const Round saved = playedRound(difficulty);
    const std::vector<uint8_t> bytes = savedBytes(saved);
    const std::vector<uint8_t> resume = saved.saveResume(bytes);
    ASSERT_EQ(resume.size(), Round::kResumeSize);

    Round loaded;
    loaded.start(999, 0);  // a fresh round of another seed and difficulty
    loaded.loadFrom(bytes, resume);
    EXPECT_EQ(loaded.difficulty, difficulty);
    EXPECT_EQ(loaded.level, 3);
    EXPECT_EQ(loaded.remaining, 90);
    EXPECT_EQ(loaded.score, 850);
    EXPECT_EQ(loaded.shuffles, 1);
    EXPECT_EQ(loaded.hints, 6);
    EXPECT_EQ(loaded.board.grid, saved.board.grid);
    EXPECT_EQ(loaded.random, saved.random);
    EXPECT_EQ(loaded.unitFrames, saved.unitFrames);
    EXPECT_EQ(loaded.frame, saved.frame);

    // What comes next is the same in both.
    Round goOn = saved;
    goOn.askShuffle();
    goOn.reshuffle();
    loaded.askShuffle();
    loaded.reshuffle();
    EXPECT_EQ(loaded.board.grid, goOn.board.grid);
  }
}

// Without the record, with a damaged one, or with one written for other
// bytes, the round still resumes: the fresh seed's generator and a whole
// unit.
TEST(RoundSaved, AResumeRecordThatDoesNotFitIsSetAside) {
  const Round saved = playedRound(2);
  const std::vector<uint8_t> bytes = savedBytes(saved);
  const std::vector<uint8_t> resume = saved.saveResume(bytes);
  std::vector<uint8_t> otherBytes = bytes;
  otherBytes[8] ^= 1;  // another score
  struct Case {
    const char* name;
    std::vector<uint8_t> record;
  };
  std::vector<Case> cases = {{"missing", {}}, {"cut short", {resume.begin(), resume.end() - 1}},
                             {"one more byte", resume}, {"for another file", saved.saveResume(otherBytes)}};
  cases[2].record.push_back(0);
  for (size_t flipped = 0; flipped < resume.size(); flipped += 5) {
    std::vector<uint8_t> damaged = resume;
    damaged[flipped] ^= 0x10;
    cases.push_back({"a byte changed", damaged});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Round loaded;
    loaded.start(999, 2);
    const Pcg32 freshRandom = loaded.random;
    loaded.loadFrom(bytes, c.record);
    EXPECT_EQ(loaded.board.grid, saved.board.grid);
    EXPECT_EQ(loaded.random, freshRandom);
    EXPECT_EQ(loaded.unitFrames, Round::unitFramesFor(2));
    EXPECT_EQ(loaded.score, 850);
  }
}

// A file that ends early: what it holds is taken, the rest is the fresh
// round's.
TEST(RoundSaved, AFileThatEndsEarlyKeepsTheFreshValues) {
  const Round saved = playedRound(0);
  const std::vector<uint8_t> bytes = savedBytes(saved);
  for (size_t length : {0, 3, 4, 8, 12, 16, 19, 20, 36, 100}) {
    SCOPED_TRACE("length " + std::to_string(length));
    Round loaded;
    loaded.start(5, 0);
    const auto freshGrid = loaded.board.grid;
    loaded.loadFrom(std::span(bytes).first(length));
    EXPECT_EQ(loaded.level, length >= 4 ? 3 : 0);
    EXPECT_EQ(loaded.remaining, length >= 8 ? 90 : 142);
    EXPECT_EQ(loaded.score, length >= 12 ? 850 : 0);
    EXPECT_EQ(loaded.shuffles, length >= 16 ? 1 : 5);
    EXPECT_EQ(loaded.hints, length >= 20 ? 6 : 5);
    if (length <= 36) {
      EXPECT_EQ(loaded.board.grid, freshGrid);
    }
  }
}

// Values play cannot reach are held to what it can; a saved board of
// another layout brings its difficulty; an empty board ends its level once
// play goes on; a board without a move is shuffled.
TEST(RoundSaved, ValuesAreHeldToWhatPlayCanReach) {
  const Round saved = playedRound(0);
  std::vector<uint8_t> bytes = savedBytes(saved);
  putInt(bytes, 0, 40);
  putInt(bytes, 4, 900);
  putInt(bytes, 8, -5);
  putInt(bytes, 12, 1 << 30);
  putInt(bytes, 16, -1);
  Round loaded;
  loaded.start(5, 2);
  loaded.loadFrom(bytes);
  EXPECT_EQ(loaded.level, 10);
  EXPECT_EQ(loaded.remaining, 142);
  EXPECT_EQ(loaded.score, 0);
  EXPECT_EQ(loaded.shuffles, 9999);
  EXPECT_EQ(loaded.hints, 0);
  EXPECT_EQ(loaded.difficulty, 0);

  // An origin far off the screen keeps the whole fresh board.
  bytes = savedBytes(saved);
  putInt(bytes, 20, boardtest::pixels(400));
  loaded.start(5, 2);
  const auto freshGrid = loaded.board.grid;
  loaded.loadFrom(bytes);
  EXPECT_EQ(loaded.board.grid, freshGrid);
  EXPECT_EQ(loaded.difficulty, 2);

  Round empty = playedRound(1);
  empty.board.grid.fill(BoardModel::kEmpty);
  loaded.start(5, 0);
  loaded.loadFrom(savedBytes(empty));
  EXPECT_TRUE(loaded.board.cleared);
  EXPECT_FALSE(loaded.board.stuck);

  Round trapped = playedRound(0);
  boardtest::load(trapped.board, {"........", ".ab.....", ".ba.....", "........"});
  trapped.board.columns = 8;
  trapped.board.rows = 12;
  ASSERT_FALSE(trapped.board.findMove());
  loaded.start(5, 0);
  loaded.loadFrom(savedBytes(trapped));
  EXPECT_TRUE(loaded.board.findMove());
  EXPECT_FALSE(loaded.board.cleared);
}

TEST(RoundSaved, FaultsOfAFileThatCannotBePlayed) {
  const Round saved = playedRound(1);
  const std::vector<uint8_t> good = savedBytes(saved);
  EXPECT_EQ(Round::savedRoundFault(good), "");
  EXPECT_EQ(Round::savedRoundFault(std::span(good).first(100)), "it is cut short (101 of 677 bytes)");
  std::vector<uint8_t> bytes = good;
  putInt(bytes, 28, 11);
  EXPECT_EQ(Round::savedRoundFault(bytes), "its board of 11 x 14 cells is none of the game's");
  bytes = good;
  putInt(bytes, 36 + 4 * 11, 30);
  EXPECT_EQ(Round::savedRoundFault(bytes), "it holds a tile of unknown kind 30");
  bytes = good;
  int32_t kind = 0;
  for (size_t at = 36; at < bytes.size(); at += 4) {
    if (bytes[at] != 0xff) {
      kind = bytes[at];
      putInt(bytes, at, -1);
      break;
    }
  }
  EXPECT_NE(Round::savedRoundFault(bytes).find("its tiles of kind " + std::to_string(kind)), std::string::npos);
}

}  // namespace
