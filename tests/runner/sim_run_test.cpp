// Whole runs of the game through the runner, in this process, on a test-made data set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "capture.h"
#include "digest.h"
#include "runner_test_util.h"
#include "sim_runner.h"
#include "test_data.h"

namespace qav::sim {
namespace {

using namespace testutil;
namespace fs = std::filesystem;

// The nested object is listed flat: "Drom" is followed by its own 16 keys, "MapX" to "LastFlip",
// and then the outer keys go on. A field added to or moved in the trace must be changed here too.
const std::vector<std::string> kTraceKeys = {
    "frame",     "Counter",      "RandSeed",    "Left",        "Drom",    "MapX",
    "Mapy",      "XSpeed",       "YSpeed",      "ScreenX",     "Screeny", "Angle",
    "Direction", "ControlState", "EngineSpeed", "ControlTime", "Tilt",    "SmokeColor",
    "LastShoot", "Lastbomb",     "LastFlip",    "bullets",     "bombs",   "kinds",
    "ys",        "ground",       "page",        "bops"};

// A SHA-256 digest is 32 bytes, so 64 lower-case digits. The empty string of a missing table fails
// the length check.
bool IsHexDigest(const std::string& s) {
  return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Fixture for whole runs. Each test gets a fresh data set and a separate work folder for its
// outputs, so a file that lands in the wrong one can be noticed. Tests build options with
// WithTrace and Keys, hand them to Run, and then read the files in `work`, the two streams and the
// returned result.
class SimRun : public ::testing::Test {
 protected:
  void SetUp() override { testdata::WriteDataSet(data.path()); }

  // Takes a copy, so filling in the data folder does not change the caller's options. The streams
  // are emptied first and hold the text of the latest run only; a test that compares two runs must
  // save the first text before it calls this again.
  SimResult Run(SimOptions o) {
    if (o.dataDir.empty()) o.dataDir = data.path().string();
    out.str("");
    err.str("");
    return RunSim(o, out, err);
  }
  // The trace path is the same in each call, so a second run replaces the first run's trace. The
  // fixed default seed keeps runs repeatable.
  SimOptions WithTrace(uint32_t frames, const char* seed = "-1") {
    SimOptions o;
    o.seed = seed;
    o.frames = frames;
    o.traceFile = work / "trace.jsonl";
    return o;
  }
  std::string Keys(const std::string& text) {
    std::string path = work / "keys.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // run opens the file.
    std::ofstream(path) << text;
    return path;
  }

  testdata::TempFolder data, work;
  std::ostringstream out, err;
};

TEST_F(SimRun, TraceOfAShortRun) {
  SimResult r = Run(WithTrace(6));
  ASSERT_EQ(r.exitCode, 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(r.framesRun, 6u);
  auto lines = ReadLines(work / "trace.jsonl");
  ASSERT_EQ(lines.size(), 6u);
  // Starting from 0 also catches a state that is not on the seed's sequence, for which
  // DrawsBetween must return a negative number.
  int lastDraws = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    SCOPED_TRACE(l);
    // No field has a space in its value, so a space would mean that the compact format had
    // changed.
    EXPECT_EQ(l.find(' '), std::string::npos);
    EXPECT_EQ(KeysInOrder(l), kTraceKeys);
    EXPECT_EQ(Field(l, "frame"), static_cast<long long>(k));
    // Frame k is shown after k waits of 30 virtual ms.
    EXPECT_EQ(Field(l, "Counter"), TicksAfterFrames(static_cast<long long>(k)));
    // The seed is 1234; whatever the frames drew since, the state lies on its sequence.
    int draws = DrawsBetween(1234, static_cast<uint32_t>(Field(l, "RandSeed")));
    EXPECT_GE(draws, lastDraws);
    lastDraws = draws;
    EXPECT_GE(Field(l, "Left"), 0);
    // The window is 320 columns of a world 2599 wide, so its left edge can be at most 2599 - 320 =
    // 2279.
    EXPECT_LE(Field(l, "Left"), 2279);
    EXPECT_TRUE(IsHexDigest(StringField(l, "ground")));
    EXPECT_TRUE(IsHexDigest(StringField(l, "page")));
  }
  // The page of the last frame is what the screen showed when the run stopped.
  ASSERT_EQ(r.screen.size(), 64000u);
  // Ties the two outputs together: the digest in the last line must belong to the very bytes the
  // result returns.
  EXPECT_EQ(StringField(lines.back(), "page"), Sha256Hex(r.screen.data(), r.screen.size()));
  // The game's own console lines come out as they are written.
  EXPECT_EQ(out.str().rfind("Free memory now: ", 0), 0u) << out.str();
  EXPECT_NE(out.str().find("Bullets, bombs,  buildings initialised.\n"), std::string::npos);
}

TEST_F(SimRun, CounterFollowsTheVirtualClockOverManyFrames) {
  SimResult r = Run(WithTrace(120));
  ASSERT_EQ(r.exitCode, 0) << err.str();
  auto lines = ReadLines(work / "trace.jsonl");
  ASSERT_EQ(lines.size(), 120u);
  for (size_t k = 0; k < lines.size(); ++k) {
    // Extra waits (beeps, 100 ms each) are counted by bops.
    long long ms =
        30 * static_cast<long long>(k) + 100 * (Field(lines[k], "bops") - Field(lines[0], "bops"));
    EXPECT_EQ(Field(lines[k], "Counter"), ms * 1193182 / 65536000) << "frame " << k;
  }
}

// SimRun is already a GoogleTest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SimFrames : public SimRun, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(SimFrames, GiveThatManyLines) {
  SimResult r = Run(WithTrace(GetParam()));
  ASSERT_EQ(r.exitCode, 0) << err.str();
  EXPECT_EQ(ReadLines(work / "trace.jsonl").size(), GetParam());
  EXPECT_EQ(r.framesRun, GetParam());
  EXPECT_TRUE(r.captured);
}

INSTANTIATE_TEST_SUITE_P(Counts, SimFrames, ::testing::Values(1u, 2u, 9u));

struct EscCase {
  const char* name;
  std::string keys;
  // No value means no limit, so that only the Esc key can end the run.
  std::optional<uint32_t> frames;
  size_t lines;
};
void PrintTo(const EscCase& c, std::ostream* os) { *os << c.name; }

class SimEsc : public SimRun, public ::testing::WithParamInterface<EscCase> {};

// Frames count from 0 and the frame that gets Esc is still traced, so Esc at frame n gives n + 1
// lines unless the limit comes first.
TEST_P(SimEsc, StopsAfterTheFrameOfEsc) {
  SimOptions o = WithTrace(1);
  // Replaces the limit of 1 from WithTrace, which would otherwise end each run after its first
  // frame.
  o.frames = GetParam().frames;
  o.keysFile = Keys(GetParam().keys);
  SimResult r = Run(o);
  ASSERT_EQ(r.exitCode, 0) << err.str();
  EXPECT_EQ(ReadLines(work / "trace.jsonl").size(), GetParam().lines);
  EXPECT_TRUE(r.captured);
}

// With Esc at frame 3 and a limit of 10 there are 4 lines; with Esc at 8 and a limit of 4 the
// limit wins, also with 4. Byte 0x81 is the release of key 1, so in ReleaseDoesNotStop the run
// goes on from frame 2 to the press at frame 4 and gives 5 lines.
INSTANTIATE_TEST_SUITE_P(
    Table, SimEsc,
    ::testing::Values(EscCase{"AtFrame0", "0 1\n", std::nullopt, 1},
                      EscCase{"AtFrame5", "5 0x01\n", std::nullopt, 6},
                      EscCase{"BeforeTheLimit", "3 1\n", 10u, 4},
                      EscCase{"LimitFirst", "8 1\n", 4u, 4},
                      EscCase{"ReleaseDoesNotStop", "2 0x81\n4 1\n", std::nullopt, 5},
                      EscCase{"AmongOtherKeys", "1 72\n1 1\n1 0xC8\n", std::nullopt, 2},
                      EscCase{"FirstEscCounts", "3 1\n7 1\n", std::nullopt, 4}),
    [](const auto& info) { return info.param.name; });

TEST_F(SimRun, KeysReachTheFrameTheyAreFor) {
  // Up arrow down for frames 2 and 3; its thrust shows in those frames' own lines.
  SimOptions o = WithTrace(7);
  // The release byte is the press byte with the top bit set: 72 is 0x48, and 0x48 + 0x80 = 0xC8.
  // The key is thus held in frames 2 and 3 and already up in frame 4.
  o.keysFile = Keys("2 72\n4 0xC8\n");
  ASSERT_EQ(Run(o).exitCode, 0) << err.str();
  auto lines = ReadLines(work / "trace.jsonl");
  ASSERT_EQ(lines.size(), 7u);
  std::vector<long long> speed;
  for (auto& l : lines) speed.push_back(Field(l, "EngineSpeed"));
  // One frame of thrust adds 50 and keeps the result within 50 to 700: 680 becomes 700, not 730.
  auto thrust = [](long long s) { return std::min(700LL, std::max(50LL, s + 50)); };
  // Before the key goes down the speed must hold still; otherwise the steps checked next could not
  // be put down to the key.
  EXPECT_EQ(speed[1], speed[0]);
  EXPECT_EQ(speed[2], thrust(speed[1]));
  EXPECT_EQ(speed[3], thrust(speed[2]));
  EXPECT_EQ(speed[4], speed[3]);
  EXPECT_EQ(speed[6], speed[3]);
}

TEST_F(SimRun, SameInputsGiveTheSameTraceBytes) {
  SimOptions o = WithTrace(12, "77");
  o.keysFile = Keys("1 72\n3 0x2C\n5 0xAC\n6 0xC8\n9 30\n");
  ASSERT_EQ(Run(o).exitCode, 0);
  // Read now, because the next run writes to the same file.
  std::string first = ReadAll(work / "trace.jsonl");
  ASSERT_EQ(Run(o).exitCode, 0);
  EXPECT_EQ(ReadAll(work / "trace.jsonl"), first);
  // Two empty traces would also be equal, so the comparison above needs this to mean something.
  EXPECT_FALSE(first.empty());
  o.seed = "78";
  ASSERT_EQ(Run(o).exitCode, 0);
  // Shows that the equality is not trivial: another seed with the same keys must leave its mark on
  // the trace.
  EXPECT_NE(ReadAll(work / "trace.jsonl"), first);
}

struct SeedCase {
  const char* text;
  uint32_t seed;
};
void PrintTo(const SeedCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SimSeed : public SimRun, public ::testing::WithParamInterface<SeedCase> {};

// One frame may draw random numbers before its line is written, so the state is not compared with
// the seed itself but must be reachable from it; a negative result means that it is not.
TEST_P(SimSeed, IsTheGamesArgument) {
  ASSERT_EQ(Run(WithTrace(1, GetParam().text)).exitCode, 0) << err.str();
  auto lines = ReadLines(work / "trace.jsonl");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GE(DrawsBetween(GetParam().seed, static_cast<uint32_t>(Field(lines[0], "RandSeed"))), 0)
      << lines[0];
}

// The text is read as a signed 16-bit number and widened to 32 bits: 70000 - 65536 = 4464, and -7
// becomes 0xFFFFFFF9. A "$" marks hex, and text that is no number gives 0. "-1" selects the fixed
// seed 1234, but "-01" does not, although it is the same number.
INSTANTIATE_TEST_SUITE_P(Table, SimSeed,
                         ::testing::Values(SeedCase{"-1", 1234}, SeedCase{"5", 5},
                                           SeedCase{"-7", 0xFFFFFFF9u},
                                           SeedCase{"-01", 0xFFFFFFFFu}, SeedCase{"70000", 4464},
                                           SeedCase{"abc", 0}, SeedCase{"$10", 16},
                                           SeedCase{"", 0}));

int SecondsOfDay(const std::tm& t) { return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec; }

TEST_F(SimRun, WithoutSeedTheTimeOfDaySeeds) {
  // The clock is read on both sides of the run, because the seed was taken at some moment in
  // between.
  std::time_t before = std::time(nullptr);
  SimOptions o = WithTrace(1);
  o.seed.reset();
  ASSERT_EQ(Run(o).exitCode, 0) << err.str();
  std::time_t after = std::time(nullptr);
  std::tm lb{}, la{};
  localtime_r(&before, &lb);
  localtime_r(&after, &la);
  uint32_t state = static_cast<uint32_t>(Field(ReadLines(work / "trace.jsonl").at(0), "RandSeed"));
  // Walk the generator back to a seed that reads as a time of day within the run.
  uint32_t inverse = 134775813u;
  // Finds the number that undoes the generator's multiplication modulo 2^32. Each round doubles
  // the count of correct low bits; an odd number is its own inverse in the lowest 3, so the count
  // goes 3, 6, 12, 24, 48 and passes 32 in the fourth round. The fifth changes nothing.
  for (int i = 0; i < 5; ++i) inverse *= 2u - 134775813u * inverse;
  bool found = false;
  // The number of draws before the line was written is unknown, so each earlier state is tried in
  // turn, starting with the traced one; the bound keeps a wrong seed from looping on.
  for (int k = 0; k < 200000 && !found; ++k) {
    // A seed packs the time into four bytes, from the top: seconds, hundredths, hours, minutes.
    // 13:45:30.20 is 0x1E140D2D.
    unsigned hours = (state & 0xFFFF) >> 8, minutes = state & 0xFF, seconds = state >> 24,
             hundredths = (state >> 16) & 0xFF;
    int t = static_cast<int>(hours * 3600 + minutes * 60 + seconds);
    // Checking the ranges first rejects most states that are no time at all. If midnight passed
    // during the run, the end is smaller than the start and no interval can be tested, so a state
    // that reads as a valid time is enough.
    found =
        hours < 24 && minutes < 60 && seconds < 60 && hundredths < 100 &&
        ((t >= SecondsOfDay(lb) && t <= SecondsOfDay(la)) || SecondsOfDay(la) < SecondsOfDay(lb));
    // One step back: the generator multiplies and then adds 1, so the 1 is taken off before
    // multiplying by the inverse. Unsigned wrap-around is part of the arithmetic.
    state = (state - 1u) * inverse;
  }
  EXPECT_TRUE(found);
}

TEST_F(SimRun, DumpAndScreenshotOfTheLastFrame) {
  SimOptions o = WithTrace(4);
  o.dumpFile = work / "world.bin";
  o.screenshotFile = work / "shot.png";
  SimResult r = Run(o);
  ASSERT_EQ(r.exitCode, 0) << err.str();
  ASSERT_TRUE(r.captured);

  std::string dump = ReadAll(work / "world.bin");
  ASSERT_EQ(dump.size(), 519800u);
  // The file must hold the same bytes as the result in memory, with no header or row padding.
  EXPECT_EQ(0, std::memcmp(dump.data(), r.world.data(), dump.size()));

  // The palette is the one the game loaded from the data set.
  EXPECT_EQ(r.palette, testdata::TestPalette());
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadPng(work / "shot.png", w, h, rgb));
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  const auto pal = testdata::TestPalette();
  for (size_t i = 0; i < 64000; ++i) {
    for (int c = 0; c < 3; ++c)
      ASSERT_EQ(rgb[3 * i + c], ScaleComponent(pal[r.screen[i] * 3 + c])) << "pixel " << i;
  }

  // Where nothing is drawn over it, the last page shows the dumped world at the window.
  auto lines = ReadLines(work / "trace.jsonl");
  const long long left = Field(lines.back(), "Left");
  size_t same = 0;
  // Screen row y is world row y, and column x is world column left + x: with left at 956, the
  // first pixel of row 1 is compared with world byte 2599 + 956 = 3555. Sprites over the ground
  // differ, so more than 57600 of the 64000 pixels are asked for, not all.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) same += r.screen[y * 320 + x] == r.world[y * 2599 + left + x];
  EXPECT_GT(same, 64000u * 9 / 10);
}

TEST_F(SimRun, RelativePathsAreFromTheStartFolder) {
  const fs::path start = fs::current_path();
  fs::current_path(work.path());
  std::ofstream("keys.txt") << "2 1\n";
  SimOptions o;
  o.seed = "-1";
  // Made relative too, so that every path in the options depends on the current folder.
  o.dataDir = fs::relative(data.path(), work.path()).string();
  o.keysFile = "keys.txt";
  o.traceFile = "t.jsonl";
  o.dumpFile = "w.bin";
  o.screenshotFile = "s.png";
  SimResult r = Run(o);
  // Taken before the folder is restored, to see where the run itself left the process.
  const fs::path after = fs::current_path();
  // Restored before the first ASSERT, which would return at once and leave later tests in a folder
  // that is about to go.
  fs::current_path(start);
  ASSERT_EQ(r.exitCode, 0) << err.str();
  EXPECT_EQ(after, work.path());  // the run puts the current folder back
  EXPECT_EQ(ReadLines(work / "t.jsonl").size(), 3u);
  EXPECT_EQ(fs::file_size(work / "w.bin"), 519800u);
  EXPECT_TRUE(fs::exists(work / "s.png"));
  // Relative output names must not be resolved against the data folder.
  for (const char* name : {"t.jsonl", "w.bin", "s.png"})
    EXPECT_FALSE(fs::exists(data / name)) << name;
}

TEST_F(SimRun, RunTimeErrorIsTheExitCode) {
  // A palette is 256 colours of 3 bytes, 768 in all, so one missing byte makes the game's read
  // fail before the first frame.
  testdata::WritePalette(data.path(), 767);
  SimOptions o = WithTrace(3);
  o.dumpFile = work / "w.bin";
  SimResult r = Run(o);
  EXPECT_EQ(r.exitCode, 100);
  EXPECT_NE(err.str().find("Runtime error 100"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("qav.pal"), std::string::npos) << err.str();
  // The dump was asked for but no picture of the world was taken, so the runner must say so and
  // create no file.
  EXPECT_NE(err.str().find("no world dump"), std::string::npos) << err.str();
  EXPECT_FALSE(r.captured);
  EXPECT_FALSE(fs::exists(work / "w.bin"));
  EXPECT_TRUE(ReadLines(work / "trace.jsonl").empty());
}

struct RunnerError {
  const char* name;
  std::string keys;  // written to the key file when not empty
  bool withFrames;
  std::string dataDir;
  std::string dumpDir;
  int code;
  const char* mentions;
};
void PrintTo(const RunnerError& c, std::ostream* os) { *os << c.name; }

class SimRunnerErrors : public SimRun, public ::testing::WithParamInterface<RunnerError> {};

TEST_P(SimRunnerErrors, ExitCodeAndMessage) {
  const RunnerError& c = GetParam();
  SimOptions o = WithTrace(2);
  if (!c.withFrames) o.frames.reset();
  // The text "-" is a marker of this table: it names a key file that is not there. Other text is
  // written to a real file first.
  if (!c.keys.empty()) o.keysFile = c.keys == "-" ? work / "missing.txt" : Keys(c.keys);
  if (!c.dataDir.empty()) o.dataDir = c.dataDir;
  if (!c.dumpDir.empty()) o.dumpFile = c.dumpDir + "/w.bin";
  SimResult r = Run(o);
  EXPECT_EQ(r.exitCode, c.code);
  EXPECT_NE(err.str().find(c.mentions), std::string::npos) << err.str();
}

// NeverEndsWithKeys has a key file, but its 0x81 is only the release of Esc, so nothing in it
// would end the run. KeysGoBack checks that the parser's message reaches the error stream with
// both line numbers.
INSTANTIATE_TEST_SUITE_P(
    Table, SimRunnerErrors,
    ::testing::Values(
        RunnerError{"NeverEnds", "", false, "", "", kExitUsage, "never end"},
        RunnerError{"NeverEndsWithKeys", "3 72\n4 0x81\n", false, "", "", kExitUsage, "never end"},
        RunnerError{"BadKeyLine", "0 72\n1 300\n", true, "", "", kExitKeyFile, "keys.txt:2:"},
        RunnerError{"KeysGoBack", "0 72\n4 0xC8\n3 1\n", true, "", "", kExitKeyFile,
                    "keys.txt:3: frame 3 comes after frame 4 on line 2"},
        RunnerError{"MissingKeyFile", "-", true, "", "", kExitKeyFile, "missing.txt"},
        RunnerError{"NoDataFolder", "", true, "/nonexistent/qav", "", kExitNoData,
                    "/nonexistent/qav"},
        RunnerError{"DumpFolderMissing", "", true, "", "/nonexistent/out", kExitOutput,
                    "/nonexistent/out/w.bin"}),
    [](const auto& info) { return info.param.name; });

// Each output that cannot be written is one line naming the file and the system's reason once.
struct OutputError {
  const char* name;
  // Pointer to the path option under test, so one test body can break the trace, the dump or the
  // screenshot.
  std::string SimOptions::*file;
  const char* path;
  const char* message;
};
void PrintTo(const OutputError& c, std::ostream* os) { *os << c.name; }

class SimOutputErrors : public SimRun, public ::testing::WithParamInterface<OutputError> {};

TEST_P(SimOutputErrors, GiveTheReasonOnce) {
  const OutputError& c = GetParam();
  SimOptions o = WithTrace(2);
  // Overwrites just that option. In the Trace case this replaces the good path from WithTrace; in
  // the other two the trace is still written to the work folder.
  o.*c.file = c.path;
  EXPECT_EQ(Run(o).exitCode, kExitOutput);
  // The whole stream is compared, so a second message or a repeated reason fails as well.
  EXPECT_EQ(err.str(), c.message);
  EXPECT_EQ(Occurrences(err.str(), std::strerror(ENOENT)), 1u) << err.str();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimOutputErrors,
    ::testing::Values(
        OutputError{"Trace", &SimOptions::traceFile, "/nonexistent/dir/t.jsonl",
                    "qav9j-sim: cannot create the trace file \"/nonexistent/dir/t.jsonl\": "
                    "No such file or directory\n"},
        OutputError{"WorldDump", &SimOptions::dumpFile, "/nonexistent/dir/w.bin",
                    "qav9j-sim: cannot write \"/nonexistent/dir/w.bin\": "
                    "No such file or directory\n"},
        OutputError{"Screenshot", &SimOptions::screenshotFile, "/nonexistent/dir/s.png",
                    "qav9j-sim: cannot write \"/nonexistent/dir/s.png\": "
                    "No such file or directory\n"}),
    [](const auto& info) { return info.param.name; });

// With the trace on standard output, the game's own text must not mix into it.
TEST_F(SimRun, TraceToStandardOutputAloneThere) {
  SimOptions o = WithTrace(5);
  o.keysFile = Keys("1 72\n3 0xC8\n");
  ASSERT_EQ(Run(o).exitCode, 0) << err.str();
  // Both texts of the ordinary run are saved as the reference, since the second run clears the
  // streams.
  const std::string trace = ReadAll(work / "trace.jsonl");
  const std::string console = out.str();
  ASSERT_EQ(console.rfind("Free memory now: ", 0), 0u) << console;

  const fs::path start = fs::current_path();
  // From here a file wrongly created under the name "-" would land in the work folder, where it is
  // looked for below.
  fs::current_path(work.path());
  o.traceFile = "-";
  // Kept in a variable so that the folder can be restored before a failed ASSERT leaves the test.
  const int code = Run(o).exitCode;
  fs::current_path(start);
  ASSERT_EQ(code, 0) << err.str();
  // The streams change roles: the trace takes standard output byte for byte, and the game's text
  // moves unchanged to the error stream.
  EXPECT_EQ(out.str(), trace);
  EXPECT_EQ(err.str(), console);
  EXPECT_FALSE(fs::exists(work / "-"));
  EXPECT_FALSE(fs::exists(data / "-"));
}

TEST_F(SimRun, RefusedRunWritesNothing) {
  SimOptions o = WithTrace(1);
  // With neither a limit nor a key file nothing could end the run, so it must be refused before
  // the trace file is created.
  o.frames.reset();
  EXPECT_EQ(Run(o).exitCode, kExitUsage);
  EXPECT_FALSE(fs::exists(work / "trace.jsonl"));
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace qav::sim
