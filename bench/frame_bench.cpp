// A whole frame of play (keys, the aircraft's move, the pools, the world's ends, drawing and
// showing; no wait) with the aircraft flying, once with the pools idle and once with every
// bullet and bomb slot in use; start-up from Enter to the first frame; and the frame's
// composition alone (Show1Page cuts the window
// out of the world strips into the page, ShowVPage copies the page to the screen memory).
// Composition moves 128000 bytes; the reference is one memcpy of 128000 bytes. The ratios to
// it are printed at the end.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

using qav::bench::FillPools;
using qav::bench::FlyingGame;
using qav::bench::PoolsFull;

void BM_WholeFrame(benchmark::State& state) {
  FlyingGame game;
  for (auto _ : state) {
    qav::PlayFrame(game.g);
    benchmark::ClobberMemory();
  }
  if (!game.StillFlying()) state.SkipWithError("the aircraft came down");
}
BENCHMARK(BM_WholeFrame);

void BM_WholeFrameFullPools(benchmark::State& state) {
  FlyingGame game;
  qav::Game& g = game.g;
  qav::PlayFrame(g);  // the window is placed
  bool first = true, ended = false;
  for (auto _ : state) {
    state.PauseTiming();
    ended |= !first && !PoolsFull(g);  // the frame before kept every slot in use
    first = false;
    FillPools(g);
    state.ResumeTiming();
    qav::PlayFrame(g);
    benchmark::ClobberMemory();
  }
  if (ended || !PoolsFull(g)) state.SkipWithError("a bullet or bomb ended during a frame");
  if (!game.StillFlying()) state.SkipWithError("the aircraft came down");
}
BENCHMARK(BM_WholeFrameFullPools);

// Start-up as the player waits for it: from Enter at the prompt (the pictures are loaded before
// it) through the palette, the world's rendering and the buildings to the first frame shown,
// on the game's own data.
class EnterTimedPlatform : public qav::HeadlessPlatform {
 public:
  explicit EnterTimedPlatform(benchmark::State& state) : state_(state) { QueueInput(""); }
  bool ReadLine(std::string& line) override {
    const bool read = HeadlessPlatform::ReadLine(line);
    state_.ResumeTiming();
    return read;
  }

 private:
  benchmark::State& state_;
};

void BM_StartUp(benchmark::State& state) {
  qav::testdata::CurrentFolder data(QAV_DATA_DIR);
  for (auto _ : state) {
    state.PauseTiming();
    auto plat = std::make_unique<EnterTimedPlatform>(state);
    auto g = std::make_unique<qav::Game>(*plat);
    qav::Init(*g);  // timing resumes at Enter
    qav::PlayFrame(*g);
    state.PauseTiming();
    qav::Done(*g);
    g.reset();
    plat.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMicrosecond);

void BM_FrameComposition(benchmark::State& state) {
  qav::HeadlessPlatform plat;
  qav::Game g(plat);
  qav::InitVideo(g);
  qav::AllocStrips(g);
  qav::AllocPage(g, g.VPage);
  for (int r = 0; r < qav::WORLDHEIGHT; ++r)
    for (int c = 0; c < qav::WORLDWIDTH; ++c) g.Strip[r][c] = static_cast<uint8_t>(r * 7 + c);
  int16_t left = 0;
  for (auto _ : state) {
    qav::Show1Page(g, left);
    qav::ShowVPage(g);
    benchmark::ClobberMemory();
    left = static_cast<int16_t>((left + 3) % (qav::WORLDWIDTH - 320 + 1));  // the window moves
  }
  state.SetBytesProcessed(state.iterations() * 128000);
  qav::FreePage(g, g.VPage);
  qav::FreeStrips(g);
}
BENCHMARK(BM_FrameComposition);

void BM_Memcpy128000(benchmark::State& state) {
  std::vector<uint8_t> from(128000, 7), to(128000);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 128000);
}
BENCHMARK(BM_Memcpy128000);

// The console report, then one line with the frame's cost in plain copies (by CPU time, which
// other work on a shared machine disturbs less than wall time).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        ns_[r.run_name.function_name] = r.GetAdjustedCPUTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto copy = ns_.find("BM_Memcpy128000");
    if (copy == ns_.end() || copy->second <= 0) return;
    for (const char* name : {"BM_WholeFrame", "BM_WholeFrameFullPools", "BM_FrameComposition"}) {
      auto it = ns_.find(name);
      if (it != ns_.end())
        std::cout << name << " / memcpy(128000): " << it->second / copy->second << "\n";
    }
  }

 private:
  std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
