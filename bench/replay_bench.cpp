// Watching a recording of 30 minutes of play (60000 frames, keys in one wait of six, a beep
// now and then): the pass through it when it is opened, a jump from its start to its end, and
// jumps to frames anywhere in it; with the states kept and the memory they take as counters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "main.h"
#include "platform_headless.h"
#include "recording.h"
#include "replay_session.h"
#include "scancodes.h"

namespace {

using namespace qav;

constexpr uint32_t kFrames = 60000;  // 30 minutes at 30 ms a frame

// A player's keys inside the waits, ticks as the clock gives them, Esc in the last frame.
class PlayerPlatform : public HeadlessPlatform {
 public:
  const Game* game = nullptr;

 protected:
  void WaitBegins(uint32_t ms) override {
    HeadlessPlatform::WaitBegins(ms);
    if (!InPlay() || !game) return;
    static const Scan keys[] = {Scan::Up,    Scan::Left, Scan::Right, Scan::Comma, Scan::Slash,
                                Scan::Space, Scan::B,    Scan::D,     Scan::Down};
    if (rng_() % 6 == 0) {
      const Scan k = keys[rng_() % std::size(keys)];
      QueueKey(kExtendedPrefix);
      QueueKey(rng_() % 2 ? Make(k) : Break(k));
    }
    if (game->FrameCount + 1 >= kFrames) QueueKey(Make(Scan::Esc));
  }

 private:
  std::mt19937 rng_{7};
};

const Recording& ThirtyMinutes() {
  static const Recording recording = [] {
    PlayerPlatform plat;
    plat.QueueInput("");
    plat.SetArgs({"-1"});
    auto g = std::make_unique<Game>(plat);
    plat.game = g.get();
    GameRecorder recorder({"-1"}, false, DataDigest());
    plat.SetObserver(&recorder);
    g->observer = &recorder;
    const int code = RunGame(*g);
    std::string text, why;
    recorder.Finish(*g, code, text, why);
    std::istringstream in(text);
    return ParseRecording(in, "30 minutes");
  }();
  return recording;
}

void Counters(benchmark::State& state, const sim::ReplaySession& s) {
  state.counters["frames"] = s.Frames();
  state.counters["kept_states"] = static_cast<double>(s.KeptStates());
  state.counters["kept_MB"] = static_cast<double>(s.KeptBytes()) / 1e6;
}

void BM_OpenThirtyMinutes(benchmark::State& state) {
  const Recording& r = ThirtyMinutes();
  for (auto _ : state) {
    sim::ReplaySession s(r);
    if (!s.Problem().empty() || s.Differs()) state.SkipWithError(s.Problem().c_str());
    benchmark::DoNotOptimize(s.Frames());
    if (state.iterations() == 0) Counters(state, s);
  }
}
BENCHMARK(BM_OpenThirtyMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_JumpFromTheStartToTheEnd(benchmark::State& state) {
  sim::ReplaySession s(ThirtyMinutes());
  for (auto _ : state) {
    state.PauseTiming();
    s.Show(0);
    state.ResumeTiming();
    s.Show(s.Frames() - 1);
  }
  Counters(state, s);
}
BENCHMARK(BM_JumpFromTheStartToTheEnd)->Unit(benchmark::kMillisecond);

void BM_JumpAnywhere(benchmark::State& state) {
  sim::ReplaySession s(ThirtyMinutes());
  std::mt19937 rng(3);
  for (auto _ : state) s.Show(static_cast<uint32_t>(rng() % s.Frames()));
  Counters(state, s);
}
BENCHMARK(BM_JumpAnywhere)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (chdir(QAV_DATA_DIR) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
