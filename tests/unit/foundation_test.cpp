// The game's frame: number parsing, seeds, the generator, the video primitives and pages,
// the palette, the keyboard table and ProcessKeys, the heap, files, the beep, the clock,
// the fatal exit and the start-up texts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "landscape.h"
#include "main.h"
#include "platform_headless.h"
#include "runerror.h"
#include "test_data.h"
#include "tokgen.h"
#include "vga.h"

namespace qav {
namespace {

namespace fs = std::filesystem;
using testdata::PaletteBytes;
using testdata::WriteBytes;

// Runs the test in a folder of its own and comes back.
class InFolder : public ::testing::Test {
 protected:
  // Constructed before SetUp runs and destroyed after TearDown, so a derived fixture can already
  // write files by relative name in its own SetUp.
  testdata::ScratchFolder dir;
};

// ============================================================================ FVal

struct FValCase {
  // The quotes that PrintTo puts around this text make leading blanks and the empty string visible
  // in a failure message.
  const char* text;
  // The low 16 bits of the parsed number, read as signed: 70000 - 65536 = 4464, and 65535 becomes
  // -1.
  int16_t value;
};
void PrintTo(const FValCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }


class FValTable : public ::testing::TestWithParam<FValCase> {};

TEST_P(FValTable, Converts) { EXPECT_EQ(FVal(GetParam().text), GetParam().value) << '"' << GetParam().text << '"'; }

// Leading blanks are skipped, but a tab, a trailing blank or a stray character turns the whole
// text into 0. A number that fits 32 bits is cut to its low 16: $7FFFFFC0 keeps 0xFFC0, which is
// -64, and -2147483647 is 0x80000001, which gives 1. A number too big for 32 bits is rejected, not
// cut: 99999999999 ends in 0xE7FF, yet the answer is 0.
INSTANTIATE_TEST_SUITE_P(
    Table, FValTable,
    ::testing::Values(FValCase{" 42", 42}, FValCase{"   42", 42}, FValCase{"\t42", 0}, FValCase{"42 ", 0}, FValCase{"$FF", 255},
                      FValCase{"$ff", 255}, FValCase{"$fF", 255}, FValCase{"-$10", -16}, FValCase{"70000", 4464},
                      FValCase{"", 0}, FValCase{"-", 0}, FValCase{"+", 0}, FValCase{"$", 0}, FValCase{"-$", 0},
                      FValCase{"+7", 7}, FValCase{"-7", -7}, FValCase{"007", 7}, FValCase{"32767", 32767},
                      FValCase{"32768", -32768}, FValCase{"65535", -1}, FValCase{"65536", 0},
                      FValCase{"2147483647", -1}, FValCase{"2147483648", 0}, FValCase{"-2147483647", 1},
                      FValCase{"-2147483648", 0}, FValCase{"-2147483649", 0}, FValCase{"$7FFFFFFF", -1},
                      FValCase{"$7FFFFFC0", -64}, FValCase{"99999999999", 0}, FValCase{"abc", 0},
                      FValCase{"12a", 0}, FValCase{"FF", 0}, FValCase{"0x10", 0}, FValCase{"$-5", 0},
                      FValCase{"--5", 0}, FValCase{"- 5", 0}, FValCase{"5-", 0}, FValCase{"1.5", 0},
                      FValCase{"1e3", 0}));

// ============================================================================ seeds

struct ClockCase {
  TimeOfDay t;
  uint32_t seed;
};

TEST(Seed, ClockSeedLowIsMinutesAndHoursHighIsHundredthsAndSeconds) {
  // The seed's bytes from high to low are seconds, hundredths, hours, minutes. 12:34:56.78 gives
  // 56 = 0x38, 78 = 0x4E, 12 = 0x0C and 34 = 0x22. The rows with a single 1 tie each field to its
  // own byte, so swapped fields can't cancel out.
  const ClockCase cases[] = {{{12, 34, 56, 78}, 0x384E0C22u},
                             {{0, 0, 0, 0}, 0u},
                             {{23, 59, 59, 99}, 0x3B63173Bu},
                             {{1, 0, 0, 0}, 0x00000100u},
                             {{0, 1, 0, 0}, 0x00000001u},
                             {{0, 0, 1, 0}, 0x01000000u},
                             {{0, 0, 0, 1}, 0x00010000u}};
  for (const ClockCase& c : cases) {
    EXPECT_EQ(ClockSeed(c.t), c.seed) << c.t.hours << ":" << c.t.minutes << ":" << c.t.seconds << "." << c.t.hundredths;
  }
}

struct SeedCase {
  std::vector<std::string> args;
  uint32_t seed;
};
void PrintTo(const SeedCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << '"' << a << "\" ";
}


// The clock seed passed to every row. Its high half is neither 0 nor 0xFFFF, so a sign-extended
// 16-bit argument can never equal it, and a match proves that the clock was used.
constexpr uint32_t kClock = 0xC10C5EEDu;

class SeedTable : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SeedTable, FromArguments) { EXPECT_EQ(SeedFromArgs(GetParam().args, kClock), GetParam().seed); }

// One argument is parsed as a number and sign-extended to 32 bits: 32768 becomes -32768, then
// 0xFFFF8000. With no argument, or more than one, the clock seed stands. The text "-1" alone maps
// to 1234, and the comparison is on the text: "-01", " -1" and "$FFFF" also mean -1 but give
// 0xFFFFFFFF. Text that isn't a number gives seed 0, not the clock.
INSTANTIATE_TEST_SUITE_P(
    Table, SeedTable,
    ::testing::Values(SeedCase{{}, kClock}, SeedCase{{"-1"}, 1234}, SeedCase{{"-01"}, 0xFFFFFFFFu},
                      SeedCase{{" -1"}, 0xFFFFFFFFu}, SeedCase{{"$FFFF"}, 0xFFFFFFFFu}, SeedCase{{"5"}, 5},
                      SeedCase{{"-7"}, 0xFFFFFFF9u}, SeedCase{{"70000"}, 4464}, SeedCase{{"32768"}, 0xFFFF8000u},
                      SeedCase{{"abc"}, 0}, SeedCase{{""}, 0}, SeedCase{{"5", "6"}, kClock},
                      SeedCase{{"-1", "-1"}, kClock}, SeedCase{{"1", "2", "3"}, kClock}));

// ============================================================================ generator

struct Draw {
  uint16_t n;
  // RandSeed after the draw. The value is computed from this new state, not from the one before
  // it.
  uint32_t state;
  uint16_t value;
};

// From seed 0 the first state is 0 * 134775813 + 1 = 1, and (1 * 100) >> 32 = 0. The second is
// 134775814, and with n = 65535 the value is 2056. A draw with n = 0 returns 0 but still advances
// the state, so leaving such a call out would shift every later number.
TEST(Random, SequencesFromKnownSeeds) {
  // Worked out by hand from state * 134775813 + 1 and (state * n) >> 32.
  const std::vector<std::pair<uint32_t, std::vector<Draw>>> runs = {
      {0u,
       {{100, 1u, 0}, {65535, 134775814u, 2056}, {0, 3698175007u, 0}, {1000, 870078620u, 202}, {7, 1172187917u, 1},
        {65535, 2884733762u, 44016}}},
      {1234u,
       {{100, 3104595995u, 72}, {65535, 3617836168u, 55202}, {0, 1340677801u, 0}, {1000, 10796366u, 2},
        {7, 1329851015u, 2}, {65535, 494481572u, 7545}}}};
  for (const auto& [seed, draws] : runs) {
    HeadlessPlatform p;
    Game g(p);
    g.RandSeed = seed;
    for (size_t i = 0; i < draws.size(); ++i) {
      // The value must be asked for before the state is compared, because Random itself moves
      // RandSeed on.
      EXPECT_EQ(g.Random(draws[i].n), draws[i].value) << "seed " << seed << " draw " << i;
      EXPECT_EQ(g.RandSeed, draws[i].state) << "seed " << seed << " draw " << i;
    }
  }
}

// The bound follows from the formula: the state is below 2^32, so (state * n) >> 32 is below n for
// any n above 0. The product needs 64 bits; cut to 32, the shift would leave nothing.
TEST(Random, ValuesStayBelowTheRange) {
  HeadlessPlatform p;
  Game g(p);
  g.RandSeed = 0xFFFFFFFFu;
  for (uint16_t n : {1, 2, 3, 255, 2595, 65535}) {
    for (int i = 0; i < 2000; ++i) ASSERT_LT(g.Random(n), n);
  }
}

// ============================================================================ video

class Video : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVideo(g);
    AllocPage(g, g.VPage);  // a heap block of exactly 64000 bytes: ASan sees any write past it
    // Page and screen get different fill bytes, and the tests draw with others, so a write to the
    // wrong target shows up in the comparison.
    std::memset(g.VPage, 0xAA, PAGESIZE);
    std::memset(p.ScreenMemory(), 0x55, VIDEOMEMSIZE);
  }
  void TearDown() override {
    // A test may have released the page itself; FreePage then leaves the pointer null, and a
    // second release would be an error.
    if (g.VPage) FreePage(g, g.VPage);
  }
  // Offsets whose byte differs from `fill`.
  static std::vector<size_t> Changed(const uint8_t* mem, size_t size, uint8_t fill) {
    // A byte written with the same value as the fill can't be noticed, so callers must draw with a
    // colour other than 0x55 or 0xAA.
    std::vector<size_t> out;
    for (size_t i = 0; i < size; ++i)
      if (mem[i] != fill) out.push_back(i);
    return out;
  }
  // Declared before the Game, which is built on it; members are destroyed in reverse order, so the
  // platform outlives the game.
  HeadlessPlatform p;
  Game g{p};
};

