// Rendering the whole world and drawing one sprite, each beside a plain copy of as many bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "fixtures.h"

namespace {

using namespace qav;
using bench::SpriteGame;
using bench::WorldGame;

void BM_RenderWorldAndStars(benchmark::State& state) {
  WorldGame w;
  for (auto _ : state) {
    // Each pass starts from the same seed, so the random draws repeat and every pass does the same
    // work.
    w.g.RandSeed = 0;
    RenderLandScape(w.g);
    MakeStars(w.g);
    benchmark::DoNotOptimize(w.g.Strip[100][1000]);
  }
  // Counts 519800 bytes a pass, the same as the plain copy below, so the two rates compare
  // directly.
  state.SetBytesProcessed(state.iterations() * int64_t(WORLDWIDTH) * WORLDHEIGHT);
}
BENCHMARK(BM_RenderWorldAndStars)->Unit(benchmark::kMicrosecond);

void BM_CopyWorldBytes(benchmark::State& state) {
  const size_t n = size_t(WORLDWIDTH) * WORLDHEIGHT;  // 519800
  std::vector<uint8_t> from(n, 7), to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n);
    // Lets the buffer's address escape, so that the clobber after it must treat the copied bytes
    // as read; without the pair the compiler could drop the copy.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_CopyWorldBytes)->Unit(benchmark::kMicrosecond);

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
    // One unbroken run from offset 28950 (row 90, column 150) to 29429, in row 91: no stepping
    // from row to row and no transparency test.
    std::memcpy(page.data() + 90 * 320 + 150, from.data(), 480);
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopySpriteBytes);

}  // namespace

BENCHMARK_MAIN();
