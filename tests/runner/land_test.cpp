// qav9j-sim --land: a landscape file of the player's own, or a world of the data folder by its
// name, played exactly as the same file in nqav2.ln2's place; recorded with the file inside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "recording.h"
#include "runner_test_util.h"
#include "sim_options.h"
#include "sim_runner.h"
#include "test_data.h"

namespace qav::sim {
namespace {

using namespace testutil;
namespace fs = std::filesystem;

// Up held and the nose lifted, the gun and a bomb: a run that meets the ground.
constexpr const char* kFlight =
    "1 0xE0\n1 0x48\n8 0x33\n11 0xB3\n20 0x39\n30 0x30\n31 0xB0\n60 0xB9\n";

class Land : public ::testing::Test {
 protected:
  void SetUp() override {
    testdata::WriteDataSet(data.path());
    // A world of a plain and a lake, unlike the test data's own.
    std::vector<testdata::LandColumn> mine(WORLDWIDTH, {160, 160});
    for (int x = 1300; x < 1500; ++x) mine[x] = {185, 165};
    testdata::WriteLandscape(work / "my world.ln2", mine);
    std::ofstream(work / "keys.txt") << kFlight;
  }

  SimOptions Flight(const std::string& dataDir, const std::string& trace) {
    SimOptions o;
    o.dataDir = dataDir;
    o.seed = "-1";
    o.frames = 120;
    o.keysFile = work / "keys.txt";
    o.traceFile = trace;
    return o;
  }
  SimResult Run(const SimOptions& o) {
    err.str("");
    std::ostringstream out;
    return RunSim(o, out, err);
  }
  // The test data with `land` in nqav2.ln2's place, in a folder of its own.
  std::string DataWith(const fs::path& land) {
    const fs::path dir = work / "with";
    fs::create_directories(dir);
    testdata::WriteDataSet(dir);
    fs::copy_file(land, dir / "nqav2.ln2", fs::copy_options::overwrite_existing);
    return dir.string();
  }

  testdata::TempFolder data, work;
  std::ostringstream err;
};

TEST_F(Land, AFileIsPlayedAsInTheLandscapesPlace) {
  SimOptions o = Flight(data.path().string(), work / "land.jsonl");
  o.land = work / "my world.ln2";
  ASSERT_EQ(Run(o).exitCode, 0) << err.str();
  ASSERT_EQ(Run(Flight(DataWith(work / "my world.ln2"), work / "there.jsonl")).exitCode, 0);
  ASSERT_EQ(Run(Flight(data.path().string(), work / "own.jsonl")).exitCode, 0);
  EXPECT_EQ(ReadAll(work / "land.jsonl"), ReadAll(work / "there.jsonl"));
  // Not the data folder's own world.
  EXPECT_NE(ReadAll(work / "land.jsonl"), ReadAll(work / "own.jsonl"));
}

// A world's name is its file in the data folder; a name with a "/" or ending in .ln2 is a
// file from where the runner was started.
TEST_F(Land, ANameIsAWorldOfTheDataFolder) {
  fs::copy_file(work / "my world.ln2", data / "lakes.ln2");
  SimOptions o = Flight(data.path().string(), work / "named.jsonl");
  o.land = "lakes";
  ASSERT_EQ(Run(o).exitCode, 0) << err.str();
  ASSERT_EQ(Run(Flight(DataWith(work / "my world.ln2"), work / "there.jsonl")).exitCode, 0);
  EXPECT_EQ(ReadAll(work / "named.jsonl"), ReadAll(work / "there.jsonl"));

  o.land = "lakes.ln2";  // from the current folder, where there is none
  const SimResult r = Run(o);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(err.str().find("lakes.ln2"), std::string::npos) << err.str();
}

// The messages name the file as it was given.
TEST_F(Land, AMissingFileIsTheGamesErrorNamingIt) {
  SimOptions o = Flight(data.path().string(), "");
  o.land = work / "none.ln2";
  const SimResult r = Run(o);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(err.str().find(o.land), std::string::npos) << err.str();
}

// A run recorded over --land's file holds it, and replays from a folder without it, the trace
// the same byte for byte.
TEST_F(Land, ARecordingHoldsTheFileAndReplaysWithoutIt) {
  SimOptions o = Flight(data.path().string(), work / "played.jsonl");
  o.land = work / "my world.ln2";
  o.recordFile = work / "game.qrec";
  ASSERT_EQ(Run(o).exitCode, 0) << err.str();
  const Recording rec = LoadRecording(work / "game.qrec");
  ASSERT_TRUE(rec.landscape);
  EXPECT_EQ(*rec.landscape, ReadAll(work / "my world.ln2"));
  fs::remove(work / "my world.ln2");

  testdata::TempFolder elsewhere;
  testdata::WriteDataSet(elsewhere.path());
  SimOptions r;
  r.dataDir = elsewhere.path().string();
  r.replayFile = work / "game.qrec";
  r.traceFile = work / "replayed.jsonl";
  EXPECT_EQ(Run(r).exitCode, 0) << err.str();
  EXPECT_EQ(ReadAll(work / "replayed.jsonl"), ReadAll(work / "played.jsonl"));
}

TEST(LandOptions, ParsedAndRefusedWithAReplay) {
  EXPECT_EQ(ParseOptions({"--land", "islands", "--frames", "3"}).land, "islands");
  try {
    ParseOptions({"--replay", "r.qrec", "--land", "islands"});
    ADD_FAILURE() << "no error";
  } catch (const UsageError& e) {
    EXPECT_EQ(std::string(e.what()),
              "--replay cannot be combined with --land (the recording holds its world)");
  }
  EXPECT_NE(UsageText().find("--land FILE"), std::string::npos);
  EXPECT_NE(UsageText().find("islands, mountains, canyon"), std::string::npos);
}

}  // namespace
}  // namespace qav::sim