TEST_F(Video, StartsOnTheScreenAndInitVideoSetsTheMode) {
  HeadlessPlatform fresh;
  Game g2(fresh);
  // Drawing already has a target before InitVideo, but the width stays 0 until the mode is set.
  EXPECT_EQ(g2.VidAddress.base, fresh.ScreenMemory());
  EXPECT_EQ(g2.VidAddress.size, static_cast<uint32_t>(VIDEOMEMSIZE));
  EXPECT_EQ(g2.ScreenWidth, 0);
  InitVideo(g2);
  EXPECT_EQ(g2.ScreenWidth, 320);
  EXPECT_EQ(g2.ScreenHeight, 200);
  EXPECT_TRUE(fresh.InGraphicsMode());
  EXPECT_EQ(fresh.GraphicsModeSets(), 1);
}

struct DotCase {
  int16_t x, y;
  long offset;  // -1: nothing written
};
void PrintTo(const DotCase& c, std::ostream* os) { *os << "(" << c.x << "," << c.y << ")"; }


class DotOnScreen : public Video, public ::testing::WithParamInterface<DotCase> {};

TEST_P(DotOnScreen, WritesOneByteAtTheWrappedOffset) {
  TargetScreen(g);
  Dot(g, GetParam().x, GetParam().y, 7);
  // Comparing the full list of changed offsets checks two things at once: the right byte was
  // written, and no other byte was.
  EXPECT_EQ(Changed(p.ScreenMemory(), VIDEOMEMSIZE, 0x55), std::vector<size_t>{static_cast<size_t>(GetParam().offset)});
  EXPECT_EQ(p.ScreenMemory()[GetParam().offset], 7);
  EXPECT_TRUE(Changed(g.VPage, PAGESIZE, 0xAA).empty());
}

// The offset is y * 320 + x kept to 16 bits, with no clipping of x or y. (0,205) gives 65600 -
// 65536 = 64, and (5,-1) gives -315 + 65536 = 65221. Offsets from 64000 to 65535 lie below the
// visible picture but are still video memory, so they are written.
INSTANTIATE_TEST_SUITE_P(Table, DotOnScreen,
                         ::testing::Values(DotCase{0, 0, 0}, DotCase{319, 199, 63999}, DotCase{0, 205, 64},
                                           DotCase{5, -1, 65221}, DotCase{320, 0, 320}, DotCase{0, 200, 64000},
                                           DotCase{-1, 0, 65535}, DotCase{32767, 32767, 32447},
                                           DotCase{-32768, -32768, 32768}));

class DotOnPage : public Video, public ::testing::WithParamInterface<DotCase> {};

TEST_P(DotOnPage, WritesInsideThePageOnly) {
  TargetPage(g);
  Dot(g, GetParam().x, GetParam().y, 7);
  std::vector<size_t> expected;
  // With offset -1 the expected list stays empty, which demands that the page is wholly unchanged.
  if (GetParam().offset >= 0) expected.push_back(static_cast<size_t>(GetParam().offset));
  EXPECT_EQ(Changed(g.VPage, PAGESIZE, 0xAA), expected);
  EXPECT_TRUE(Changed(p.ScreenMemory(), VIDEOMEMSIZE, 0x55).empty());
}

// The offset wraps to 16 bits first and is compared with the page size afterwards. (319,204) gives
// 65599, wraps to 63 and is drawn, though the row is off the page. (0,200) gives 64000, one past
// the last byte, and is dropped; (5,-1) wraps to 65221 and is dropped too.
INSTANTIATE_TEST_SUITE_P(Table, DotOnPage,
                         ::testing::Values(DotCase{0, 0, 0}, DotCase{319, 199, 63999}, DotCase{255, 199, 63935},
                                           DotCase{0, 205, 64}, DotCase{0, 200, -1}, DotCase{5, -1, -1},
                                           DotCase{-1, 0, -1}, DotCase{319, 204, 63}, DotCase{-32768, -32768, 32768}));

struct MoveCase {
  bool page;
  // Wider than 16 bits, so that rows can pass a start beyond 65535 or below 0.
  int32_t offset;
  int16_t width;
  // Has no meaning when count is 0; those rows put 0 here.
  long first;  // first byte written
  long count;  // bytes written
};
void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << (c.page ? "page" : "screen") << " at " << c.offset << " width " << c.width;
}


