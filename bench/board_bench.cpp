// Board rule timings against the 11 ms game frame they must fit in: the
// move search on a full board with no move (every equal pair tried, the
// slowest search the game can meet), a whole deal at the largest layout,
// and shuffles of a full board. "calls_per_frame" is how many calls fit in
// one game frame of processor time.
#include <benchmark/benchmark.h>

#include <ctime>

#include "app/Globals.h"
#include "game/Board.h"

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
void fillWithoutMove(Board& board) {
  const int oldDifficulty = gDifficulty;
  gDifficulty = 2;
  board.setTickSource([t = 1u]() mutable { return t++; });
  board.deal();
  gDifficulty = oldDifficulty;
  for (int r = 1; r <= 14; ++r)
    for (int c = 1; c <= 8; ++c) board.grid[r * 10 + c] = ((c - 1) + 2 * (r - 1)) % 28;
}

void BM_FindMoveFullBoardNoMove(benchmark::State& state) {
  Board board;
  fillWithoutMove(board);
  if (board.findMove()) {
    state.SkipWithError("the board has a move");
    return;
  }
  runAgainstFrame(state, [&] { benchmark::DoNotOptimize(board.findMove()); });
}
BENCHMARK(BM_FindMoveFullBoardNoMove);

void BM_FindMoveFreshDeal(benchmark::State& state) {
  const int oldDifficulty = gDifficulty;
  gDifficulty = 2;
  Board board;
  board.setTickSource([t = 1u]() mutable { return t++; });
  board.deal();
  gDifficulty = oldDifficulty;
  runAgainstFrame(state, [&] { benchmark::DoNotOptimize(board.findMove()); });
}
BENCHMARK(BM_FindMoveFreshDeal);

void BM_DealDifficulty2(benchmark::State& state) {
  const int oldDifficulty = gDifficulty;
  gDifficulty = 2;
  Board board;
  uint32_t reads = 0;
  board.setTickSource([&reads] { return ++reads; });
  runAgainstFrame(state, [&] {
    board.deal();
    benchmark::DoNotOptimize(board.grid.data());
  });
  gDifficulty = oldDifficulty;
  state.counters["passes_per_call"] = static_cast<double>(reads) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DealDifficulty2);

// A full shuffle of a full difficulty-2 board that starts without a move:
// usually one pass (list, permute, move search) ends it.
void BM_ShuffleFullBoard(benchmark::State& state) {
  Board board;
  fillWithoutMove(board);
  const auto start = board.grid;
  uint32_t reads = 0;
  board.setTickSource([&reads] { return ++reads; });
  runAgainstFrame(state, [&] {
    board.grid = start;
    board.shuffle();
    benchmark::DoNotOptimize(board.grid.data());
  });
  state.counters["passes_per_call"] = static_cast<double>(reads) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ShuffleFullBoard);

// The one search the player waits on with a path drawn: a recorded two-turn
// line across the largest board.
void BM_CanConnectTwoTurnsRecorded(benchmark::State& state) {
  const int oldDifficulty = gDifficulty;
  gDifficulty = 2;
  Board board;
  board.setTickSource([t = 1u]() mutable { return t++; });
  board.deal();
  gDifficulty = oldDifficulty;
  for (int c = 1; c <= 8; ++c) board.grid[1 * 10 + c] = 0;
  for (int c = 2; c <= 7; ++c) board.grid[1 * 10 + c] = 5;  // a wall between, row 0 above is free
  runAgainstFrame(state, [&] { benchmark::DoNotOptimize(board.canConnect(1, 1, 8, 1, true)); });
}
BENCHMARK(BM_CanConnectTwoTurnsRecorded);

}  // namespace
