// Playing a converted landscape: the game's command line, its start in a process of its own,
// what its end tells the painter, and --fly's temporary file.
#include "fly.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "exit_codes.h"
#include "support.h"

namespace dromland2::test {
namespace {

namespace fs = std::filesystem;

TEST(FlyCommand, NamesTheLandscapeByAnAbsolutePathAndKeepsTheGamesArgumentsAfterTheOptions) {
  const std::vector<std::string> plain = FlyCommand("painted", "/data", {});
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0], GameProgram());
  EXPECT_EQ(plain[1], "--data=/data");
  // "painted" alone would be the data folder's world painted.ln2.
  EXPECT_EQ(plain[2], "--land=" + (fs::current_path() / "painted").string());

  const std::vector<std::string> seeded = FlyCommand("/tmp/x.ln2", "/d", {"-1", "--window"});
  EXPECT_EQ(seeded, (std::vector<std::string>{GameProgram(), "--data=/d", "--land=/tmp/x.ln2", "--",
                                              "-1", "--window"}));
}

TEST(FlyCommand, TheGameIsTheOneBesideThisProgram) {
  // The tests run from the build's bin/, where the game is built too.
  const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path() / "QAV9J";
  EXPECT_EQ(GameProgram(), fs::exists(beside) ? beside.string() : std::string("QAV9J"));
}

// The process's standard input, as the system names it.
std::string StdinOf(pid_t pid) {
  std::error_code ec;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/0", ec).string();
}

TEST(StartGame, RunsTheProgramWithNoInputAndItsSignalsAtTheirDefaults) {
  // Ignored here, as dromland2 --fly ignores it while it waits; the game must not inherit that.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTERM, &ignore, &old);
  const pid_t pid = StartGame({"sleep", "30"});
  sigaction(SIGTERM, &old, nullptr);
  for (int i = 0; i < 1000 && StdinOf(pid) != "/dev/null"; ++i) usleep(1000);
  EXPECT_EQ(StdinOf(pid), "/dev/null");
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(StartGame, AProgramThatCannotStartIsAnErrorWithTheReasonAndNoProcess) {
  for (const std::string program : {"/no/such/QAV9J", "no-such-game-QAV9J"}) {
    try {
      StartGame({program});
      ADD_FAILURE() << program << " started";
    } catch (const ConvertError& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + program + "\": No such file or directory"),
                std::string::npos)
          << e.what();
    }
  }
  int status;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a child was left";
}

struct EndCase {
  const char* name;
  int status;           // as waitpid gives it
  int exitCode;         // what --fly exits with
  const char* problem;  // "" when the game told its end itself
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class GameEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(GameEnd, IsToldOnlyWhenTheGameCouldNotTellIt) {
  const EndCase& c = GetParam();
  EXPECT_EQ(ExitCodeOf(c.status), c.exitCode);
  EXPECT_EQ(GameEndProblem("/bin/QAV9J", c.status), c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GameEnd,
    ::testing::Values(
        EndCase{"Esc", 0, 0, ""},
        // Its missing picture and run-time errors are its own message box's.
        EndCase{"Aborted", 1 << 8, 1, ""}, EndCase{"RunTimeError2", 2 << 8, 2, ""},
        EndCase{"OlderGame", qavlib::kExitUsage << 8, qavlib::kExitUsage,
                "The game \"/bin/QAV9J\" refused the command line it was given (exit code 64): "
                "it may be older than this dromland2 and not know --land."},
        EndCase{"NoDataFolder", qavlib::kExitNoData << 8, qavlib::kExitNoData,
                "The game \"/bin/QAV9J\" could not enter its data folder (exit code 66)."},
        EndCase{"Killed", SIGKILL, 128 + SIGKILL,
                "The game \"/bin/QAV9J\" was ended by signal 9 (Killed)."}));

// --fly's landscape lives in the temporary folder only while it is needed.
class FlyTemp : public TempDirTest {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMPDIR");
    if (old) oldTmp_ = old;
    hadTmp_ = old != nullptr;
    fs::create_directory(dir / "tmp");
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_) {
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  std::string oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(FlyTemp, APictureThatCannotBeConvertedStartsNoGameAndLeavesNothing) {
  WriteBytes(dir / "broken.bmp", {'B', 'M', 1, 2});
  RecordingReporter reporter;
  std::ostringstream err;
  EXPECT_EQ(RunFly((dir / "broken.bmp").string(), {"-1"}, dir.string(), reporter, err),
            qavlib::kExitConverterFailed);
  EXPECT_NE(err.str().find("broken.bmp"), std::string::npos) << err.str();
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"broken.bmp", "tmp"}));
  int status;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1) << "a game was started";
}

TEST_F(FlyTemp, ATemporaryFolderThatCannotBeWrittenIsSaid) {
  setenv("TMPDIR", (dir / "none").c_str(), 1);
  ArrayPicture picture(4, 4);
  SaveBitmap(picture, dir / "land.bmp");
  RecordingReporter reporter;
  std::ostringstream err;
  EXPECT_EQ(RunFly((dir / "land.bmp").string(), {}, dir.string(), reporter, err),
            qavlib::kExitConverterFailed);
  EXPECT_NE(err.str().find("temporary folder"), std::string::npos) << err.str();
  EXPECT_TRUE(reporter.events.empty());
}

}  // namespace
}  // namespace dromland2::test