class VidMoveTable : public Video, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(VidMoveTable, CopiesAndDropsWhatLeavesTheTarget) {
  const MoveCase& c = GetParam();
  // As long as the largest width an int16_t can ask for, so VidMove never reads past the source.
  std::vector<uint8_t> src(32767);
  // The pattern repeats every 250 bytes, so a copy that starts a few bytes early or late fails the
  // comparison.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(1 + i % 250);
  if (c.page) TargetPage(g); else TargetScreen(g);
  VidMove(g, src.data(), c.offset, c.width);
  uint8_t* mem = c.page ? g.VPage : p.ScreenMemory();
  const size_t size = c.page ? PAGESIZE : VIDEOMEMSIZE;
  const uint8_t fill = c.page ? 0xAA : 0x55;
  for (size_t i = 0; i < size; ++i) {
    // Index into the source for this target byte, negative for bytes before the copy. It must be
    // signed: an unsigned difference would wrap to a huge number.
    const long k = static_cast<long>(i) - c.first;
    const uint8_t want = k >= 0 && k < c.count ? src[k] : fill;
    ASSERT_EQ(mem[i], want) << "offset " << i;
  }
  // The other target is untouched.
  if (c.page) EXPECT_TRUE(Changed(p.ScreenMemory(), VIDEOMEMSIZE, 0x55).empty());
  else EXPECT_TRUE(Changed(g.VPage, PAGESIZE, 0xAA).empty());
}

// The start wraps to 16 bits, but the run does not wrap at its end. Offset -10 becomes 65526, so
// 20 bytes are cut to the 10 that remain, and nothing reappears at offset 0. On the page the limit
// is 64000: 63990 with width 20 writes 10 bytes, while 65536 + 10 wraps to 10 and writes all 3. A
// width of 0 or less writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, VidMoveTable,
    ::testing::Values(MoveCase{false, 0, 320, 0, 320}, MoveCase{false, 65530, 10, 65530, 6},
                      MoveCase{false, -10, 5, 65526, 5}, MoveCase{false, -10, 20, 65526, 10},
                      MoveCase{false, 70000, 4, 4464, 4}, MoveCase{false, 100, 0, 0, 0},
                      MoveCase{false, 100, -5, 0, 0}, MoveCase{true, 0, 320, 0, 320},
                      MoveCase{true, 63990, 20, 63990, 10}, MoveCase{true, 63999, 1, 63999, 1},
                      MoveCase{true, 64000, 5, 0, 0}, MoveCase{true, 65535, 3, 0, 0},
                      MoveCase{true, 32000, 32767, 32000, 32000}, MoveCase{true, 65536 + 10, 3, 10, 3}));

// ============================================================================ frame pages

class Pages : public Video {
 protected:
  void SetUp() override {
    // The base fixture comes first because it allocates and fills the page that Show1Page writes
    // to.
    Video::SetUp();
    AllocStrips(g);
    for (int r = 0; r < WORLDHEIGHT; ++r)
      for (int c = 0; c < WORLDWIDTH; ++c) g.Strip[r][c] = Pixel(r, c);
  }
  void TearDown() override {
    // Released in the reverse order of SetUp: the strips here, then the page in the base fixture.
    FreeStrips(g);
    Video::TearDown();
  }
  // One column to the right changes the value by 7 and one row down by 13, modulo 251, so a window
  // that is off by a column or a row can't match.
  static uint8_t Pixel(int row, int col) { return static_cast<uint8_t>((col * 7 + row * 13) % 251); }
};

class Show1PageGood : public Pages, public ::testing::WithParamInterface<int16_t> {};

// Pixel (x, y) of the page must be row y, column offs + x of the strips. The largest accepted
// offset is 2279, since 2279 + 319 = 2598 is the last column.
TEST_P(Show1PageGood, CutsTheWindow) {
  const int16_t offs = GetParam();
  Show1Page(g, offs);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(g.VPage[y * 320 + x], Pixel(y, offs + x)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Offsets, Show1PageGood, ::testing::Values(0, 1, 1000, 2278, 2279));

TEST_F(Pages, LastWindowEndsWithTheLastColumn) {
  // The pattern holds (2598 * 7 + 57 * 13) % 251 = 102 here, so the marker 0xEE can be told from
  // the normal content of this cell.
  g.Strip[57][2598] = 0xEE;
  Show1Page(g, 2279);
  EXPECT_EQ(g.VPage[57 * 320 + 319], 0xEE);
}

class Show1PageBad : public Pages, public ::testing::WithParamInterface<int16_t> {};

// The offset must be checked before the first row is copied, otherwise part of the page would have
// changed by the time the error is thrown. 2280 is one too far: 2280 + 319 = 2599 is past the last
// column.
TEST_P(Show1PageBad, IsARangeErrorAndWritesNothing) {
  try {
    Show1Page(g, GetParam());
    FAIL() << "accepted " << GetParam();
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kRangeCheck);
  }
  EXPECT_TRUE(Changed(g.VPage, PAGESIZE, 0xAA).empty());
}

INSTANTIATE_TEST_SUITE_P(Offsets, Show1PageBad, ::testing::Values(-1, 2280, -32768, 32767));

TEST_F(Pages, ShowVPageCopiesToTheScreenWhileDrawingOnThePage) {
  for (int i = 0; i < PAGESIZE; ++i) g.VPage[i] = static_cast<uint8_t>(i % 253);
  TargetPage(g);
  // Taken as a baseline, so the test counts just the picture shown by ShowVPage and not any from
  // the set-up.
  const int presents = p.Presents();
  ShowVPage(g);
  EXPECT_EQ(0, std::memcmp(p.ScreenMemory(), g.VPage, PAGESIZE));
  // One page is 64000 bytes; the rest of video memory below the visible rows must keep its old
  // content.
  EXPECT_TRUE(Changed(p.ScreenMemory() + PAGESIZE, VIDEOMEMSIZE - PAGESIZE, 0x55).empty());
  EXPECT_EQ(g.VidAddress.base, g.VPage);  // the target is not moved
  EXPECT_EQ(p.Presents(), presents + 1);
}

TEST_F(Pages, TargetsAndFreePage) {
  TargetPage(g);
  EXPECT_EQ(g.VidAddress.base, g.VPage);
  EXPECT_EQ(g.VidAddress.size, static_cast<uint32_t>(PAGESIZE));
  TargetScreen(g);
  EXPECT_EQ(g.VidAddress.base, p.ScreenMemory());
  // Measured while the page is held, so the difference after FreePage is exactly one page.
  const size_t before = p.heap().FreeBytes();
  FreePage(g, g.VPage);
  EXPECT_EQ(g.VPage, nullptr);
  EXPECT_EQ(p.heap().FreeBytes(), before + PAGESIZE);
  // With no page the target stays on the screen.
  TargetPage(g);
  EXPECT_EQ(g.VidAddress.base, p.ScreenMemory());
}

// ============================================================================ palette

