// The game's own world and the worlds of our own, as a newcomer first meets each: the most
// natural first try, the engine opened with the nose level, flies for seconds before the player
// must lift the nose; and each world of our own can be flown from one end to the other.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main.h"
#include "runner_test_util.h"
#include "scancodes.h"
#include "sim_runner.h"
#include "test_data.h"
#include "trace_reader.h"

namespace qav::sim {
namespace {

using namespace testutil;

// A world and the data folder that plays it as nqav2.ln2.
struct World {
  std::string name, dataDir;
};

void PrintTo(const World& w, std::ostream* os) { *os << w.name; }

std::vector<World> WorldsOfOurOwn() {
  std::vector<World> worlds;
  for (const char* name : kWorlds) worlds.push_back({name, std::string(QAV_WORLDS_DIR "/") + name});
  return worlds;
}

std::vector<World> EveryWorld() {
  std::vector<World> worlds{{"nqav2", QAV_DATA_DIR}};
  for (const World& w : WorldsOfOurOwn()) worlds.push_back(w);
  return worlds;
}

std::string NameOf(const ::testing::TestParamInfo<World>& info) { return info.param.name; }

// The trace of a run over `world` with the fixed seed; `frames` 0 runs until the keys' Esc.
std::vector<Frame> Fly(const World& world, const std::string& keys, uint32_t frames) {
  testdata::TempFolder work;
  SimOptions o;
  o.dataDir = world.dataDir;
  o.seed = "-1";
  if (frames > 0) o.frames = frames;
  o.keysFile = keys;
  o.traceFile = work / "trace.jsonl";
  std::ostringstream out, err;
  EXPECT_EQ(RunSim(o, out, err).exitCode, 0) << err.str();
  std::vector<Frame> trace;
  for (const std::string& line : ReadLines(work / "trace.jsonl")) trace.push_back(Parse(line));
  return trace;
}

class OwnWorld : public ::testing::TestWithParam<World> {};

INSTANTIATE_TEST_SUITE_P(EveryWorld, OwnWorld, ::testing::ValuesIn(EveryWorld()), NameOf);

TEST_P(OwnWorld, UpHeldFromTheFirstFrameFliesTwoSecondsUnderControl) {
  testdata::TempFolder work;
  // Up held from frame 0 on, never let go.
  std::ofstream(work / "up.keys") << "0 0xE0\n0 0x" << std::hex << static_cast<int>(Make(Scan::Up))
                                  << "\n";
  const std::vector<Frame> t = Fly(GetParam(), work / "up.keys", 61);
  ASSERT_EQ(t.size(), 61u);
  for (size_t k = 1; k < t.size(); ++k) {
    ASSERT_EQ(t[k].state, kControl)
        << "frame " << k << " at column " << t[k].Column() << ", row " << t[k].Row();
    EXPECT_EQ(t[k].angle, 1) << "frame " << k;  // level all the way: nothing but Up was held
  }
  // And it went somewhere: the engine reached its top speed along the runway and beyond.
  EXPECT_GT(t.back().Column(), 1080 + 300);
}

class WorldOfOurOwn : public ::testing::TestWithParam<World> {};

INSTANTIATE_TEST_SUITE_P(EveryWorld, WorldOfOurOwn, ::testing::ValuesIn(WorldsOfOurOwn()), NameOf);

// The world's flight (tests/runner/worlds/NAME.keys) takes off at once, flies to the right end
// of the world, which turns it back, and on to the left end, and never crashes, is shot down or
// stalls on the way: no wall of ground stands up to the sky between the ends.
TEST_P(WorldOfOurOwn, FliesFromTheRunwayToBothEndsUnderControl) {
  const std::vector<Frame> t =
      Fly(GetParam(), std::string(QAV_WORLD_FLIGHTS_DIR "/") + GetParam().name + ".keys", 0);
  ASSERT_FALSE(t.empty());
  size_t rightEnd = 0, leftEnd = 0;
  for (size_t k = 0; k < t.size(); ++k) {
    ASSERT_EQ(t[k].state, kControl)
        << "frame " << k << " at column " << t[k].Column() << ", row " << t[k].Row();
    if (t[k].left == WORLDWIDTH - 320 && rightEnd == 0) rightEnd = k;
    if (t[k].left == 0 && leftEnd == 0) leftEnd = k;
  }
  EXPECT_GT(rightEnd, 0u) << "the window never reached the right end";
  EXPECT_GT(leftEnd, rightEnd) << "the window never reached the left end after the right one";
}

}  // namespace
}  // namespace qav::sim
