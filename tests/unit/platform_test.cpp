// The platform layer's own parts: data files read in records, the headless platform's virtual
// clock, the machine's time of day and the colour registers' scale.
#include "platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "main.h"
#include "open_files.h"
#include "platform_headless.h"
#include "runerror.h"
#include "test_data.h"

namespace qav {
namespace {

namespace fs = std::filesystem;
using testdata::WriteBytes;

// ---------------------------------------------------------------- GameFile

class GameFileTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes("ten.dat", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}); }
  testdata::ScratchFolder dir;
};

TEST_F(GameFileTest, ReadsWholeRecordsAndMovesByRecords) {
  GameFile f;
  f.OpenRead("ten.dat", 3);
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(f.Name(), "ten.dat");
  std::vector<uint8_t> buf(6, 0xEE);
  f.ReadRecords(buf.data(), 2);
  EXPECT_EQ(buf, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5}));
  f.SeekRecord(1);
  f.ReadRecords(buf.data(), 1);
  EXPECT_EQ(buf, (std::vector<uint8_t>{3, 4, 5, 3, 4, 5}));
  f.SeekRecord(3);  // the last whole record ends at byte 9: one byte is left
  try {
    f.ReadRecords(buf.data(), 1);
    FAIL() << "a part of a record was read as a whole one";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kReadPastEnd);
    EXPECT_NE(e.detail().find("\"ten.dat\" ends too early"), std::string::npos) << e.detail();
  }
  f.Close();
  EXPECT_FALSE(f.IsOpen());
}

TEST_F(GameFileTest, RecordSizeZeroReadsSingleBytes) {
  GameFile f;
  f.OpenRead("ten.dat", 0);
  f.SeekRecord(7);
  uint8_t buf[3] = {};
  f.ReadRecords(buf, 3);
  EXPECT_EQ(buf[0], 7);
  EXPECT_EQ(buf[2], 9);
}

struct OpenCase {
  const char* name;
  int code;
};

TEST_F(GameFileTest, OpenFailuresAreNumberedAndNameTheFile) {
  std::vector<OpenCase> cases = {{"missing.dat", kFileNotFound},
                                 {"nofolder/ten.dat", kFileNotFound},
                                 {"ten.dat/inside", kPathNotFound},
                                 {"a folder", kFileAccessDenied}};
  fs::create_directory("a folder");
  // The superuser reads every file: a file without read permission stops only the others.
  if (geteuid() != 0) {
    WriteBytes("locked.dat", {1});
    fs::permissions("locked.dat", fs::perms::none);
    cases.push_back({"locked.dat", kFileAccessDenied});
  }
  for (const OpenCase& c : cases) {
    GameFile f;
    try {
      f.OpenRead(c.name, 1);
      ADD_FAILURE() << c.name << " opened";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), c.code) << c.name;
      EXPECT_NE(e.detail().find(std::string("\"") + c.name + "\""), std::string::npos)
          << e.detail();
    }
    EXPECT_FALSE(f.IsOpen()) << c.name;
  }
}

TEST_F(GameFileTest, ReadingOrMovingWithoutAFileIsReadError100) {
  GameFile never;
  uint8_t buf[1];
  EXPECT_THROW(never.ReadRecords(buf, 1), RunError);
  EXPECT_THROW(never.SeekRecord(0), RunError);
  GameFile closed;
  closed.OpenRead("ten.dat", 1);
  closed.Close();
  try {
    closed.ReadRecords(buf, 1);
    FAIL() << "read from a closed file";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kReadPastEnd);
    EXPECT_NE(e.detail().find("ten.dat"), std::string::npos) << e.detail();
  }
}

TEST_F(GameFileTest, EveryFileIsClosedAgain) {
  const size_t fds = testfiles::OpenDescriptors();
  {
    GameFile f;
    f.OpenRead("ten.dat", 1);
    f.OpenRead("ten.dat", 2);  // opening again lets the first go
    EXPECT_EQ(testfiles::OpenDescriptors(), fds + 1);
    EXPECT_THROW(f.OpenRead("missing.dat", 1), RunError);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(testfiles::OpenDescriptors(), fds);
    f.OpenRead("ten.dat", 1);
  }  // and going out of scope closes it
  EXPECT_EQ(testfiles::OpenDescriptors(), fds);
}