class Palette : public InFolder {
 protected:
  void SetUp() override {
    for (int i = 0; i < 256; ++i) p.SetPaletteEntry(static_cast<uint8_t>(i), 1, 2, 3);  // not any palette
  }
  // Needs at least 768 bytes in the vector; the copy does not check the length.
  std::array<uint8_t, 768> FromBytes(const std::vector<uint8_t>& b) {
    std::array<uint8_t, 768> a{};
    std::copy(b.begin(), b.begin() + 768, a.begin());
    return a;
  }
  HeadlessPlatform p;
  Game g{p};
};

// SetUp gave each entry 1, 2, 3, so equality with the default table means that all 256 entries
// were sent, not just those that differ.
TEST_F(Palette, MissingFileSendsTheDefaultToAllEntries) {
  LoadPal(g, "qav.pal");
  EXPECT_EQ(p.Palette(), Platform::DefaultPalette());
}

TEST_F(Palette, FolderOfThatNameCountsAsMissing) {
  fs::create_directory("qav.pal");
  LoadPal(g, "qav.pal");
  EXPECT_EQ(p.Palette(), Platform::DefaultPalette());
}

TEST_F(Palette, ExactFileIsLoaded) {
  WriteBytes("qav.pal", PaletteBytes(768));
  LoadPal(g, "qav.pal");
  EXPECT_EQ(p.Palette(), FromBytes(PaletteBytes(768)));
}

TEST_F(Palette, LongerFileUsesTheFirst768Bytes) {
  auto bytes = PaletteBytes(768);
  // Pads the file with 32 extra bytes of 63, which must be ignored without an error.
  bytes.resize(800, 63);
  WriteBytes("qav.pal", bytes);
  LoadPal(g, "qav.pal");
  EXPECT_EQ(p.Palette(), FromBytes(PaletteBytes(768)));
}

// A file that exists but is one byte too short is an error, unlike a missing one, which falls back
// to the default palette. The detail text has to name the file.
TEST_F(Palette, ShortFileIsReadError100) {
  WriteBytes("qav.pal", PaletteBytes(767));
  try {
    LoadPal(g, "qav.pal");
    FAIL() << "short palette accepted";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kReadPastEnd);
    EXPECT_NE(e.detail().find("qav.pal"), std::string::npos) << e.detail();
  }
}

TEST_F(Palette, SetPalSetsOneEntry) {
  SetPal(g, 7, 63, 0, 0);
  // Entry n starts at byte 3 * n, so entry 7 holds bytes 21 to 23 in the order red, green, blue,
  // and byte 24 is the red of entry 8.
  EXPECT_EQ(p.Palette()[21], 63);
  EXPECT_EQ(p.Palette()[22], 0);
  EXPECT_EQ(p.Palette()[23], 0);
  EXPECT_EQ(p.Palette()[24], 1);  // entry 8 untouched
}

// ============================================================================ keyboard handler

struct KbCase {
  // Becomes part of the test's name, so it may hold letters, digits and underscores but no blanks.
  const char* name;
  std::vector<int> before;  // entries true before
  std::vector<uint8_t> bytes;
  std::vector<int> after;  // entries true after
  bool abort;
};
void PrintTo(const KbCase& c, std::ostream* os) { *os << c.name; }


class KbIsr : public ::testing::TestWithParam<KbCase> {};

TEST_P(KbIsr, KeepsTheTable) {
  HeadlessPlatform p;
  Game g(p);
  // Set directly instead of through kbISR, so that preparing a row can't raise AbortFlag.
  for (int k : GetParam().before) g.KeyState[k] = true;
  for (uint8_t b : GetParam().bytes) kbISR(g, b);
  std::vector<int> down;
  // The upper bound is inclusive: the table has an entry 128, which no scan code reaches.
  for (int k = 0; k <= 128; ++k)
    if (g.KeyState[k]) down.push_back(k);
  EXPECT_EQ(down, GetParam().after);
  EXPECT_EQ(g.AbortFlag.load(), GetParam().abort);
  // The interrupt side writes KeyState alone; OldKeys is filled by ProcessKeys once per frame.
  EXPECT_EQ(g.OldKeys, KeyTable{});
}

// The low 7 bits select the entry and bit 7 means release: 0xC8 is 0x80 + 0x48 and clears entry
// 72. Prefix bytes get no special treatment, so 0xE0 acts as the release of entry 96, and the byte
// after it works like the keypad key. 0x00 and 0x80 select entry 0 and are ignored. The press of
// Esc raises the abort flag, and its release does not lower it.
INSTANTIATE_TEST_SUITE_P(
    Table, KbIsr,
    ::testing::Values(KbCase{"Make", {}, {0x48}, {72}, false}, KbCase{"MakeBreak", {}, {0x48, 0xC8}, {}, false},
                      KbCase{"BreakOfAKeyNotDown", {30}, {0xC8}, {30}, false},
                      KbCase{"EscMake", {}, {0x01}, {1}, true}, KbCase{"EscBreakOnly", {}, {0x81}, {}, false},
                      KbCase{"EscReleaseKeepsAbort", {}, {0x01, 0x81}, {}, true},
                      KbCase{"EscAmongKeys", {}, {0x48, 0x01, 0x39}, {1, 57, 72}, true},
                      KbCase{"PrefixE0ClearsEntry96", {96}, {0xE0}, {}, false},
                      KbCase{"PrefixE1ClearsEntry97", {97}, {0xE1}, {}, false},
                      KbCase{"GreyLeftIsKeypad4", {}, {0xE0, 0x4B}, {75}, false},
                      KbCase{"GreyLeftReleased", {75}, {0xE0, 0xCB}, {}, false},
                      KbCase{"ZeroWritesNothing", {5, 128}, {0x00}, {5, 128}, false},
                      KbCase{"OverrunWritesNothing", {5}, {0x80}, {5}, false},
                      KbCase{"Code127", {}, {0x7F}, {127}, false}, KbCase{"Break127", {127}, {0xFF}, {}, false}),
    [](const auto& info) { return info.param.name; });

TEST(KbIsr, EveryByteLeavesEntries0And128Alone) {
  HeadlessPlatform p;
  Game g(p);
  // Set beforehand, so that a stray release written to entry 128 would be noticed.
  g.KeyState[128] = true;
  // Ascending order sends the presses 1 to 127 first and their releases 129 to 255 afterwards.
  // AbortFlag is raised by byte 1 and must survive byte 129.
  for (int b = 0; b < 256; ++b) kbISR(g, static_cast<uint8_t>(b));
  EXPECT_FALSE(g.KeyState[0]);
  EXPECT_TRUE(g.KeyState[128]);
  for (int k = 1; k < 128; ++k) EXPECT_FALSE(g.KeyState[k]) << k;  // every make followed by its break
  EXPECT_TRUE(g.AbortFlag);
}

