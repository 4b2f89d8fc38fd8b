// Instruction counts for figures a shared machine cannot disturb: run under
//   valgrind --tool=callgrind --collect-atstart=no instr_counts SCENARIO N
// each scenario does its set-up, then its measured work N times with callgrind collecting only
// around that work, then its tear-down; callgrind's "Collected" total divided by N is the
// instructions of one. Without valgrind the program runs the same work, uncounted.
#include <valgrind/callgrind.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "main.h"
#include "trace.h"

namespace {

using namespace qav;
using namespace qav::bench;

// Collects around one piece of work.
template <class Work>
void Counted(Work work) {
  CALLGRIND_TOGGLE_COLLECT;
  work();
  CALLGRIND_TOGGLE_COLLECT;
}

// Counting starts when the player presses Enter.
class EnterCountedPlatform : public HeadlessPlatform {
 public:
  EnterCountedPlatform() { QueueInput(""); }
  bool ReadLine(std::string& line) override {
    const bool read = HeadlessPlatform::ReadLine(line);
    CALLGRIND_TOGGLE_COLLECT;
    return read;
  }
};

void Frame(int n) {
  FlyingGame game;
  for (int i = 0; i < n; ++i) Counted([&] { PlayFrame(game.g); });
}

void FrameFull(int n) {
  FlyingGame game;
  PlayFrame(game.g);  // the window is placed
  for (int i = 0; i < n; ++i) {
    FillPools(game.g);
    Counted([&] { PlayFrame(game.g); });
  }
}

void Copy(int n, size_t bytes) {
  std::vector<uint8_t> from(bytes, 7), to(bytes);
  for (int i = 0; i < n; ++i) {
    Counted([&] { std::memcpy(to.data(), from.data(), bytes); });
    if (to[bytes / 2] != 7) std::abort();
  }
}

void StartUp(int n) {
  testdata::CurrentFolder data(QAV_DATA_DIR);
  for (int i = 0; i < n; ++i) {
    auto plat = std::make_unique<EnterCountedPlatform>();
    auto g = std::make_unique<Game>(*plat);
    Init(*g);  // collecting from Enter on
    PlayFrame(*g);
    CALLGRIND_TOGGLE_COLLECT;
    Done(*g);
  }
}

void WorldRender(int n) {
  WorldGame w;
  for (int i = 0; i < n; ++i) {
    w.g.RandSeed = 0;
    Counted([&] {
      RenderLandScape(w.g);
      MakeStars(w.g);
    });
  }
}

void Sprite(int n) {
  SpriteGame s;
  for (int i = 0; i < n; ++i) Counted([&] { ShowImageRLE(s.g, s.pic, 20, 20, 150, 90); });
}

void SpriteCopy(int n) {
  std::vector<uint8_t> from(480, 9), page(PAGESIZE);
  for (int i = 0; i < n; ++i) {
    Counted([&] { std::memcpy(page.data() + 90 * 320 + 150, from.data(), 480); });
    if (page[90 * 320 + 160] != 9) std::abort();
  }
}

void TraceOneLine(int n) {
  FlyingGame game;
  size_t length = 0;
  for (int i = 0; i < n; ++i) {
    PlayFrame(game.g);
    Counted([&] { length += sim::TraceLine(game.g, static_cast<uint32_t>(i)).size(); });
  }
  if (length == 0) std::abort();
}

const std::map<std::string, std::function<void(int)>>& Scenarios() {
  static const std::map<std::string, std::function<void(int)>> all = {
      {"frame", Frame},
      {"frame-full", FrameFull},
      {"copy-128000", [](int n) { Copy(n, 128000); }},
      {"startup", StartUp},
      {"world-render", WorldRender},
      {"world-copy", [](int n) { Copy(n, size_t(WORLDWIDTH) * WORLDHEIGHT); }},
      {"sprite", Sprite},
      {"sprite-copy", SpriteCopy},
      {"trace-line", TraceOneLine},
  };
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  const auto& all = Scenarios();
  const int n = argc == 3 ? std::atoi(argv[2]) : 0;
  auto it = argc == 3 ? all.find(argv[1]) : all.end();
  if (it == all.end() || n <= 0) {
    std::cerr << "usage: instr_counts SCENARIO N   (N > 0); scenarios:";
    for (const auto& [name, run] : all) std::cerr << ' ' << name;
    std::cerr << '\n';
    return 64;
  }
  it->second(n);
  return 0;
}