// ---------------------------------------------------------------- the headless platform's clock

TEST(Clock, FrameWaitsCountTicks) {
  // Counter = floor(30 k * 1193182 / 65536000) after k waits of 30 ms.
  const std::pair<int, int32_t> cases[] = {{0, 0},      {1, 0},         {2, 1},   {3, 1},
                                           {4, 2},      {10, 5},        {33, 18}, {100, 54},
                                           {1000, 546}, {100000, 54619}};
  for (auto [k, ticks] : cases) {
    HeadlessPlatform p;
    Game g(p);
    p.Delay(500);  // before installation: no time passes for the game
    InstallHandlers(g);
    for (int i = 0; i < k; ++i) p.Delay(30);
    EXPECT_EQ(g.Counter, ticks) << k << " frames";
    EXPECT_EQ(p.VirtualMs(), 30u * k);
    RemoveTimerHandler(g);
    RemoveKeyboardHandler(g);
  }
}

TEST(Clock, InstallingStartsTheClockAtZero) {
  HeadlessPlatform p;
  Game g(p);
  InstallHandlers(g);
  p.Delay(1000);
  RemoveTimerHandler(g);
  InstallHandlers(g);
  p.Delay(54);  // tick 1 falls at 54.9 ms of the new clock
  EXPECT_EQ(p.VirtualMs(), 54u);
  EXPECT_EQ(g.Counter, 18);
  p.Delay(1);
  EXPECT_EQ(g.Counter, 19);
}

// ---------------------------------------------------------------- the time of day

// Sets the time zone for one test and puts the old one back.
class InTimeZone {
 public:
  explicit InTimeZone(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~InTimeZone() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

int64_t MsOfSecond(std::chrono::system_clock::time_point t) {
  using std::chrono::milliseconds;
  return std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
}

TEST(LocalTimeOfDay, IsTheLocalTimeOfTheCLibrary) {
  // Five hours and 45 minutes east of UTC, so that a time of day in UTC cannot pass.
  InTimeZone zone("QAV-5:45");
  using std::chrono::system_clock;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const auto before = system_clock::now();
    const TimeOfDay t = LocalTimeOfDay();
    const auto after = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(before);
    if (system_clock::to_time_t(after) != secs) continue;  // a second began in between
    std::tm local{};
    ASSERT_NE(localtime_r(&secs, &local), nullptr);
    EXPECT_EQ(t.hours, local.tm_hour);
    EXPECT_EQ(t.minutes, local.tm_min);
    EXPECT_EQ(t.seconds, std::min(local.tm_sec, 59));
    EXPECT_GE(t.hundredths, MsOfSecond(before) / 10);
    EXPECT_LE(t.hundredths, MsOfSecond(after) / 10);
    return;
  }
  FAIL() << "every reading crossed a second";
}

// ---------------------------------------------------------------- the colour registers' scale

TEST(ScaleComponent, SixBitComponentsFillTheEightBitRange) {
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 0},    {1, 4},    {16, 65},
                                               {32, 130}, {62, 251}, {63, 255}};
  for (auto [v6, v8] : cases) EXPECT_EQ(ScaleComponent(v6), v8) << int(v6);
  // Close to v * 255 / 63 everywhere and never falling.
  for (int v = 0; v < 64; ++v) {
    EXPECT_NEAR(ScaleComponent(static_cast<uint8_t>(v)), v * 255.0 / 63.0, 1.0) << v;
    if (v > 0) {
      EXPECT_GT(ScaleComponent(static_cast<uint8_t>(v)),
                ScaleComponent(static_cast<uint8_t>(v - 1)));
    }
  }
}

}  // namespace
}  // namespace qav
