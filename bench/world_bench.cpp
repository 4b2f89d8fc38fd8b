// Rendering the whole world and drawing one sprite, each beside a plain copy of as many bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "landscape.h"
#include "main.h"
#include "pictures.h"
#include "platform_headless.h"
#include "vga.h"

namespace {

using namespace qav;

// A game with its tables, strips and a rolling night landscape with lakes.
struct WorldGame {
  HeadlessPlatform p;
  Game g{p};
  WorldGame() {
    InitVideo(g);
    g.Screen.Width = 320;
    g.Screen.Height = 200;
    g.Screen.Scenario = tScenario::Night;
    AllocHeightTable(g);
    AllocStrips(g);
    for (int i = 0; i < WORLDWIDTH; ++i) {
      const uint8_t land = static_cast<uint8_t>(120 + (i / 13) % 60);
      g.HeightTable[i] = land;
      g.WaterTable[i] = static_cast<uint8_t>(i % 400 < 90 ? land - 15 : land);
    }
  }
  ~WorldGame() {
    FreeStrips(g);
    FreeHeightTable(g);
  }
};

void BM_RenderWorldAndStars(benchmark::State& state) {
  WorldGame w;
  for (auto _ : state) {
    w.g.RandSeed = 0;
    RenderLandScape(w.g);
    MakeStars(w.g);
    benchmark::DoNotOptimize(w.g.Strip[100][1000]);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(WORLDWIDTH) * WORLDHEIGHT);
}
BENCHMARK(BM_RenderWorldAndStars)->Unit(benchmark::kMicrosecond);

void BM_CopyWorldBytes(benchmark::State& state) {
  const size_t n = size_t(WORLDWIDTH) * WORLDHEIGHT;  // 519800
  std::vector<uint8_t> from(n, 7), to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_CopyWorldBytes)->Unit(benchmark::kMicrosecond);

// An aircraft-sized sprite, 20 x 24, mostly opaque with a transparent outline as real ones have.
struct SpriteGame {
  HeadlessPlatform p;
  Game g{p};
  PicHandle pic = nullptr;
  SpriteGame() {
    InitVideo(g);
    AllocPage(g, g.VPage);
    std::memset(g.VPage, 0, PAGESIZE);
    TargetPage(g);
    pic = g.plat.heap().Alloc(486);
    std::memset(pic, 0, 486);
    pic[0] = 19;
    pic[2] = 19;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 20; ++x)
        pic[4 + y * 20 + x] = (x < 2 || x > 17 || y < 2 || y > 21) ? 0 : uint8_t(x + y);
    EncodeRLE(g, pic, 482);
  }
  ~SpriteGame() {
    FreePic(g, pic);
    FreePage(g, g.VPage);
  }
};

void BM_ShowImageRLE(benchmark::State& state) {
  SpriteGame s;
  for (auto _ : state) {
    ShowImageRLE(s.g, s.pic, 20, 20, 150, 90);
    benchmark::DoNotOptimize(s.g.VPage[90 * 320 + 155]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ShowImageRLE);

void BM_CopySpriteBytes(benchmark::State& state) {
  std::vector<uint8_t> from(480, 9), page(PAGESIZE);
  for (auto _ : state) {
    std::memcpy(page.data() + 90 * 320 + 150, from.data(), 480);
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopySpriteBytes);

}  // namespace

BENCHMARK_MAIN();
