// The real qav9j-sim program, run as a separate process on a test-made data set.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "runner_test_util.h"
#include "sim_runner.h"
#include "test_data.h"

namespace qav::sim {
namespace {

using namespace testutil;
namespace fs = std::filesystem;

class SimBinary : public ::testing::Test {
 protected:
  void SetUp() override { testdata::WriteDataSet(data.path()); }

  // Runs the program in the folder `work` with stdout and stderr kept; returns its exit code.
  int Sim(const std::string& args) {
    std::string cmd = "cd '" + work.path().string() + "' && '" QAV_SIM_BINARY "' " + args + " >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    stdoutText = ReadAll(work / "out.txt");
    stderrText = ReadAll(work / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  testdata::TempFolder data, work;
  std::string stdoutText, stderrText;
};

TEST_F(SimBinary, FullRunFromTheCommandLine) {
  std::ofstream(work / "keys.txt") << "# thrust, then leave\n1 0x48\n3 0xC8\n4 1\n";
  int code = Sim("--data '" + data.path().string() +
                 "' --seed -1 --keys keys.txt --trace t.jsonl --dump-world w.bin --screenshot s.png");
  ASSERT_EQ(code, 0) << stderrText;
  EXPECT_EQ(stderrText, "");
  EXPECT_EQ(stdoutText.rfind("Free memory now: ", 0), 0u) << stdoutText;
  EXPECT_NE(stdoutText.find("Bullets, bombs,  buildings initialised.\n"), std::string::npos);
  const std::string trace = ReadAll(work / "t.jsonl");
  EXPECT_EQ(ReadLines(work / "t.jsonl").size(), 5u);
  EXPECT_EQ(fs::file_size(work / "w.bin"), 519800u);
  EXPECT_GT(fs::file_size(work / "s.png"), 0u);

  // The program and the library give the same trace for the same inputs.
  SimOptions o;
  o.dataDir = data.path().string();
  o.seed = "-1";
  o.keysFile = work / "keys.txt";
  o.traceFile = work / "lib.jsonl";
  std::ostringstream out, err;
  ASSERT_EQ(RunSim(o, out, err).exitCode, 0);
  EXPECT_EQ(ReadAll(work / "lib.jsonl"), trace);
  EXPECT_EQ(out.str(), stdoutText);
}

TEST_F(SimBinary, RunTimeErrorGoesToStderrWithItsCode) {
  testdata::WritePalette(data.path(), 767);
  EXPECT_EQ(Sim("--data '" + data.path().string() + "' --frames 2"), 100);
  EXPECT_NE(stderrText.find("Runtime error 100: read past the end of the file"), std::string::npos) << stderrText;
  EXPECT_EQ(stdoutText.find("Runtime error"), std::string::npos);
}

TEST_F(SimBinary, UsageErrorsAndHelp) {
  EXPECT_EQ(Sim("--frames"), kExitUsage);
  EXPECT_NE(stderrText.find("--help"), std::string::npos) << stderrText;
  EXPECT_EQ(Sim("--data '" + data.path().string() + "'"), kExitUsage);
  EXPECT_NE(stderrText.find("never end"), std::string::npos) << stderrText;
  EXPECT_EQ(Sim("--help"), 0);
  EXPECT_EQ(stdoutText.rfind("Usage: qav9j-sim", 0), 0u) << stdoutText;
}

}  // namespace
}  // namespace qav::sim