TEST(Handlers, KeysAndTicksArriveThroughThePlatformOnlyWhileInstalled) {
  HeadlessPlatform p;
  Game g(p);
  p.SendKey(0x48);
  p.Delay(1000);
  EXPECT_FALSE(g.KeyState[72]);
  EXPECT_EQ(g.Counter, 0);
  InstallHandlers(g);
  EXPECT_TRUE(p.KeyboardInstalled());
  EXPECT_TRUE(p.TimerInstalled());
  p.SendKey(0x48);
  EXPECT_TRUE(g.KeyState[72]);
  p.Delay(1000);
  EXPECT_EQ(g.Counter, 18);  // 1000 ms: 18.2 ticks
  RemoveKeyboardHandler(g);
  RemoveTimerHandler(g);
  EXPECT_FALSE(p.KeyboardInstalled());
  EXPECT_FALSE(p.TimerInstalled());
  // The release comes after removal and so is lost: the key stays down in the table, and the tick
  // count stands still.
  p.SendKey(0xC8);
  p.Delay(1000);
  EXPECT_TRUE(g.KeyState[72]);
  EXPECT_EQ(g.Counter, 18);
}

// ============================================================================ ProcessKeys

class Keys : public ::testing::Test {
 protected:
  // The ground tables exist during play; some key actions read them.
  void SetUp() override { AllocHeightTable(g); }
  void TearDown() override { FreeHeightTable(g); }
  // Feeds raw keyboard bytes in order, so a code with bit 7 set releases a key: 0x82 lets go of
  // key 2.
  void Hold(std::initializer_list<int> codes) {
    for (int c : codes) kbISR(g, static_cast<uint8_t>(c));
  }
  HeadlessPlatform p;
  Game g{p};
};

struct ThrustCase {
  const char* name;
  std::vector<int> keys;
  int32_t start;
  tControlState state;
  // Speed after the first and after the second ProcessKeys with the same keys held throughout.
  int32_t frame1, frame2;
  tControlState stateAfter;
};
void PrintTo(const ThrustCase& c, std::ostream* os) { *os << c.name; }


class ThrustKeys : public Keys, public ::testing::WithParamInterface<ThrustCase> {};

// No key event arrives between the two calls. The second frame repeats the action because the
// table still shows the keys as down.
TEST_P(ThrustKeys, InTableOrder) {
  const ThrustCase& c = GetParam();
  g.Drom.EngineSpeed = c.start;
  g.Drom.ControlState = c.state;
  for (int k : c.keys) kbISR(g, static_cast<uint8_t>(k));
  ProcessKeys(g);
  EXPECT_EQ(g.Drom.EngineSpeed, c.frame1);
  ProcessKeys(g);
  EXPECT_EQ(g.Drom.EngineSpeed, c.frame2);
  EXPECT_EQ(g.Drom.ControlState, c.stateAfter);
}

constexpr auto kCtl = tControlState::Control;
constexpr auto kLanded = tControlState::Landed;

// The keys are applied in the order 72, 80, 44, 45, and the speed is held between 50 and 700 after
// each step. With 72 and 80 at 700, the rise is cut off at 700 and the fall then gives 650; at 50
// the same pair goes 100, then 50. With 44 and 45 the fall comes first: 700 goes 650, then 700.
// When landed, 72 or 80 takes off, even if the speed can't drop below 50.
INSTANTIATE_TEST_SUITE_P(
    Table, ThrustKeys,
    ::testing::Values(ThrustCase{"UpDownAt700", {72, 80}, 700, kCtl, 650, 650, kCtl},
                      ThrustCase{"UpDownAt50", {72, 80}, 50, kCtl, 50, 50, kCtl},
                      ThrustCase{"ZXAt700", {44, 45}, 700, kCtl, 700, 700, kCtl},
                      ThrustCase{"ZXAt50", {44, 45}, 50, kCtl, 100, 100, kCtl},
                      ThrustCase{"UpXAt650", {72, 45}, 650, kCtl, 700, 700, kCtl},
                      ThrustCase{"DownZAt120", {80, 44}, 120, kCtl, 50, 50, kCtl},
                      ThrustCase{"AllFourAt700", {72, 80, 44, 45}, 700, kCtl, 650, 650, kCtl},
                      ThrustCase{"UpAt680", {72}, 680, kCtl, 700, 700, kCtl},
                      ThrustCase{"XAt100", {45}, 100, kCtl, 150, 200, kCtl},
                      ThrustCase{"DownAt60", {80}, 60, kCtl, 50, 50, kCtl},
                      ThrustCase{"LandedTakesOffOnDown", {80}, 50, kLanded, 50, 50, kCtl},
                      ThrustCase{"LandedTakesOffOnUp", {72}, 50, kLanded, 100, 150, kCtl},
                      ThrustCase{"LandedStaysWithoutThrust", {}, 50, kLanded, 50, 50, kLanded},
                      ThrustCase{"UnboundKeysDoNothing", {2, 16, 59}, 300, kCtl, 300, 300, kCtl}),
    [](const auto& info) { return info.param.name; });

// ProcessKeys looks at the table as it stands and there is no queue of events, so a tap shorter
// than a frame leaves no trace.
TEST_F(Keys, PressAndReleaseBetweenFramesIsNeverSeen) {
  g.Drom.EngineSpeed = 300;
  Hold({0x48, 0xC8, 0x2D, 0xAD});
  ProcessKeys(g);
  EXPECT_EQ(g.Drom.EngineSpeed, 300);
}

TEST_F(Keys, OldKeysIsTheTableAtStep19) {
  Hold({2, 16, 48, 52, 76, 32, 25, 127});
  ProcessKeys(g);
  KeyTable expected{};
  for (int k : {2, 16, 48, 52, 76, 32, 25, 127}) expected[k] = true;
  EXPECT_EQ(g.OldKeys, expected);  // P included: it is cleared after the copy
  // Stays false for the rest of the test, so the last comparison also demands that P is missing
  // from OldKeys in the second frame.
  expected[25] = false;
  EXPECT_EQ(g.KeyState, expected);
  Hold({0x82, 0xB0});  // release 2 and B
  ProcessKeys(g);
  expected[2] = expected[48] = false;
  EXPECT_EQ(g.OldKeys, expected);
}

// ProcessKeys clears the entry for P even though no release was sent. Holding the key therefore
// acts again just when the keyboard repeats it, not once per frame.
TEST_F(Keys, PIsConsumedEveryFrame) {
  Hold({25});
  ProcessKeys(g);
  EXPECT_FALSE(g.KeyState[25]);
  EXPECT_TRUE(g.OldKeys[25]);
  ProcessKeys(g);  // no repeat came: P is up for this frame
  EXPECT_FALSE(g.KeyState[25]);
  EXPECT_FALSE(g.OldKeys[25]);
  Hold({25});  // a typematic repeat acts again
  ProcessKeys(g);
  EXPECT_TRUE(g.OldKeys[25]);
  EXPECT_FALSE(g.KeyState[25]);
}

// One pixel is 100 units of Mapy, and up is the negative direction, so each frame subtracts 100.
// The height is changed directly: both speeds keep their values.
TEST_F(Keys, GRaisesTheAircraftOnePixelPerFrame) {
  g.Drom.Mapy = 10000;
  g.Drom.YSpeed = 37;
  g.Drom.XSpeed = -12;
  Hold({34});
  for (int32_t want : {9900, 9800, 9700}) {
    ProcessKeys(g);
    EXPECT_EQ(g.Drom.Mapy, want);
  }
  EXPECT_EQ(g.Drom.YSpeed, 37);
  EXPECT_EQ(g.Drom.XSpeed, -12);
  Hold({34 | 0x80});
  ProcessKeys(g);
  EXPECT_EQ(g.Drom.Mapy, 9700);
}

