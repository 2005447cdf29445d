// The heaviest game frame: difficulty 2 (the 10 x 16 board), the whole
// board fading in, two bursts flying and a panel sliding in over it —
// update plus draw — as a share of the 11 ms frame budget.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/AppGameContext.h"
#include "app/Globals.h"
#include "game/Board.h"
#include "game/GameScreen.h"
#include "game/LevelDonePanel.h"
#include "media/ArchiveWriter.h"
#include "media/Canvas.h"
#include "media/NumberImage.h"
#include "media/VexomZip.h"

namespace {

constexpr double kFrameBudgetNs = 11e6;

// Pictures of the sizes the game draws, filled with noise and some key.
ArchivePicture noise(uint16_t id, int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  ArchivePicture picture{id, width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    const auto v = static_cast<uint16_t>(random());
    picture.pixels.push_back(v % 7 == 0 ? 0x001F : v);
  }
  return picture;
}

void BM_HeaviestGameFrame(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kelo_bench_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  std::vector<ArchivePicture> pictures = {noise(301, 80, 140, 1), noise(307, 24, 23, 2), noise(315, 120, 20, 3),
                                          noise(316, 70, 9, 4),   noise(331, 105, 237, 5), noise(330, 105, 237, 6),
                                          noise(321, 37, 320, 7), noise(334, 37, 320, 8), noise(322, 39, 142, 9)};
  writeArchive(folder / "kelo.dat", pictures);
  VexomZip archive(folder / "kelo.dat");
  gArchive = &archive;
  NumberImage score(316, &archive, 1);
  gScore = &score;
  gDifficulty = 2;
  Canvas canvas(0, 0);
  {
    GameScreen screen(appContext());
    screen.start();
    for (int i = 0; i < 40; ++i) screen.update();
    Board& board = *screen.board;
    int frame = 0;
    for (auto _ : state) {
      // Every 10 game frames (the fade's length) the scene starts again.
      if (frame % 10 == 0) {
        board.becomeEntering();
        screen.levelDonePanel->becomeHidden();
        screen.levelDonePanel->start();
        const BoardModel& grid = screen.round.board;
        board.firstBlast.start(grid.originX + toFixed(40), grid.originY + toFixed(40), 8);
        board.secondBlast.start(grid.originX + toFixed(120), grid.originY + toFixed(200), 8);
      }
      ++frame;
      screen.update();
      // While the board enters, the board itself does not run its bursts:
      // run them here so that both fly in every measured frame.
      board.firstBlast.update();
      board.secondBlast.update();
      canvas.clear(0);
      screen.draw(canvas);
      board.firstBlast.draw(canvas);
      board.secondBlast.draw(canvas);
      benchmark::DoNotOptimize(canvas.pixels());
    }
  }
  // Seconds per frame over the 11 ms budget: the share of the budget used.
  state.counters["budget_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrameBudgetNs / 1e9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  gScore = nullptr;
  gArchive = nullptr;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_HeaviestGameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
