// Board rule timings against the 11 ms game frame they must fit in: the
// move search on a full board with no move (every equal pair tried, the
// slowest search the game can meet), a whole deal at the largest layout,
// and shuffles of a full board. "calls_per_frame" is how many calls fit in
// one game frame of processor time.
#include <benchmark/benchmark.h>

#include <ctime>

#include "rules/BoardModel.h"
#include "rules/Pcg32.h"

namespace {

constexpr double kFrameSeconds = 0.011;

// Runs the benchmark loop and reports how many calls of the body fit in
// one frame, measured in processor time (the machine may be shared).
template <class Body>
void runAgainstFrame(benchmark::State& state, Body&& body) {
  const std::clock_t start = std::clock();
  for (auto _ : state) body();
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  if (seconds > 0)
    state.counters["calls_per_frame"] = kFrameSeconds * static_cast<double>(state.iterations()) / seconds;
}

// The largest layout, every inner cell full, and no equal pair joined:
// kind = (column + 2 * row) mod 28 never puts equal tiles side by side or
// on one side of the outer inner ring.
void fillWithoutMove(BoardModel& board) {
  Pcg32 random(1);
  board.deal(2, random);
  for (int r = 1; r <= 14; ++r)
    for (int c = 1; c <= 8; ++c) board.grid[r * 10 + c] = ((c - 1) + 2 * (r - 1)) % 28;
}

// Shuffle passes one call makes, counted outside the timed loop: a pass
// draws one number per tile, so the passes are the draws over the tiles.
template <class Call>
double passesPerCall(Pcg32& random, int tiles, Call&& call) {
  constexpr int kCalls = 50;
  uint64_t draws = 0;
  for (int i = 0; i < kCalls; ++i) {
    Pcg32 before = random;
    call();
    while (!(before == random)) {
      before.next();
      ++draws;
    }
  }
  return static_cast<double>(draws) / tiles / kCalls;
}

void BM_FindMoveFullBoardNoMove(benchmark::State& state) {
  BoardModel board;
  fillWithoutMove(board);
  if (board.findMove()) {
    state.SkipWithError("the board has a move");
    return;
  }
  runAgainstFrame(state, [&] { benchmark::DoNotOptimize(board.findMove()); });
}
BENCHMARK(BM_FindMoveFullBoardNoMove);

void BM_FindMoveFreshDeal(benchmark::State& state) {
  BoardModel board;
  Pcg32 random(1);
  board.deal(2, random);
  runAgainstFrame(state, [&] { benchmark::DoNotOptimize(board.findMove()); });
}
BENCHMARK(BM_FindMoveFreshDeal);

void BM_DealDifficulty2(benchmark::State& state) {
  BoardModel board;
  Pcg32 random(1);
  runAgainstFrame(state, [&] {
    board.deal(2, random);
    benchmark::DoNotOptimize(board.grid.data());
  });
  state.counters["passes_per_call"] = passesPerCall(random, 112, [&] { board.deal(2, random); });
}
BENCHMARK(BM_DealDifficulty2);

// A full shuffle of a full difficulty-2 board that starts without a move:
// usually one pass (list, permute, move search) ends it.
void BM_ShuffleFullBoard(benchmark::State& state) {
  BoardModel board;
  fillWithoutMove(board);
  const auto start = board.grid;
  Pcg32 random(1);
  runAgainstFrame(state, [&] {
    board.grid = start;
    board.shuffle(random);
    benchmark::DoNotOptimize(board.grid.data());
  });
  state.counters["passes_per_call"] = passesPerCall(random, 112, [&] {
    board.grid = start;
    board.shuffle(random);
  });
}
BENCHMARK(BM_ShuffleFullBoard);

// The one search the player waits on with a path drawn: a recorded two-turn
// line across the largest board.
void BM_CanConnectTwoTurnsRecorded(benchmark::State& state) {
  BoardModel board;
  Pcg32 random(1);
  board.deal(2, random);
  for (int c = 1; c <= 8; ++c) board.grid[1 * 10 + c] = 0;
  for (int c = 2; c <= 7; ++c) board.grid[1 * 10 + c] = 5;  // a wall between, row 0 above is free
  runAgainstFrame(state, [&] { benchmark::DoNotOptimize(board.canConnect(1, 1, 8, 1, true)); });
}
BENCHMARK(BM_CanConnectTwoTurnsRecorded);

}  // namespace