TEST_F(Keys, AMakesEveryUsedBuildingPetrol) {
  g.UsedBuildings = 20;
  // Spreads six kinds over the whole table, including entries beyond UsedBuildings, so that a loop
  // running too far would be caught.
  for (int i = 1; i <= MAXBUILDING; ++i) g.Building[i].Kind = static_cast<tBuildingKind>(i % 6);
  Hold({30});
  ProcessKeys(g);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(g.Building[i].Kind, tBuildingKind::Petrol) << i;
  for (int i = 21; i <= MAXBUILDING; ++i) EXPECT_EQ(g.Building[i].Kind, static_cast<tBuildingKind>(i % 6)) << i;
}

// Relies on a new Game starting with UsedBuildings at 0. Entry 1 would be the first to change if
// the loop ran once too often.
TEST_F(Keys, AWithNoBuildingsChangesNothing) {
  g.Building[1].Kind = tBuildingKind::Tank;
  Hold({30});
  ProcessKeys(g);
  EXPECT_EQ(g.Building[1].Kind, tBuildingKind::Tank);
}

struct FCase {
  const char* name;
  int32_t mapX;
  // MapX / 100, with the fraction dropped toward zero.
  int column;  // -1: out of the world
  uint8_t ground;
  int32_t mapy;
  int16_t screeny;
};
void PrintTo(const FCase& c, std::ostream* os) { *os << c.name; }


class FKey : public Keys, public ::testing::WithParamInterface<FCase> {};

TEST_P(FKey, PutsTheAircraft80PixelsAboveTheGround) {
  const FCase& c = GetParam();
  // All other columns get 120, which would give a Mapy of (120 - 80) * 100 = 4000. No row expects
  // that, so reading a neighbouring column fails.
  std::memset(g.HeightTable, 120, WORLDWIDTH);
  if (c.column >= 0) g.HeightTable[c.column] = c.ground;
  g.Drom.MapX = c.mapX;
  // Start values that no row expects as a result, so both fields must really be written.
  g.Drom.Mapy = 4321;
  g.Drom.Screeny = 43;
  Hold({33});
  if (c.column < 0) {
    try {
      ProcessKeys(g);
      FAIL() << "column outside the world accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), kRangeCheck);
    }
    return;
  }
  ProcessKeys(g);
  EXPECT_EQ(g.Drom.Mapy, c.mapy);
  EXPECT_EQ(g.Drom.Screeny, c.screeny);
}

// Mapy is (ground - 80) * 100 and Screeny is ground - 80, negative when the ground is high: ground
// 30 gives -5000 and -50. -50 / 100 truncates to column 0 and is accepted, but -150 / 100 is -1
// and 259900 / 100 is 2599, both outside the table, so they raise a range error.
INSTANTIATE_TEST_SUITE_P(Table, FKey,
                         ::testing::Values(FCase{"Column1080", 108000, 1080, 150, 7000, 70},
                                           FCase{"TruncatesTowardZero", -50, 0, 100, 2000, 20},
                                           FCase{"LastColumn", 259899, 2598, 30, -5000, -50},
                                           FCase{"GroundAtTheTop", 199, 1, 0, -8000, -80},
                                           FCase{"LeftOfTheWorld", -150, -1, 0, 0, 0},
                                           FCase{"RightOfTheWorld", 259900, -1, 0, 0, 0}),
                         [](const auto& info) { return info.param.name; });

// G lifts 500 to 400, then F overwrites it with (180 - 80) * 100 = 10000. In the other order the
// result would be 9900.
TEST_F(Keys, FComesAfterG) {
  g.HeightTable[10] = 180;
  g.Drom.MapX = 1000;
  g.Drom.Mapy = 500;
  Hold({34, 33});
  ProcessKeys(g);
  EXPECT_EQ(g.Drom.Mapy, 10000);
}

// ============================================================================ heap

TEST(Heap, CountsFreeBytes) {
  Heap h(200000);
  EXPECT_EQ(h.FreeBytes(), 200000u);
  uint8_t* a = h.Alloc(64000);
  uint8_t* b = h.Alloc(1);
  uint8_t* c = h.Alloc(2599);
  // The sizes are charged exactly as asked, without rounding or a header, so the game can print a
  // predictable number.
  EXPECT_EQ(h.FreeBytes(), 200000u - 64000 - 1 - 2599);
  EXPECT_EQ(h.BlocksHeld(), 3u);
  EXPECT_EQ(h.BlockSize(c), 2599u);
  a[63999] = 1;  // the whole block is usable
  // The caller states the size again on release. Blocks may go back in any order, here the middle
  // one first.
  h.Free(b, 1);
  EXPECT_EQ(h.FreeBytes(), 200000u - 64000 - 2599);
  // An address that is no longer held has size 0; asking about it is not an error.
  EXPECT_EQ(h.BlockSize(b), 0u);
  h.Free(a, 64000);
  h.Free(c, 2599);
  EXPECT_EQ(h.FreeBytes(), 200000u);
  EXPECT_EQ(h.BlocksHeld(), 0u);
}

TEST(Heap, FillsToCapacityExactly) {
  Heap h(100000);
  uint8_t* a = h.Alloc(64000);
  try {
    // 100000 - 64000 leaves 36000, so this asks for one byte too many. The next request shows that
    // the full 36000 can still be had.
    h.Alloc(36001);
    FAIL();
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kHeapOverflow);
  }
  EXPECT_EQ(h.FreeBytes(), 36000u);  // a failed request takes nothing
  uint8_t* b = h.Alloc(36000);
  EXPECT_EQ(h.FreeBytes(), 0u);
  EXPECT_THROW(h.Alloc(1), RunError);
  h.Free(a, 64000);
  h.Free(b, 36000);
}

TEST(Heap, BadRequests) {
  struct Case {
    const char* name;
    size_t size;
  };
  // 64000 is the largest block, so 64001 fails on its size, not for lack of room. Zero is an error
  // as well and not a null pointer.
  for (Case c : {Case{"zero", 0}, Case{"over a block", 64001}, Case{"huge", size_t{1} << 40}}) {
    Heap h;
    try {
      h.Alloc(c.size);
      ADD_FAILURE() << c.name;
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), kHeapOverflow) << c.name;
    }
    EXPECT_EQ(h.FreeBytes(), h.Capacity());
  }
}

