// The real qav9j-sim program, run as a separate process on a test-made data set.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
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

  // Runs the program in the folder `work` with stdout (unless it goes to an absolute path) and
  // stderr kept; returns its exit code.
  int Sim(const std::string& args, const std::string& stdoutTo = "out.txt") {
    ProgramRun run = RunIn(work.path().string(), "'" QAV_SIM_BINARY "' " + args, stdoutTo);
    stdoutText = run.out;
    stderrText = run.err;
    return run.code;
  }
  std::string DataArg() const { return "--data '" + data.path().string() + "' --seed -1 "; }

  testdata::TempFolder data, work;
  std::string stdoutText, stderrText;
};

TEST_F(SimBinary, FullRunFromTheCommandLine) {
  std::ofstream(work / "keys.txt") << "# thrust, then leave\n1 0x48\n3 0xC8\n4 1\n";
  int code =
      Sim("--data '" + data.path().string() +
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
  EXPECT_NE(stderrText.find("Runtime error 100: read past the end of the file"), std::string::npos)
      << stderrText;
  EXPECT_EQ(stdoutText.find("Runtime error"), std::string::npos);
}

TEST_F(SimBinary, TraceToStandardOutputWithTheGamesTextOnStandardError) {
  std::ofstream(work / "keys.txt") << "1 0x48\n3 0xC8\n";
  ASSERT_EQ(Sim(DataArg() + "--frames 6 --keys keys.txt --trace t.jsonl"), 0) << stderrText;
  const std::string console = stdoutText;
  ASSERT_EQ(console.rfind("Free memory now: ", 0), 0u) << console;
  ASSERT_EQ(Sim(DataArg() + "--frames 6 --keys keys.txt --trace -"), 0) << stderrText;
  EXPECT_EQ(stdoutText, ReadAll(work / "t.jsonl"));
  EXPECT_EQ(stderrText, console);
  EXPECT_FALSE(fs::exists(work / "-"));
}

// A trace that cannot be written is reported once, with the system's reason, whether the
// failure comes while the run goes on (long) or only when the file is closed (short).
TEST_F(SimBinary, TraceWriteFailureGivesTheReasonOnce) {
  const std::string reason = std::strerror(ENOSPC);
  for (const char* frames : {"2", "40"}) {
    SCOPED_TRACE(frames);
    EXPECT_EQ(Sim(DataArg() + "--frames " + frames + " --trace /dev/full"), kExitOutput);
    EXPECT_EQ(stderrText, "qav9j-sim: cannot write the trace file \"/dev/full\": " + reason + "\n");
    EXPECT_EQ(Sim(DataArg() + "--frames " + frames + " --trace -", "/dev/full"), kExitOutput);
    EXPECT_EQ(Occurrences(stderrText, reason), 1u) << stderrText;
    const std::string message = "qav9j-sim: cannot write the trace to standard output: " + reason;
    EXPECT_NE(stderrText.find(message + "\n"), std::string::npos) << stderrText;
  }
}

TEST_F(SimBinary, ScreenshotWriteFailureGivesTheReasonOnce) {
  fs::create_symlink("/dev/full", work / "full.png");
  EXPECT_EQ(Sim(DataArg() + "--frames 2 --screenshot full.png"), kExitOutput);
  EXPECT_EQ(stderrText, "qav9j-sim: cannot write \"" + (work / "full.png") +
                            "\": " + std::strerror(ENOSPC) + "\n");
  EXPECT_TRUE(fs::is_symlink(work / "full.png"));  // a failed picture removes no link
}

TEST_F(SimBinary, ScreenshotNameMustEndInPng) {
  EXPECT_EQ(Sim(DataArg() + "--frames 2 --screenshot shot.bmp"), kExitUsage);
  EXPECT_EQ(
      stderrText,
      "qav9j-sim: --screenshot writes a PNG: its file name must end in .png, not \"shot.bmp\"\n"
      "Try 'qav9j-sim --help' for more information.\n");
  EXPECT_EQ(stdoutText, "");
  EXPECT_FALSE(fs::exists(work / "shot.bmp"));
  EXPECT_EQ(Sim(DataArg() + "--frames 2 --screenshot SHOT.PNG"), 0) << stderrText;
  EXPECT_TRUE(fs::exists(work / "SHOT.PNG"));
}

TEST_F(SimBinary, UsageErrorsAndHelp) {
  EXPECT_EQ(Sim("--frames"), kExitUsage);
  EXPECT_NE(stderrText.find("--help"), std::string::npos) << stderrText;
  EXPECT_EQ(Sim("--data '" + data.path().string() + "'"), kExitUsage);
  EXPECT_NE(stderrText.find("never end"), std::string::npos) << stderrText;
  EXPECT_EQ(Sim("--help"), 0);
  EXPECT_EQ(stdoutText.rfind("Usage: qav9j-sim", 0), 0u) << stdoutText;
}

#ifdef QAV_FAULT_HOOKS
// A digest the library cannot make (the tests' fault hook): one line with the reason, its own
// exit code, and no half-written trace left behind.
TEST_F(SimBinary, AFailedDigestEndsTheRunWithItsReason) {
  const ProgramRun run = RunIn(work.path().string(), "QAV9J_FAULT=digest:9 '" QAV_SIM_BINARY "' " +
                                                         DataArg() + "--frames 30 --trace t.jsonl");
  EXPECT_EQ(run.code, kExitDigest) << run.err;
  EXPECT_EQ(run.err,
            "qav9j-sim: the trace's digests could not be made: SHA-256 from libcrypto failed: the "
            "tests' fault hook\n");
  EXPECT_FALSE(fs::exists(work / "t.jsonl"));
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 2)
      << "only out.txt and err.txt";
}
#endif

}  // namespace
}  // namespace qav::sim
