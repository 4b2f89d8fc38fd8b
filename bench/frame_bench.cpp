// A whole frame of play (keys, the aircraft's move, the pools, the world's ends, drawing and
// showing; no wait) with the aircraft flying, once with the pools idle and once with every
// bullet and bomb slot in use; and the frame's composition alone (Show1Page cuts the window
// out of the world strips into the page, ShowVPage copies the page to the screen memory).
// Composition moves 128000 bytes; the reference is one memcpy of 128000 bytes. The ratios to
// it are printed at the end.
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

// The game on the test data set, started, with the aircraft in level flight above the hills at
// a brisk speed; the world's ends turn it back and forth.
class FlyingGame {
 public:
  FlyingGame() {
    qav::testdata::WriteDataSet(dir_.path());
    plat_.QueueInput("");
    qav::Init(g);
    g.Drom.Thrust(300);
    g.Drom.Mapy = 6000;
  }
  ~FlyingGame() { qav::Done(g); }
  bool StillFlying() const { return g.Drom.ControlState == qav::tControlState::Control; }

 private:
  qav::testdata::ScratchFolder dir_;
  qav::HeadlessPlatform plat_;

 public:
  qav::Game g{plat_};
};

void BM_WholeFrame(benchmark::State& state) {
  FlyingGame game;
  for (auto _ : state) {
    qav::PlayFrame(game.g);
    benchmark::ClobberMemory();
  }
  if (!game.StillFlying()) state.SkipWithError("the aircraft came down");
}
BENCHMARK(BM_WholeFrame);

// Every slot of both pools in use, on screen in the sky: the player's bullets (each one's move
// tests all twenty buildings) above row 100, bombs between rows 86 and 110, below the aircraft
// at rows 60 to 79 and above every roof, so that none of them hits anything or leaves the
// window in one frame. No bullet outlives 70 frames and every bomb falls, so both pools are
// laid out again before each frame, outside the timing, around the window the aircraft shows;
// after each frame every slot must still be in use.
void FillPools(qav::Game& g) {
  const int32_t left = g.Screen.Left;
  for (int i = 1; i <= qav::MAXBULLET; ++i) {
    qav::tBullet& b = g.Bullet[i];
    b.Init();
    b.Used = true;
    b.MapX = (left + 20 + (i * 7) % 280) * 100;
    b.Mapy = (10 + (i * 13) % 90) * 100;
    b.XSpeed = i % 2 == 0 ? 150 : -150;
    b.YSpeed = i % 3 == 0 ? 60 : -60;
    b.Kind = qav::tBulletKind::PlaneBull;
    b.Owner = qav::tProjOwner::Player;
    b.Color = static_cast<int16_t>(118 + i % 10);
  }
  for (int i = 1; i <= qav::MAXBOMB; ++i) {
    qav::tBomb& b = g.Bomb[i];
    b.Init();
    b.Used = true;
    b.MapX = (left + 10 + (i * 11) % 280) * 100;
    b.Mapy = (86 + i % 24) * 100;
    b.XSpeed = i % 2 == 0 ? 300 : -300;
    b.YSpeed = 0;
    b.Angle = 1;
    b.Owner = qav::tProjOwner::Player;
  }
}

bool PoolsFull(const qav::Game& g) {
  for (int i = 1; i <= qav::MAXBULLET; ++i)
    if (!g.Bullet[i].Used) return false;
  for (int i = 1; i <= qav::MAXBOMB; ++i)
    if (!g.Bomb[i].Used) return false;
  return true;
}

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
