// Round: the rules of a round — levels, points, time, aids — over the board
// model. See Round.h.
#include "rules/Round.h"

#include <algorithm>
#include <array>

#include "rules/LittleEndian.h"

namespace {

using littleendian::get32;
using littleendian::get64;
using littleendian::put32;
using littleendian::put64;

// FNV-1a over the bytes: ties the resume record to its saved round and
// tells a damaged record from a whole one.
uint64_t fingerprint(std::span<const uint8_t> bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t b : bytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Limits a resumed round is held to. The file is ours, but a damaged or
// edited one must not carry values that later arithmetic overflows on, or a
// board drawn thousands of pixels off the screen.
constexpr int32_t kLastLevelIndex = Round::kLevelCount - 1;
constexpr int32_t kMaxAids = 9999;
constexpr int32_t kMaxScore = 999999999;
constexpr int32_t kMaxOriginPixels = 320;

// The resume record: a mark, the saved round's fingerprint, the generator,
// the current unit, the game frame, and the fingerprint of all before it.
constexpr std::array<uint8_t, 4> kResumeMark = {'K', 'R', 'N', '1'};
constexpr std::size_t kResumeSavedAt = 4;
constexpr std::size_t kResumeStateAt = 12;
constexpr std::size_t kResumeIncrementAt = 20;
constexpr std::size_t kResumeUnitAt = 28;
constexpr std::size_t kResumeFrameAt = 32;
constexpr std::size_t kResumeCheckAt = 40;

}  // namespace

int32_t Round::unitFramesFor(int32_t difficulty) {
  switch (difficulty) {
    case 0: return 45;  // 500 ms
    case 2: return 82;  // 900 ms
    default: return 55;  // 600 ms
  }
}

void Round::start(uint64_t seed, int32_t newDifficulty) {
  random.seed(seed);
  difficulty = newDifficulty;
  level = 0;
  score = 0;
  total = 0;
  remaining = kFullTime;
  // A fresh round loses its first unit at its first frame of play.
  unitFrames = 0;
  flashOn = false;
  hints = kStartAids;
  shuffles = kStartAids;
  state = State::Playing;
  clockRunning = false;
  reshufflePending = false;
  frame = 0;
  pathTimer = 0;
  pairRemoved = false;
  deal();
}

void Round::deal() {
  board.deal(difficulty, random);
  selection.clear();
  // A hint belongs to the board it was bought for.
  hintShown = false;
}

bool Round::apply(const RoundAction& action) {
  using Kind = RoundAction::Kind;
  switch (action.kind) {
    case Kind::Tap: return tap(action.column, action.row);
    case Kind::StepBoard: return stepBoard();
    case Kind::LetGo: return letGo();
    case Kind::Hint: return useHint();
    case Kind::Shuffle: return askShuffle();
    case Kind::Reshuffle: return reshuffle();
    case Kind::ClockOn:
    case Kind::ClockOff: {
      const bool running = action.kind == Kind::ClockOn;
      const bool changed = clockRunning != running;
      setClockRunning(running);
      return changed;
    }
    case Kind::PairTime: return creditPairTime();
    case Kind::EndLevel: return endLevel();
    case Kind::BonusUnit: return moveUnitToTotal();
    case Kind::NextLevel: return nextLevel();
    case Kind::Finish: return finish();
    case Kind::Lose: return lose();
    case Kind::Away: return away();
  }
  return false;
}

// ---------------------------------------------------------------------------
// The board in play

bool Round::tapRule(int column, int row) {
  if (state != State::Playing) return false;
  const CellPos tapped{column, row};
  if (!board.inside(tapped)) return false;
  const int32_t kind = board.at(column, row);
  if (selection.size() % 2 == 1) {
    const CellPos waiting = selection.back();
    if (tapped == waiting) {
      selection.pop_back();  // tapped again: let go
    } else if (kind < 0) {
      return false;  // an empty cell neither pairs nor lets go
    } else if (kind == board.at(waiting.column, waiting.row)) {
      selection.push_back(tapped);
    } else {
      selection.pop_back();  // another picture: the waiting tile is let go too
    }
    return true;
  }
  if (kind < 0) return false;
  selection.push_back(tapped);
  return true;
}

bool Round::stepBoardRule() {
  if (pathTimer > 0) --pathTimer;
  if (selection.size() < 2 || pathTimer != 0) return false;
  const CellPos a = selection[0];
  const CellPos b = selection[1];
  selection.erase(selection.begin(), selection.begin() + 2);
  // A pair queued while an earlier line was showing may have been changed by
  // that removal or by the tiles moving since: it is only taken while its
  // cells still hold two equal tiles, else it is dropped like a pair that
  // does not connect.
  if (!board.inside(a) || !board.inside(b) || a == b) return false;
  const int32_t kind = board.at(a.column, a.row);
  if (kind < 0 || board.at(b.column, b.row) != kind) return false;
  if (!board.canConnect(a.column, a.row, b.column, b.row, true)) return false;

  pathTimer = kPathUpdates;
  lastPairA = a;
  lastPairB = b;
  score += pairPoints();
  board.at(a.column, a.row) = BoardModel::kEmpty;
  board.at(b.column, b.row) = BoardModel::kEmpty;
  hintShown = false;
  pairRemoved = true;
  board.slideTiles(level);
  if (!board.findMove()) {
    if (board.isEmpty()) {
      board.cleared = true;
    } else {
      board.stuck = true;
    }
  }
  return true;
}

bool Round::letGoRule() {
  if (selection.empty()) return false;
  selection.clear();
  return true;
}

bool Round::useHintRule() {
  if (state != State::Playing || hints == 0 || hintShown) return false;
  --hints;
  hintShown = true;
  return true;
}

bool Round::askShuffleRule() {
  if (state != State::Playing || shuffles <= 0) return false;
  --shuffles;
  reshufflePending = true;
  return true;
}

bool Round::reshuffleRule() {
  if (!reshufflePending) return false;
  reshufflePending = false;
  // A shuffle asked for just as the last pair went finds nothing to
  // shuffle; the board comes back empty and the level ends as usual.
  if (!board.isEmpty()) board.shuffle(random);
  return true;
}

// ---------------------------------------------------------------------------
// Time and levels

bool Round::creditPairTimeRule() {
  if (!pairRemoved) return false;
  pairRemoved = false;
  remaining = std::min(remaining + kTimePerPair, kFullTime);
  return true;
}

bool Round::endLevelRule() {
  if (state != State::Playing || !board.cleared) return false;
  score += 10 * shuffles;
  score += 10 * hints;
  if (level + 1 >= kLevelCount) {
    state = State::Finished;
    return true;
  }
  state = State::LevelCleared;
  total = score;
  ++shuffles;
  ++hints;
  return true;
}

bool Round::moveUnitToTotalRule() {
  if (state != State::LevelCleared || remaining <= 0) return false;
  --remaining;
  flashOn = true;
  total += timeBonusPerUnit();
  return true;
}

bool Round::nextLevelRule() {
  if (state != State::LevelCleared) return false;
  while (remaining > 0) moveUnitToTotalRule();
  score = total;
  ++level;
  state = State::Playing;
  deal();
  remaining = kFullTime;
  return true;
}

bool Round::finishRule() {
  if (state != State::Finished || remaining <= 0) return false;
  while (remaining > 0) {
    --remaining;
    flashOn = true;
    score += timeBonusPerUnit();
  }
  return true;
}

bool Round::loseRule() {
  if (state != State::Playing) return false;
  state = State::Lost;
  return true;
}

void Round::advanceRule(uint32_t frames) {
  frame += frames;
  if (!clockRunning) return;
  for (uint32_t i = 0; i < frames && remaining > 0; ++i) clockFrame();
}

void Round::clockFrame() {
  const int32_t unit = unitFramesFor(difficulty);
  if (unitFrames > 0) {
    --unitFrames;
    flashOn = unitFrames / (unit / 2) != 0;
  } else {
    --remaining;
    unitFrames += unit;
  }
}

int32_t Round::pairPoints() const {
  switch (difficulty) {
    case 0: return 3;
    case 1: return level + 5;
    case 2: return 2 * level + 15;
    default: return 0;
  }
}

int32_t Round::timeBonusPerUnit() const {
  switch (difficulty) {
    case 0: return 3;
    case 1: return 2 * (level + 5);
    case 2: return 4 * (level + 5);
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Saved round

bool Round::saveTo(std::span<uint8_t> out) const {
  if (out.size() < kRoundSize) return false;
  put32(out, 0, static_cast<uint32_t>(level));
  put32(out, 4, static_cast<uint32_t>(remaining));
  put32(out, 8, static_cast<uint32_t>(score));
  put32(out, 12, static_cast<uint32_t>(shuffles));
  put32(out, 16, static_cast<uint32_t>(hints));
  return board.saveTo(out.subspan(20));
}

void Round::loadFrom(std::span<const uint8_t> saved, std::span<const uint8_t> resume) {
  saved = saved.first(std::min(saved.size(), kRoundSize));
  int32_t newLevel = 0;
  int32_t newRemaining = kFullTime;
  int32_t newScore = 0;
  int32_t newShuffles = kStartAids;
  int32_t newHints = kStartAids;
  // A field the file does not hold takes the fresh round's value.
  get32(saved, 0, newLevel);
  get32(saved, 4, newRemaining);
  get32(saved, 8, newScore);
  get32(saved, 12, newShuffles);
  get32(saved, 16, newHints);
  level = std::clamp(newLevel, 0, kLastLevelIndex);
  score = std::clamp(newScore, 0, kMaxScore);
  remaining = std::clamp(newRemaining, 0, kFullTime);
  shuffles = std::clamp(newShuffles, 0, kMaxAids);
  hints = std::clamp(newHints, 0, kMaxAids);

  const std::span<const uint8_t> record = saved.size() > 20 ? saved.subspan(20) : std::span<const uint8_t>();
  // An origin far off the screen keeps the fresh deal's; the board checks
  // the layout and the cells itself.
  const auto originOk = [&](std::size_t at) {
    int32_t v = 0;
    if (!get32(record, at, v)) return true;
    const int32_t limit = kMaxOriginPixels * 65536;
    return v >= -limit && v <= limit;
  };
  if (originOk(0) && originOk(4)) board.loadFrom(record);
  // The file keeps no difficulty, but each difficulty has its own layout:
  // the round goes on with its own points, time units and next layouts.
  if (const int layoutDifficulty = BoardModel::difficultyOfLayout(board.columns, board.rows); layoutDifficulty >= 0) {
    difficulty = layoutDifficulty;
  }

  // The generator and the current unit as they stood, when the record
  // beside the file is whole and belongs to these bytes; else the fresh
  // seed start drew and a whole unit.
  const bool resumeWhole = resume.size() == kResumeSize &&
                           std::equal(kResumeMark.begin(), kResumeMark.end(), resume.begin()) &&
                           get64(resume, kResumeCheckAt) == fingerprint(resume.first(kResumeCheckAt)) &&
                           get64(resume, kResumeSavedAt) == fingerprint(saved);
  unitFrames = unitFramesFor(difficulty);
  if (resumeWhole) {
    random.restore(get64(resume, kResumeStateAt), get64(resume, kResumeIncrementAt));
    int32_t unit = 0;
    get32(resume, kResumeUnitAt, unit);
    unitFrames = std::clamp(unit, 0, unitFramesFor(difficulty));
    frame = get64(resume, kResumeFrameAt);
  }

  // An empty board is a level cleared just before the save: the level's
  // end comes once play goes on. A board without a move gets the shuffle it
  // was owed.
  board.cleared = board.isEmpty();
  board.stuck = false;
  if (!board.cleared && !board.findMove()) board.shuffle(random);
}

std::vector<uint8_t> Round::saveResume(std::span<const uint8_t> saved) const {
  std::vector<uint8_t> out(kResumeSize);
  std::copy(kResumeMark.begin(), kResumeMark.end(), out.begin());
  put64(out, kResumeSavedAt, fingerprint(saved.first(std::min(saved.size(), kRoundSize))));
  put64(out, kResumeStateAt, random.state());
  put64(out, kResumeIncrementAt, random.increment());
  put32(out, kResumeUnitAt, static_cast<uint32_t>(unitFrames));
  put64(out, kResumeFrameAt, frame);
  put64(out, kResumeCheckAt, fingerprint(std::span<const uint8_t>(out).first(kResumeCheckAt)));
  return out;
}

std::string Round::savedRoundFault(std::span<const uint8_t> saved) {
  if (saved.size() < kRoundSize) {
    return "it is cut short (" + std::to_string(saved.size() + 1) + " of " + std::to_string(kRoundSize + 1) +
           " bytes)";
  }
  const auto at = [&](std::size_t offset) {
    int32_t value = 0;
    get32(saved, offset, value);
    return value;
  };
  constexpr std::size_t kBoardAt = BoardModel::kRecordOffset - 1;  // the round starts after the flag
  const int32_t columns = at(kBoardAt + 8);
  const int32_t rows = at(kBoardAt + 12);
  if (BoardModel::difficultyOfLayout(columns, rows) < 0) {
    return "its board of " + std::to_string(columns) + " x " + std::to_string(rows) + " cells is none of the game's";
  }
  // Every kind is dealt four times and leaves in pairs.
  std::array<int, BoardModel::kKindCount> counts{};
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      const int32_t kind = at(kBoardAt + 16 + 4 * static_cast<std::size_t>(row * BoardModel::kGridColumns + column));
      if (kind < 0) continue;
      if (kind >= BoardModel::kKindCount) return "it holds a tile of unknown kind " + std::to_string(kind);
      ++counts[kind];
    }
  }
  for (int kind = 0; kind < BoardModel::kKindCount; ++kind) {
    if (counts[kind] % 2 != 0 || counts[kind] > 4) {
      return "its tiles of kind " + std::to_string(kind) + " number " + std::to_string(counts[kind]) +
             ", not 0, 2 or 4";
    }
  }
  return {};
}
