// The small routines: text to number, the file test and the short beep.
#include "tokgen.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "main.h"
#include "open_files.h"
#include "platform_headless.h"
#include "test_data.h"

namespace qav {
namespace {

namespace fs = std::filesystem;
using testdata::WriteBytes;

// ---------------------------------------------------------------- FVal

struct FValCase {
  const char* text;
  int16_t value;
};
void PrintTo(const FValCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

// One test per table row, so a failure names the text through PrintTo and the other rows still
// run.
class FValTable : public ::testing::TestWithParam<FValCase> {};

TEST_P(FValTable, Converts) {
  EXPECT_EQ(FVal(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// The wrapped results keep the low 16 bits as a signed number: 70000 - 65536 = 4464, 65535 is
// $FFFF and gives -1, and $7FFFFFC0 ends in $FFC0, which is -64. -2147483647 is $80000001 in 32
// bits, so 1 remains. The sign goes before the '$', which is why -$10 converts and $-5 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, FValTable,
    ::testing::Values(
        // Leading blanks only; no tab, nothing after the digits.
        FValCase{" 42", 42}, FValCase{"   42", 42}, FValCase{"\t42", 0}, FValCase{"42 ", 0},
        // Hexadecimal after '$', either case, with a sign before it.
        FValCase{"$FF", 255}, FValCase{"$ff", 255}, FValCase{"$fF", 255}, FValCase{"-$10", -16},
        // Signs and zeros.
        FValCase{"", 0}, FValCase{"-", 0}, FValCase{"+", 0}, FValCase{"$", 0}, FValCase{"-$", 0},
        FValCase{"+7", 7}, FValCase{"-7", -7}, FValCase{"007", 7},
        // The low 16 bits of a number up to 2147483647 either way; 0 beyond that.
        FValCase{"70000", 4464}, FValCase{"32767", 32767}, FValCase{"32768", -32768},
        FValCase{"65535", -1}, FValCase{"65536", 0}, FValCase{"2147483647", -1},
        FValCase{"2147483648", 0}, FValCase{"-2147483647", 1}, FValCase{"-2147483648", 0},
        FValCase{"-2147483649", 0}, FValCase{"$7FFFFFFF", -1}, FValCase{"$7FFFFFC0", -64},
        FValCase{"99999999999", 0},
        // Not numbers.
        FValCase{"abc", 0}, FValCase{"12a", 0}, FValCase{"FF", 0}, FValCase{"0x10", 0},
        FValCase{"$-5", 0}, FValCase{"--5", 0}, FValCase{"- 5", 0}, FValCase{"5-", 0},
        FValCase{"1.5", 0}, FValCase{"1e3", 0}));

// ---------------------------------------------------------------- FileExist

TEST(FileExist, ReadableFilesOnlyAndNothingLeftBehind) {
  testdata::ScratchFolder dir;
  WriteBytes("plain.dat", {1, 2, 3});
  WriteBytes("empty.dat", {});
  WriteBytes("readonly.dat", {1});
  // With no write permission a file must still count as existing, so the test may only need read
  // access.
  fs::permissions("readonly.dat",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory("locked");
  WriteBytes("locked/inside.dat", {1});
  // The folder can be listed and entered but not written, so inside.dat is found only if FileExist
  // creates nothing beside it and asks for no write access.
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  fs::create_directory("folder");
  // The link itself exists but its target does not, so the expected answer is false.
  fs::create_symlink("nowhere.dat", "dangling.dat");

  const std::pair<const char*, bool> cases[] = {
      {"plain.dat", true},        {"empty.dat", true},
      {"readonly.dat", true},     {"locked/inside.dat", true},
      {"folder", false},          {"missing.dat", false},
      {"nodir/plain.dat", false}, {"plain.dat/x", false},
      {"dangling.dat", false},    {"", false}};
  // Taken before the loop, so one descriptor left open by any of the ten names shows as a higher
  // count afterwards.
  const size_t fds = testfiles::OpenDescriptors();
  for (auto [name, exists] : cases) {
    // A marker value set anew for each name: it must survive both the found and the failing cases,
    // since later code may read errno.
    errno = 1234;
    EXPECT_EQ(FileExist(name), exists) << name;
    EXPECT_EQ(errno, 1234) << name << ": an error was left behind";
  }
  EXPECT_EQ(testfiles::OpenDescriptors(), fds);  // every file is closed again
  EXPECT_EQ(fs::status("readonly.dat").permissions() & fs::perms::owner_write, fs::perms::none);
}

// ---------------------------------------------------------------- Bop

TEST(Bop, SilenceToneSilenceHolding100Ms) {
  HeadlessPlatform p;
  Game g(p);
  InstallHandlers(g);
  // Moves the clock off zero, so the tone times below prove that Bop starts at the current time.
  p.Delay(30);
  Bop(g);
  Bop(g);
  using Tone = HeadlessPlatform::Tone;
  // Pairs of start time and pitch, 0 being silence. Each beep gives silence and 80 Hz at the same
  // instant, then silence 100 ms later. The second beep starts at 130 ms where the first ends, so
  // that silence is listed twice.
  const std::vector<std::pair<uint64_t, uint16_t>> want = {{30, 0},  {30, 80},  {130, 0},
                                                           {130, 0}, {130, 80}, {230, 0}};
  std::vector<std::pair<uint64_t, uint16_t>> got;
  for (const Tone& t : p.Tones()) got.push_back({t.atMs, t.hz});
  EXPECT_EQ(got, want);
  EXPECT_EQ(p.VirtualMs(), 230u);
  EXPECT_EQ(g.BopCount, 2u);
  // Ticks come about every 54.925 ms, so the fourth falls near 219.7 ms and the fifth only near
  // 274.6 ms.
  EXPECT_EQ(g.Counter, 4);  // 230 ms
}

// InstallHandlers is not called here. The 100 ms are then counted in the total delay only: the
// virtual clock stays at 0 and no tick reaches Counter, yet the three tone changes are still
// recorded.
TEST(Bop, BeforeTheTimerOnlyHoldsTheCaller) {
  HeadlessPlatform p;
  Game g(p);
  Bop(g);
  EXPECT_EQ(p.TotalDelayMs(), 100u);
  EXPECT_EQ(p.VirtualMs(), 0u);
  EXPECT_EQ(g.Counter, 0);
  ASSERT_EQ(p.Tones().size(), 3u);
  EXPECT_EQ(p.Tones()[1].hz, 80);
}

}  // namespace
}  // namespace qav
