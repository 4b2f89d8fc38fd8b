// The runner's own recordings: a run from a key file kept by the game's recorder, which sees
// only what the waits deliver, replays to the same trace, and plays the game the plain run
// plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "recording.h"
#include "runner_test_util.h"
#include "scancodes.h"
#include "sim_runner.h"
#include "test_data.h"

namespace qav::sim {
namespace {

using namespace testutil;
namespace fs = std::filesystem;

struct RecordedRun {
  const char* name;
  const char* keys;  // the key file
  std::optional<uint32_t> frames;
  bool day;
  uint32_t framesPlayed;
};
void PrintTo(const RecordedRun& c, std::ostream* os) { *os << c.name; }

// Up, the nose lifted, a bomb: the run bombs the ground past the first checkpoint.
constexpr char kTakeOffAndBomb[] =
    "1 0xE0\n1 0x48\n5 0xE0\n5 0xC8\n8 0xE0\n8 0x4B\n10 0xE0\n10 0xCB\n"
    "30 0x30\n31 0xB0\n90 0x30\n91 0xB0\n";

const RecordedRun kRuns[] = {
    {"Frames", kTakeOffAndBomb, 130, false, 130},
    {"ByDay", kTakeOffAndBomb, 40, true, 40},
    {"NoKeys", "", 3, false, 3},
    // Esc comes with other bytes of its frame, which that frame still plays with; the game ends
    // after it, and the later Esc is never sent.
    {"EscAmongTheFramesBytes", "1 0xE0\n1 0x48\n20 0x39\n20 0x01\n20 0x2D\n21 0xB9\n40 0x01\n",
     std::nullopt, false, 21},
    // Esc in frame 1, the first a recording can hold.
    {"EscAtOnce", "1 0x01\n", std::nullopt, false, 2},
};

class Record : public ::testing::Test {
 protected:
  SimOptions Options(const RecordedRun& c) {
    std::ofstream(work / "run.keys") << c.keys;
    SimOptions o;
    o.dataDir = QAV_DATA_DIR;
    o.seed = "-1";
    o.keysFile = work / "run.keys";
    o.frames = c.frames;
    o.day = c.day;
    return o;
  }
  SimResult Run(const SimOptions& o) {
    out.str("");
    err.str("");
    return RunSim(o, out, err);
  }
  std::string RecPath() const { return work / "run.qrec"; }

  testdata::TempFolder work;
  std::ostringstream out, err;
};

class RecordAndReplay : public Record, public ::testing::WithParamInterface<RecordedRun> {};

// The trace of the recorded run, of its replay and of the same run without a recording are one,
// byte for byte, and so are their last screens.
TEST_P(RecordAndReplay, GiveThePlainRunsTrace) {
  const RecordedRun& c = GetParam();
  SimOptions plain = Options(c);
  plain.traceFile = work / "plain.jsonl";
  const SimResult p = Run(plain);
  ASSERT_EQ(p.exitCode, 0) << err.str();

  SimOptions rec = Options(c);
  rec.traceFile = work / "recorded.jsonl";
  rec.recordFile = RecPath();
  const SimResult r = Run(rec);
  ASSERT_EQ(r.exitCode, 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(r.framesRun, c.framesPlayed);

  const Recording recording = LoadRecording(RecPath());
  EXPECT_EQ(recording.version, kRecordingVersion);
  EXPECT_EQ(recording.args, std::vector<std::string>{"-1"});
  EXPECT_EQ(recording.daylight, c.day);
  EXPECT_EQ(recording.frames, c.framesPlayed);
  EXPECT_EQ(recording.checkpoints.size(), (c.framesPlayed - 1) / kCheckpointFrames);
  {
    testdata::CurrentFolder data(QAV_DATA_DIR);
    EXPECT_EQ(recording.dataDigest, DataDigest());
  }
  // Every byte of the key file that the game reached, and the Esc that ended it, in the waits.
  size_t bytes = 0;
  for (const RecordedWait& w : recording.waits) bytes += w.keys.size();
  EXPECT_EQ(recording.waits.back().keys, std::vector<uint8_t>{Make(Scan::Esc)});

  SimOptions replay;
  replay.dataDir = QAV_DATA_DIR;
  replay.replayFile = RecPath();
  replay.traceFile = work / "replayed.jsonl";
  const SimResult b = Run(replay);
  ASSERT_EQ(b.exitCode, 0) << err.str();
  EXPECT_TRUE(EndsWith(out.str(), "qav9j-sim: the replay ended as recorded: " +
                                      std::to_string(c.framesPlayed) + " frames\n"))
      << out.str();

  const std::string trace = ReadAll(work / "plain.jsonl");
  EXPECT_EQ(ReadLines(work / "plain.jsonl").size(), c.framesPlayed);
  EXPECT_EQ(ReadAll(work / "recorded.jsonl"), trace);
  EXPECT_EQ(ReadAll(work / "replayed.jsonl"), trace);
  EXPECT_EQ(r.screen, p.screen);
  EXPECT_EQ(b.screen, p.screen);
  EXPECT_EQ(b.palette, p.palette);
  EXPECT_GT(bytes, 0u);
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordAndReplay, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return info.param.name; });

struct Refusal {
  const char* name;
  std::string keys;
  const char* recordName;  // in the work folder
  int code;
  const char* says;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class RecordRefused : public Record, public ::testing::WithParamInterface<Refusal> {};

// Refused before the game starts, with the reason, and nothing is left behind.
TEST_P(RecordRefused, BeforeTheGameStarts) {
  const Refusal& c = GetParam();
  SimOptions o = Options({c.name, "", 10, false, 0});
  std::ofstream(work / "run.keys") << c.keys;
  o.recordFile = work / c.recordName;
  EXPECT_EQ(Run(o).exitCode, c.code);
  std::string says = c.says;
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{keys}", o.keysFile},
                                    {"{work}", work.path().string()}}) {
    if (const size_t at = says.find(mark); at != std::string::npos)
      says.replace(at, mark.size(), value);
  }
  EXPECT_EQ(err.str(), "qav9j-sim: " + says + "\n");
  EXPECT_EQ(out.str(), "");  // the game never started
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(work.path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"run.keys"});
}

