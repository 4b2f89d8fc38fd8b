// The game's own world, as a newcomer first meets it: the most natural first try, the engine
// opened with the nose level, flies for seconds before the player must lift the nose.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner_test_util.h"
#include "scancodes.h"
#include "sim_runner.h"
#include "test_data.h"
#include "trace_reader.h"

namespace qav::sim {
namespace {

using namespace testutil;

constexpr long long kControl = 0;

TEST(OwnWorld, UpHeldFromTheFirstFrameFliesTwoSecondsUnderControl) {
  testdata::TempFolder work;
  // Up held from frame 0 on, never let go.
  std::ofstream(work / "up.keys") << "0 0xE0\n0 0x" << std::hex << static_cast<int>(Make(Scan::Up))
                                  << "\n";
  SimOptions o;
  o.dataDir = QAV_DATA_DIR;
  o.seed = "-1";
  o.frames = 61;
  o.keysFile = work / "up.keys";
  o.traceFile = work / "trace.jsonl";
  std::ostringstream out, err;
  ASSERT_EQ(RunSim(o, out, err).exitCode, 0) << err.str();
  const std::vector<std::string> lines = ReadLines(work / "trace.jsonl");
  ASSERT_EQ(lines.size(), 61u);
  long long lastColumn = 0;
  for (size_t k = 1; k < lines.size(); ++k) {
    const Frame f = Parse(lines[k]);
    ASSERT_EQ(f.state, kControl) << "frame " << k << " at column " << f.Column() << ", row "
                                 << f.Row();
    EXPECT_EQ(f.angle, 1) << "frame " << k;  // level all the way: nothing but Up was held
    lastColumn = f.Column();
  }
  // And it went somewhere: the engine reached its top speed along the runway and beyond.
  EXPECT_GT(lastColumn, 1080 + 300);
}

}  // namespace
}  // namespace qav::sim
