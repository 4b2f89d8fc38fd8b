// A whole frame of play (keys, the aircraft's move, the pools, the world's ends, drawing and
// showing; no wait) with the aircraft flying, and the frame's composition alone (Show1Page
// cuts the window out of the world strips into the page, ShowVPage copies the page to the
// screen memory). Composition moves 128000 bytes; the reference is one memcpy of 128000 bytes.
// The ratios to it are printed at the end.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "landscape.h"
#include "main.h"
#include "platform_headless.h"
#include "test_data.h"
#include "vga.h"

namespace {

void BM_WholeFrame(benchmark::State& state) {
  qav::testdata::ScratchFolder dir;
  qav::testdata::WriteDataSet(dir.path());
  qav::HeadlessPlatform plat;
  qav::Game g(plat);
  plat.QueueInput("");
  qav::Init(g);
  // Level flight above the hills at a brisk speed; the world's ends turn it back and forth.
  qav::tDrom& d = g.Drom;
  d.Thrust(300);
  d.Mapy = 6000;
  for (auto _ : state) {
    qav::PlayFrame(g);
    benchmark::ClobberMemory();
  }
  if (d.ControlState != qav::tControlState::Control) state.SkipWithError("the aircraft came down");
  qav::Done(g);
}
BENCHMARK(BM_WholeFrame);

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
    for (const char* name : {"BM_WholeFrame", "BM_FrameComposition"}) {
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
