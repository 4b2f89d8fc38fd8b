// The headless runner on the game's own data with the bombing run of docs/battle.keys: a run
// of one frame and one of 218, each without and with a trace, so that the frames per second
// come out with the start-up taken away; and the two digests of a trace line alone (the world's
// ground row and the page), the floor of what a trace costs.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "digest.h"
#include "main.h"
#include "sim_runner.h"

namespace {

void BM_Runner(benchmark::State& state) {
  qav::sim::SimOptions o;
  o.dataDir = QAV_DATA_DIR;
  o.seed = "-1";
  o.keysFile = QAV_SOURCE_DIR "/docs/battle.keys";
  o.frames = static_cast<uint32_t>(state.range(0));
  if (state.range(1) != 0) o.traceFile = "/dev/null";
  state.SetLabel(state.range(1) != 0 ? "trace" : "no trace");
  for (auto _ : state) {
    std::ostringstream out, err;
    const qav::sim::SimResult r = qav::sim::RunSim(o, out, err);
    if (r.exitCode != 0 || r.framesRun != *o.frames) state.SkipWithError(err.str().c_str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Runner)
    ->ArgNames({"frames", "trace"})
    ->Args({1, 0})
    ->Args({218, 0})
    ->Args({1, 1})
    ->Args({218, 1})
    ->Unit(benchmark::kMillisecond);

void BM_TraceDigests(benchmark::State& state) {
  std::vector<uint8_t> ground(qav::WORLDWIDTH, 150), page(qav::PAGESIZE, 7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(qav::sim::Sha256Hex(ground.data(), ground.size()));
    benchmark::DoNotOptimize(qav::sim::Sha256Hex(page.data(), page.size()));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(ground.size() + page.size()));
}
BENCHMARK(BM_TraceDigests)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
