// The heaviest game frame (HeaviestFrameScene: difficulty 2, the whole
// board fading in, two bursts flying and a panel sliding in over it) —
// update plus draw — as a share of the 11 ms frame budget. The browser's
// build runs the same scene (bench/web/).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench/HeaviestFrameScene.h"

namespace {

void BM_HeaviestGameFrame(benchmark::State& state) {
  {
    HeaviestFrameScene scene(std::filesystem::temp_directory_path() /
                             ("kelo_bench_" + std::to_string(std::random_device{}())));
    for (auto _ : state) {
      scene.frame();
      benchmark::DoNotOptimize(scene.canvas().pixels());
    }
  }
  // Seconds per frame over the 11 ms budget: the share of the budget used.
  state.counters["budget_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * HeaviestFrameScene::kFrameBudgetNs / 1e9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HeaviestGameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