TEST(Heap, BadReleasesAre204AndKeepTheBlock) {
  Heap h(100000);
  uint8_t* a = h.Alloc(100);
  uint8_t local = 0;
  // A wrong size in either direction, an address inside the block, an address that never came from
  // this heap, and null. Each must be turned down before the books change, as the free count after
  // every try shows.
  const std::pair<uint8_t*, size_t> bad[] = {{a, 99}, {a, 101}, {a + 1, 100}, {&local, 1}, {nullptr, 100}};
  for (auto [ptr, size] : bad) {
    try {
      h.Free(ptr, size);
      ADD_FAILURE() << "released " << static_cast<void*>(ptr) << " as " << size;
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), kInvalidPointer);
    }
    EXPECT_EQ(h.FreeBytes(), 100000u - 100);
  }
  // After five failed tries the block is still held, so the correct release works. From then on
  // the same pointer and size are invalid.
  h.Free(a, 100);
  try {
    h.Free(a, 100);  // twice
    ADD_FAILURE() << "double release";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kInvalidPointer);
  }
}

// ============================================================================ FileExist

size_t OpenDescriptors() {
  // Lists the process's own descriptors, which works on Linux. The listing opens one for itself,
  // but both counts include it, so the comparison holds.
  size_t n = 0;
  for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) ++n;
  return n;
}

class FileExistTest : public InFolder {};

TEST_F(FileExistTest, Table) {
  WriteBytes("plain.dat", {1, 2, 3});
  WriteBytes("empty.dat", {});
  WriteBytes("readonly.dat", {1});
  // Existence must not depend on write access, so opening such a file for reading and writing
  // would give the wrong answer.
  fs::permissions("readonly.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory("locked");
  WriteBytes("locked/inside.dat", {1});
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::create_directory("folder");
  // The link itself exists but its target does not; FileExist follows the link and answers false.
  fs::create_symlink("nowhere.dat", "dangling.dat");

  // True means a file that can be reached by that name, even an empty one. A folder counts as
  // missing, and so does a path that leads through a plain file.
  const std::pair<const char*, bool> cases[] = {
      {"plain.dat", true},        {"empty.dat", true},  {"readonly.dat", true}, {"locked/inside.dat", true},
      {"folder", false},          {"missing.dat", false}, {"nodir/plain.dat", false},
      {"plain.dat/x", false},     {"dangling.dat", false}, {"", false}};
  const size_t fds = OpenDescriptors();
  for (auto [name, exists] : cases) {
    // A marker value that FileExist must leave in place, also when it finds nothing and a system
    // call has failed inside.
    errno = 1234;
    EXPECT_EQ(FileExist(name), exists) << name;
    EXPECT_EQ(errno, 1234) << name << ": an error was left behind";
  }
  EXPECT_EQ(OpenDescriptors(), fds);  // every file is closed again
  EXPECT_EQ(fs::status("readonly.dat").permissions() & fs::perms::owner_write, fs::perms::none);
}

// ============================================================================ beep and clock

TEST(Bop, SilenceToneSilenceHolding100Ms) {
  HeadlessPlatform p;
  Game g(p);
  InstallHandlers(g);
  // Moves the clock off zero, so that the times in the log are shown to be real times and not
  // durations.
  p.Delay(30);
  Bop(g);
  Bop(g);
  using Tone = HeadlessPlatform::Tone;
  // Each Bop logs silence, 80 Hz and, 100 ms later, silence again. The second call starts at 130,
  // where the first ended, so that moment appears three times.
  const std::vector<std::pair<uint64_t, uint16_t>> want = {{30, 0}, {30, 80}, {130, 0}, {130, 0}, {130, 80}, {230, 0}};
  std::vector<std::pair<uint64_t, uint16_t>> got;
  for (const Tone& t : p.Tones()) got.push_back({t.atMs, t.hz});
  EXPECT_EQ(got, want);
  EXPECT_EQ(p.VirtualMs(), 230u);
  EXPECT_EQ(g.BopCount, 2u);
  EXPECT_EQ(g.Counter, 4);  // 230 ms
}

// Without the timer the wait is counted in the total delay, but the game's clock and Counter don't
// move. The three tone changes are still sent.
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

TEST(Clock, FrameWaitsCountTicks) {
  // Counter = floor(30 k * 1193182 / 65536000) after k waits of 30 ms.
  const std::pair<int, int32_t> cases[] = {{0, 0},     {1, 0},     {2, 1},       {3, 1},      {4, 2},
                                           {10, 5},    {33, 18},   {100, 54},    {1000, 546}, {100000, 54619}};
  for (auto [k, ticks] : cases) {
    HeadlessPlatform p;
    Game g(p);
    p.Delay(500);  // before installation: no time passes for the game
    InstallHandlers(g);
    // One wait is about 0.546 of a tick. The fraction has to be carried over: rounded down at each
    // wait, Counter would stay at 0 forever, while two waits must already give 1.
    for (int i = 0; i < k; ++i) p.Delay(30);
    EXPECT_EQ(g.Counter, ticks) << k << " frames";
    EXPECT_EQ(p.VirtualMs(), 30u * k);
    RemoveTimerHandler(g);
    RemoveKeyboardHandler(g);
  }
}

// The first second is 18.2 ticks. Installing again keeps Counter at 18 but drops the 0.2: with it,
// 54 ms would already have reached tick 19. VirtualMs restarts from 0 as well.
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

// ============================================================================ CrashBomb

TEST(CrashBomb, BeforeInstallationLeavesTheVectorsAlone) {
  HeadlessPlatform p;
  Game g(p);
  // Vectors that are not the game's: CrashBomb must not put anything back.
  p.InstallKeyboard([](uint8_t) {});
  p.InstallTimer([] {});
  // Switched on so that the return to text mode, which must happen before the message, has
  // something to undo.
  p.SetGraphicsMode();
  try {
    CrashBomb(g, "Can't find picture file: dead1.pic");
    FAIL() << "returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code(), 1);
  }
  EXPECT_TRUE(p.KeyboardInstalled());
  EXPECT_TRUE(p.TimerInstalled());
  EXPECT_FALSE(p.InGraphicsMode());
  EXPECT_EQ(p.Output(), "Program aborted: Can't find picture file: dead1.pic\n");
  // The message box gets the same sentence as the output, without the line end.
  EXPECT_EQ(p.FatalBoxes(), std::vector<std::string>{"Program aborted: Can't find picture file: dead1.pic"});
  EXPECT_EQ(p.ErrorOutput(), "");
}

TEST(CrashBomb, AfterInstallationPutsBothBack) {
  HeadlessPlatform p;
  Game g(p);
  InstallHandlers(g);
  EXPECT_THROW(CrashBomb(g, "x"), ProgramExit);
  EXPECT_FALSE(p.KeyboardInstalled());
  EXPECT_FALSE(p.TimerInstalled());
  // The flags fall together with the handlers, so the game's own record agrees with the platform.
  EXPECT_FALSE(g.kbInstalled);
  EXPECT_FALSE(g.timInstalled);
  EXPECT_EQ(p.Output(), "Program aborted: x\n");
}

// ============================================================================ the whole program

// Sends Esc at a chosen frame, as the keyboard would.
class EscAt : public FrameObserver {
 public:
  EscAt(HeadlessPlatform& p, uint32_t frame) : p_(p), frame_(frame) {}
  void FrameStart(Game&, uint32_t frame) override {
    // Sends the press without a release, through whatever handler is installed, so entry 1 is
    // still down when the game ends.
    if (frame == frame_) p_.SendKey(1);
  }
  void FrameShown(Game&, uint32_t) override {}

 private:
  HeadlessPlatform& p_;
  uint32_t frame_;
};

// Notes what has happened when start-up waits for Enter.
class PromptPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  bool ReadLine(std::string& line) override {
    ++reads;
    // Copied before the call is passed on, which fixes the state at the moment of waiting.
    outputAtPrompt = Output();
    graphicsAtPrompt = GraphicsModeSets();
    return HeadlessPlatform::ReadLine(line);
  }
  int reads = 0;
  std::string outputAtPrompt;
  // -1 stands for never asked, so it can't be mistaken for a prompt seen before any mode was set.
  int graphicsAtPrompt = -1;
};

