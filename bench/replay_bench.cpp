// What verifying a replay costs against the rules it runs: a recorded
// finished round of eleven levels at the hardest difficulty, verified from
// its bytes (read, checked, played again with its clock), against the same
// round's actions handed to a Round in a plain loop (the same deals,
// removals, slides and move searches, no frames, no checks). The ratio
// "verify_vs_rules" is the verifier's time over the plain loop's, best runs
// of the same benchmark run: frames in which nothing happens should cost
// next to nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "../rules/tests/replay_fixture.h"
#include "rules/ReplayVerifier.h"

namespace {

void BM_VerifyHardRoundVsPlainRules(benchmark::State& state) {
  const replayfixture::Played played = replayfixture::play(1, 2, {.pairEvery = 5, .hintEvery = 500});
  if (played.file.result != ReplayFile::Result::Finished || played.round.level != Round::kLevelCount - 1) {
    state.SkipWithError("the recorded round did not finish all eleven levels");
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  double bestVerify = 1e9;
  double bestPlain = 1e9;
  int32_t score = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const ReplayVerifier::Verdict verdict = ReplayVerifier::verify(played.bytes);
    const Clock::time_point middle = Clock::now();
    Round round;
    round.start(played.file.seed, played.file.difficulty);
    for (const ReplayStep& step : played.file.steps) round.apply(step.action);
    const Clock::time_point end = Clock::now();
    benchmark::DoNotOptimize(round.score);
    if (!verdict.valid) {
      state.SkipWithError(verdict.reason.c_str());
      return;
    }
    score = verdict.outcome.score;
    bestVerify = std::min(bestVerify, seconds(middle - start));
    bestPlain = std::min(bestPlain, seconds(end - middle));
  }
  state.counters["verify_vs_rules"] = bestVerify / bestPlain;
  state.counters["verify_us"] = bestVerify * 1e6;
  state.counters["rules_us"] = bestPlain * 1e6;
  state.counters["frames"] = static_cast<double>(played.file.frames);
  state.counters["bytes"] = static_cast<double>(played.bytes.size());
  state.counters["score"] = score;
}
BENCHMARK(BM_VerifyHardRoundVsPlainRules)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