std::string ManyBytes() {
  std::string keys = "1 0xE0\n";
  for (int k = 0; k < 256; ++k) keys += "7 0x2D\n";
  return keys;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordRefused,
    ::testing::Values(
        Refusal{"BytesInFrame0", "0 0xE0\n0 0x48\n", "r.qrec", kExitUsage,
                "--record: {keys} sends bytes in frame 0, which no wait comes before, so no "
                "recording can keep them: send them in frame 1 or later"},
        Refusal{"MoreThanAWaitHolds", ManyBytes(), "r.qrec", kExitKeyFile,
                "{keys}: frame 7 sends 256 bytes, more than a recording keeps in one wait (255)"},
        Refusal{"NoSuchFolder", "1 0x01\n", "no/r.qrec", kExitOutput,
                "cannot create the recording \"{work}/no/r.qrec\": No such file or directory"}),
    [](const auto& info) { return info.param.name; });

// The README's bombing run (docs/), made by this runner, plays back exactly over the build's
// data: a change of the game or of its data shows here (tools/readme_gif.sh --record makes it
// again, and the README's GIF from it).
TEST(DocsRecording, ReplaysAsRecordedOverTheBuildsData) {
  SimOptions o;
  o.dataDir = QAV_DATA_DIR;
  o.replayFile = QAV_SOURCE_DIR "/docs/bombing-run.qrec";
  std::ostringstream out, err;
  EXPECT_EQ(RunSim(o, out, err).exitCode, 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_TRUE(EndsWith(out.str(), "qav9j-sim: the replay ended as recorded: 218 frames\n"))
      << out.str();
}

// A game that stops before play leaves no recording; the game's exit code stands.
TEST_F(Record, NothingWhenTheGameStopsBeforePlay) {
  testdata::TempFolder data;
  testdata::WriteDataSet(data.path());
  fs::remove(data.path() / "nqav2.ln2");
  SimOptions o = Options({"", "1 0x01\n", std::nullopt, false, 0});
  o.dataDir = data.path().string();
  o.recordFile = RecPath();
  EXPECT_EQ(Run(o).exitCode, 2);
  EXPECT_TRUE(EndsWith(err.str(), "qav9j-sim: no recording written to \"" + RecPath() +
                                      "\": the game ended before play began\n"))
      << err.str();
  EXPECT_FALSE(fs::exists(RecPath()));
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1);
}

#ifdef QAV_FAULT_HOOKS
// A run-time error in play ends the recording, which replays to the same error.
TEST_F(Record, ARunTimeErrorEndsTheRecordingAndItsReplay) {
  ::setenv("QAV9J_FAULT", "runtime:25", 1);
  SimOptions o = Options({"", kTakeOffAndBomb, 60, false, 0});
  o.recordFile = RecPath();
  const int recorded = Run(o).exitCode;
  SimOptions replay;
  replay.dataDir = QAV_DATA_DIR;
  replay.replayFile = RecPath();
  const int replayed = Run(replay).exitCode;
  ::unsetenv("QAV9J_FAULT");
  EXPECT_EQ(recorded, 201);
  const Recording rec = LoadRecording(RecPath());
  EXPECT_EQ(rec.error, 201);
  EXPECT_EQ(rec.frames, 25u);
  EXPECT_EQ(replayed, 201) << err.str();
  EXPECT_TRUE(EndsWith(out.str(),
                       "qav9j-sim: the replay ended as recorded: run-time error 201 after 25 "
                       "frames\n"))
      << out.str();
}
#endif

}  // namespace
}  // namespace qav::sim