class Program : public InFolder {
 protected:
  // Every test starts with a complete set of data files; those about failures then remove or
  // shorten one.
  void SetUp() override { testdata::WriteDataSet(dir.path()); }
};

TEST_F(Program, StartUpAndShutDownTexts) {
  // Two capacities show that the number in the text is read from the heap and is not a fixed
  // string.
  for (size_t capacity : {Heap::kDefaultCapacity, size_t{3000000}}) {
    PromptPlatform p(capacity);
    Game g(p);
    // Esc at frame 0 ends the game after one frame, so the run covers little more than start-up
    // and shut-down.
    EscAt esc(p, 0);
    g.observer = &esc;
    ASSERT_EQ(RunGame(g), 0) << p.ErrorOutput();
    const std::string free = std::to_string(capacity);
    const std::string startup = "Free memory now: " + free +
                                ".\nMemory alloced...\nBuilding pictures loaded...\nPlane pictures loaded...\n"
                                "Bullets, bombs,  buildings initialised.\n";
    EXPECT_EQ(p.Output(), startup + free + "\n");  // everything is given back
    EXPECT_EQ(p.reads, 1);
    EXPECT_EQ(p.outputAtPrompt, startup);
    EXPECT_EQ(p.graphicsAtPrompt, 0);  // nothing of the graphics mode before Enter
    EXPECT_EQ(p.GraphicsModeSets(), 1);
    EXPECT_FALSE(p.InGraphicsMode());
    EXPECT_FALSE(p.KeyboardInstalled());
    EXPECT_FALSE(p.TimerInstalled());
    EXPECT_EQ(p.heap().BlocksHeld(), 0u);
    EXPECT_EQ(p.ErrorOutput(), "");
  }
}

TEST_F(Program, EscFinishesItsFrameAndItsWait) {
  HeadlessPlatform p;
  Game g(p);
  EscAt esc(p, 2);
  g.observer = &esc;
  ASSERT_EQ(RunGame(g), 0) << p.ErrorOutput();
  // Esc arrives at the start of frame 2. Frames 0, 1 and 2 are counted in full, which makes 3.
  EXPECT_EQ(g.FrameCount, 3u);
  // Three waits of 30 ms, the last one included, plus 100 ms for each beep, since Bop holds the
  // game while it sounds.
  EXPECT_EQ(p.VirtualMs(), 3u * 30 + 100u * g.BopCount);
  EXPECT_TRUE(g.KeyState[1]);  // a key still down keeps its state
}

TEST_F(Program, SeedAfterInit) {
  const std::pair<std::vector<std::string>, uint32_t> cases[] = {
      {{"-1"}, 1234}, {{"-01"}, 0xFFFFFFFFu}, {{"5"}, 5}, {{"-7"}, 0xFFFFFFF9u},
      {{"70000"}, 4464}, {{"abc"}, 0}, {{}, 0x384E0C22u}, {{"5", "6"}, 0x384E0C22u}};
  for (const auto& [args, seed] : cases) {
    HeadlessPlatform p;
    // Time and arguments must be in place before Init, which picks the seed. 12:34:56.78 gives
    // 0x384E0C22 and is expected with no argument or with two.
    p.SetNow({12, 34, 56, 78});
    p.SetArgs(args);
    Game g(p);
    Init(g);
    EXPECT_EQ(g.RandSeed, seed) << (args.empty() ? "(none)" : args[0]) << " / " << args.size() << " arguments";
    EXPECT_TRUE(p.KeyboardInstalled());
    EXPECT_TRUE(p.TimerInstalled());
    EXPECT_EQ(g.Counter, 0);
    // Init takes memory and installs both handlers, so it is paired with Done even where no frame
    // is played.
    Done(g);
    EXPECT_EQ(p.heap().BlocksHeld(), 0u);
  }
}

TEST_F(Program, LevelAndScreenAfterInit) {
  HeadlessPlatform p;
  Game g(p);
  Init(g);
  EXPECT_EQ(g.Screen.Width, 320);
  EXPECT_EQ(g.Screen.Height, 200);
  EXPECT_EQ(g.Screen.Scenario, tScenario::Night);
  EXPECT_EQ(g.GameLevel.Shooters, 0x14);
  EXPECT_EQ(g.GameLevel.SafeHeight, 7000);
  // The tables are used from entry 1 up to and including the maximum.
  for (int i = 1; i <= MAXBULLET; ++i) ASSERT_FALSE(g.Bullet[i].Used) << i;
  for (int i = 1; i <= MAXBOMB; ++i) ASSERT_FALSE(g.Bomb[i].Used) << i;
  EXPECT_EQ(g.VidAddress.base, p.ScreenMemory());
  Done(g);
}

TEST_F(Program, MissingPictureAbortsWithCode1) {
  fs::remove("tank5.pic");
  HeadlessPlatform p;
  Game g(p);
  // RunGame turns the exit thrown by CrashBomb into its return value, so no exception reaches the
  // caller.
  EXPECT_EQ(RunGame(g), 1);
  const std::string& out = p.Output();
  // Takes the last line. The search starts at size - 2 to step over the final line end, and the +
  // 1 skips the one before; if none is found, npos + 1 is 0 and the whole text is used.
  EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "Program aborted: Can't find picture file: tank5.pic\n");
  EXPECT_EQ(p.TextModeSets(), 1);
  EXPECT_EQ(p.GraphicsModeSets(), 0);
  EXPECT_EQ(p.ErrorOutput(), "");
}

TEST_F(Program, RunTimeErrorSkipsTheShutDown) {
  // Replaces the palette with 100 of the 768 bytes, so LoadPal fails with a run-time error instead
  // of going through CrashBomb.
  WriteBytes("qav.pal", PaletteBytes(100));
  HeadlessPlatform p;
  Game g(p);
  EXPECT_EQ(RunGame(g), kReadPastEnd);
  // rfind with position 0 can match only at the start, so this asks whether the error text begins
  // with the sentence; whatever follows it is left open.
  EXPECT_EQ(p.ErrorOutput().rfind("Runtime error 100: read past the end of the file", 0), 0u) << p.ErrorOutput();
  EXPECT_EQ(p.TextModeSets(), 0);  // no clean-up: the graphics mode stays
  EXPECT_EQ(p.Output().find("Program aborted"), std::string::npos);
}

}  // namespace
}  // namespace qav
