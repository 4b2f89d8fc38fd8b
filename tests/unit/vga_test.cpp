// The video layer: the graphics mode, Dot and VidMove on both targets, the frame pages and the
// palette.
#include "vga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "landscape.h"
#include "main.h"
#include "platform_headless.h"
#include "runerror.h"
#include "test_data.h"

namespace qav {
namespace {

namespace fs = std::filesystem;
using testdata::PaletteBytes;
using testdata::WriteBytes;

// ---------------------------------------------------------------- drawing targets

class Video : public ::testing::Test {
 protected:
  // Puts both targets in a known state. The page and the screen get different fill bytes, so a
  // test can check that drawing on one leaves the other alone. The fills come last because the
  // page must exist first.
  void SetUp() override {
    InitVideo(g);
    AllocPage(g, g.VPage);  // a heap block of exactly 64000 bytes: ASan sees any write past it
    std::memset(g.VPage, 0xAA, PAGESIZE);
    std::memset(p.ScreenMemory(), 0x55, VIDEOMEMSIZE);
  }
  void TearDown() override {
    // Some tests free the page themselves, and FreePage leaves the pointer null, so the check
    // prevents a second release.
    if (g.VPage) FreePage(g, g.VPage);
  }
  // Offsets whose byte differs from `fill`.
  static std::vector<size_t> Changed(const uint8_t* mem, size_t size, uint8_t fill) {
    // A write of the fill value itself goes unseen, so tests draw with values other than 0xAA and
    // 0x55 where they rely on this list.
    std::vector<size_t> out;
    for (size_t i = 0; i < size; ++i)
      if (mem[i] != fill) out.push_back(i);
    return out;
  }
  HeadlessPlatform p;
  // Declared after the platform it refers to, so it is built after it and destroyed before it.
  Game g{p};
};

TEST_F(Video, StartsOnTheScreenAndInitVideoSetsTheMode) {
  // The fixture has already set the mode on its own game, so the state before InitVideo needs a
  // new pair.
  HeadlessPlatform fresh;
  Game g2(fresh);
  EXPECT_EQ(g2.VidAddress.base, fresh.ScreenMemory());
  EXPECT_EQ(g2.VidAddress.size, static_cast<uint32_t>(VIDEOMEMSIZE));
  EXPECT_EQ(g2.ScreenWidth, 0);
  InitVideo(g2);
  EXPECT_EQ(g2.ScreenWidth, 320);
  EXPECT_EQ(g2.ScreenHeight, 200);
  EXPECT_TRUE(fresh.InGraphicsMode());
  EXPECT_EQ(fresh.GraphicsModeSets(), 1);
}

// A point and the offset where its byte must land, shared by the screen and page tables.
struct DotCase {
  int16_t x, y;
  long offset;  // -1: nothing written
};
void PrintTo(const DotCase& c, std::ostream* os) { *os << "(" << c.x << "," << c.y << ")"; }

class DotOnScreen : public Video, public ::testing::WithParamInterface<DotCase> {};

// On the screen the offset is y * 320 + x, kept to 16 bits, so points outside the picture still
// write one byte somewhere in video memory. Comparing the full list of changed offsets catches a
// second write as well as a misplaced one.
TEST_P(DotOnScreen, WritesOneByteAtTheWrappedOffset) {
  TargetScreen(g);
  Dot(g, GetParam().x, GetParam().y, 7);
  EXPECT_EQ(Changed(p.ScreenMemory(), VIDEOMEMSIZE, 0x55),
            std::vector<size_t>{static_cast<size_t>(GetParam().offset)});
  EXPECT_EQ(p.ScreenMemory()[GetParam().offset], 7);
  EXPECT_TRUE(Changed(g.VPage, PAGESIZE, 0xAA).empty());
}

// (0,205) gives 65600 - 65536 = 64, and (5,-1) gives -315 + 65536 = 65221. (32767,32767) gives
// 10518207, which leaves 32447 after 160 times 65536. (0,200) lies just past the visible 64000
// bytes but is still written.
INSTANTIATE_TEST_SUITE_P(Table, DotOnScreen,
                         ::testing::Values(DotCase{0, 0, 0}, DotCase{319, 199, 63999},
                                           DotCase{0, 205, 64}, DotCase{5, -1, 65221},
                                           DotCase{320, 0, 320}, DotCase{0, 200, 64000},
                                           DotCase{-1, 0, 65535}, DotCase{32767, 32767, 32447},
                                           DotCase{-32768, -32768, 32768}));

class DotOnPage : public Video, public ::testing::WithParamInterface<DotCase> {};

// The page uses the same wrapped offset, but a result of 64000 or more is dropped because the
// block ends there. An offset of -1 in the table leaves the expected list empty.
TEST_P(DotOnPage, WritesInsideThePageOnly) {
  TargetPage(g);
  Dot(g, GetParam().x, GetParam().y, 7);
  std::vector<size_t> expected;
  if (GetParam().offset >= 0) expected.push_back(static_cast<size_t>(GetParam().offset));
  EXPECT_EQ(Changed(g.VPage, PAGESIZE, 0xAA), expected);
  EXPECT_TRUE(Changed(p.ScreenMemory(), VIDEOMEMSIZE, 0x55).empty());
}

// Wrapping comes before the bounds test: (319,204) gives 65599, wraps to 63 and is drawn, while
// (5,-1) wraps to 65221 and is dropped.
INSTANTIATE_TEST_SUITE_P(Table, DotOnPage,
                         ::testing::Values(DotCase{0, 0, 0}, DotCase{319, 199, 63999},
                                           DotCase{255, 199, 63935}, DotCase{0, 205, 64},
                                           DotCase{0, 200, -1}, DotCase{5, -1, -1},
                                           DotCase{-1, 0, -1}, DotCase{319, 204, 63},
                                           DotCase{-32768, -32768, 32768}));

// Where count is 0 nothing may be written and first has no effect on the check.
struct MoveCase {
  bool page;
  int32_t offset;
  int16_t width;
  long first;  // first byte written
  long count;  // bytes written
};
void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << (c.page ? "page" : "screen") << " at " << c.offset << " width " << c.width;
}

class VidMoveTable : public Video, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(VidMoveTable, CopiesAndDropsWhatLeavesTheTarget) {
  const MoveCase& c = GetParam();
  // 32767 is the largest width an int16_t can hold, so the source covers the longest copy in the
  // table.
  std::vector<uint8_t> src(32767);
  // Values run from 1 to 250 and neighbours differ, so a copy shifted by one byte fails the
  // comparison.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(1 + i % 250);
  if (c.page)
    TargetPage(g);
  else
    TargetScreen(g);
  VidMove(g, src.data(), c.offset, c.width);
  uint8_t* mem = c.page ? g.VPage : p.ScreenMemory();
  const size_t size = c.page ? PAGESIZE : VIDEOMEMSIZE;
  const uint8_t fill = c.page ? 0xAA : 0x55;
  for (size_t i = 0; i < size; ++i) {
    // Position within the source for this target byte; outside 0 to count - 1 the fill must still
    // be there.
    const long k = static_cast<long>(i) - c.first;
    const uint8_t want = k >= 0 && k < c.count ? src[k] : fill;
    ASSERT_EQ(mem[i], want) << "offset " << i;
  }
  // The other target is untouched.
  if (c.page)
    EXPECT_TRUE(Changed(p.ScreenMemory(), VIDEOMEMSIZE, 0x55).empty());
  else
    EXPECT_TRUE(Changed(g.VPage, PAGESIZE, 0xAA).empty());
}

// The start offset wraps to 16 bits but the copy does not: -10 starts at 65526, and a width of 20
// stops after the 10 bytes left instead of going on at 0. On the page the end is 64000, so 20
// bytes from 63990 become 10. Zero and negative widths copy nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, VidMoveTable,
    ::testing::Values(MoveCase{false, 0, 320, 0, 320}, MoveCase{false, 65530, 10, 65530, 6},
                      MoveCase{false, -10, 5, 65526, 5}, MoveCase{false, -10, 20, 65526, 10},
                      MoveCase{false, 70000, 4, 4464, 4}, MoveCase{false, 100, 0, 0, 0},
                      MoveCase{false, 100, -5, 0, 0}, MoveCase{true, 0, 320, 0, 320},
                      MoveCase{true, 63990, 20, 63990, 10}, MoveCase{true, 63999, 1, 63999, 1},
                      MoveCase{true, 64000, 5, 0, 0}, MoveCase{true, 65535, 3, 0, 0},
                      MoveCase{true, 32000, 32767, 32000, 32000},
                      MoveCase{true, 65536 + 10, 3, 10, 3}));

// ---------------------------------------------------------------- frame pages

class Pages : public Video {
 protected:
  // Adds the world strips to the page and fills them with a pattern that depends on row and
  // column, so a window cut at the wrong place shows wrong bytes.
  void SetUp() override {
    Video::SetUp();
    AllocStrips(g);
    for (int r = 0; r < WORLDHEIGHT; ++r)
      for (int c = 0; c < WORLDWIDTH; ++c) g.Strip[r][c] = Pixel(r, c);
  }
  void TearDown() override {
    // One missing-page case frees the strips itself, so they are released here only if still held.
    if (g.Strip[0]) FreeStrips(g);
    Video::TearDown();
  }
  // A step right adds 7 and a step down adds 13, modulo 251, so adjacent pixels differ in both
  // directions.
  static uint8_t Pixel(int row, int col) {
    return static_cast<uint8_t>((col * 7 + row * 13) % 251);
  }
};

class Show1PageGood : public Pages, public ::testing::WithParamInterface<int16_t> {};

TEST_P(Show1PageGood, CutsTheWindow) {
  const int16_t offs = GetParam();
  Show1Page(g, offs);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(g.VPage[y * 320 + x], Pixel(y, offs + x)) << x << "," << y;
}

// 2279 is the last offset accepted: its window covers columns 2279 to 2598.
INSTANTIATE_TEST_SUITE_P(Offsets, Show1PageGood, ::testing::Values(0, 1, 1000, 2278, 2279));

TEST_F(Pages, LastWindowEndsWithTheLastColumn) {
  // The pattern gives 102 at this spot, so 0xEE can only come from this mark.
  g.Strip[57][2598] = 0xEE;
  Show1Page(g, 2279);
  EXPECT_EQ(g.VPage[57 * 320 + 319], 0xEE);
}

class Show1PageBad : public Pages, public ::testing::WithParamInterface<int16_t> {};

// The offset must be checked before any copying, since the page has to keep its fill after the
// error.
TEST_P(Show1PageBad, IsARangeErrorAndWritesNothing) {
  try {
    Show1Page(g, GetParam());
    FAIL() << "accepted " << GetParam();
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kRangeCheck);
  }
  EXPECT_TRUE(Changed(g.VPage, PAGESIZE, 0xAA).empty());
}

// One step outside each end of the valid range 0 to 2279, then the extremes of int16_t.
INSTANTIATE_TEST_SUITE_P(Offsets, Show1PageBad, ::testing::Values(-1, 2280, -32768, 32767));

// ShowVPage must write to the screen itself and not through the current drawing target, which here
// is the page it reads from.
TEST_F(Pages, ShowVPageCopiesToTheScreenWhileDrawingOnThePage) {
  for (int i = 0; i < PAGESIZE; ++i) g.VPage[i] = static_cast<uint8_t>(i % 253);
  TargetPage(g);
  const int presents = p.Presents();
  ShowVPage(g);
  EXPECT_EQ(0, std::memcmp(p.ScreenMemory(), g.VPage, PAGESIZE));
  // Only the 64000 visible bytes are copied; the rest of video memory keeps its fill.
  EXPECT_TRUE(Changed(p.ScreenMemory() + PAGESIZE, VIDEOMEMSIZE - PAGESIZE, 0x55).empty());
  EXPECT_EQ(g.VidAddress.base, g.VPage);  // the target is not moved
  EXPECT_EQ(p.Presents(), presents + 1);
}

TEST_F(Pages, TargetsAndFreePage) {
  TargetPage(g);
  EXPECT_EQ(g.VidAddress.base, g.VPage);
  EXPECT_EQ(g.VidAddress.size, static_cast<uint32_t>(PAGESIZE));
  // The target leaves the page before the page is freed, so VidAddress does not point into
  // released memory.
  TargetScreen(g);
  EXPECT_EQ(g.VidAddress.base, p.ScreenMemory());
  const size_t before = p.heap().FreeBytes();
  FreePage(g, g.VPage);
  EXPECT_EQ(g.VPage, nullptr);
  EXPECT_EQ(p.heap().FreeBytes(), before + PAGESIZE);
  // With no page the target stays on the screen.
  TargetPage(g);
  EXPECT_EQ(g.VidAddress.base, p.ScreenMemory());
}

// Every call that copies a whole page, with a page missing.
enum class PageCall {
  Show1Page,
  // The destination page is held here and only the source strips are gone.
  Show1PageWithoutTheWorld,
  ShowVPage,
  ShowBufOfNone,
  CopyBufFromNone,
  CopyBufToNone
};

struct NoPageCase {
  const char* name;
  PageCall call;
};
void PrintTo(const NoPageCase& c, std::ostream* os) { *os << c.name; }

class WithoutAPage : public Pages, public ::testing::WithParamInterface<NoPageCase> {};

// Both ends of a copy must be checked before the first byte moves, so the screen, the held page
// and any remaining game page keep their fills.
TEST_P(WithoutAPage, IsError204AndWritesNothing) {
  // A page that is held: what a copy could have been written into.
  uint8_t* held = nullptr;
  AllocPage(g, held);
  std::memset(held, 0xAA, PAGESIZE);
  const PageCall call = GetParam().call;
  // These two calls take the game's own page, so it is freed to make it missing; the buffer cases
  // pass a null pointer instead.
  if (call == PageCall::Show1Page || call == PageCall::ShowVPage) FreePage(g, g.VPage);
  if (call == PageCall::Show1PageWithoutTheWorld) FreeStrips(g);
  const int presents = p.Presents();
  try {
    switch (call) {
      case PageCall::Show1Page:
      case PageCall::Show1PageWithoutTheWorld: Show1Page(g, 0); break;
      case PageCall::ShowVPage: ShowVPage(g); break;
      case PageCall::ShowBufOfNone: ShowBuf(g, nullptr); break;
      case PageCall::CopyBufFromNone: CopyBuf(nullptr, held); break;
      case PageCall::CopyBufToNone: CopyBuf(held, nullptr); break;
    }
    ADD_FAILURE() << "copied without a page";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kInvalidPointer);
  }
  EXPECT_TRUE(Changed(p.ScreenMemory(), VIDEOMEMSIZE, 0x55).empty());
  EXPECT_TRUE(Changed(held, PAGESIZE, 0xAA).empty());
  // Null in the two cases that freed it, leaving nothing to compare.
  if (g.VPage) {
    EXPECT_TRUE(Changed(g.VPage, PAGESIZE, 0xAA).empty());
  }
  EXPECT_EQ(p.Presents(), presents);  // nothing new to show
  FreePage(g, held);
}

INSTANTIATE_TEST_SUITE_P(Table, WithoutAPage,
                         ::testing::Values(NoPageCase{"Show1Page", PageCall::Show1Page},
                                           NoPageCase{"Show1PageWithoutTheWorld",
                                                      PageCall::Show1PageWithoutTheWorld},
                                           NoPageCase{"ShowVPage", PageCall::ShowVPage},
                                           NoPageCase{"ShowBufOfNone", PageCall::ShowBufOfNone},
                                           NoPageCase{"CopyBufFromNone", PageCall::CopyBufFromNone},
                                           NoPageCase{"CopyBufToNone", PageCall::CopyBufToNone}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- palette

class Palette : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every entry starts with the same odd colour, so one that LoadPal fails to send stands out.
    for (int i = 0; i < 256; ++i)
      p.SetPaletteEntry(static_cast<uint8_t>(i), 1, 2, 3);  // not any palette
  }
  // The input must hold at least 768 bytes, three for each of 256 entries; anything after that is
  // ignored.
  std::array<uint8_t, 768> FromBytes(const std::vector<uint8_t>& b) {
    std::array<uint8_t, 768> a{};
    std::copy(b.begin(), b.begin() + 768, a.begin());
    return a;
  }
  testdata::ScratchFolder dir;
  HeadlessPlatform p;
  Game g{p};
};

TEST_F(Palette, MissingFileSendsTheDefaultToAllEntries) {
  LoadPal(g, "qav.pal");
  EXPECT_EQ(p.Palette(), Platform::DefaultPalette());
}

// A directory must lead to the default palette and not to a read error.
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
  // Adds 32 bytes of 63 after a valid palette; they must not reach any entry.
  bytes.resize(800, 63);
  WriteBytes("qav.pal", bytes);
  LoadPal(g, "qav.pal");
  EXPECT_EQ(p.Palette(), FromBytes(PaletteBytes(768)));
}

// One byte short is an error, unlike a missing file, which falls back to the default palette. The
// message must name the file.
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
  // Entry 7 starts at byte 7 * 3 = 21, and byte 24 is the first of entry 8.
  EXPECT_EQ(p.Palette()[21], 63);
  EXPECT_EQ(p.Palette()[22], 0);
  EXPECT_EQ(p.Palette()[23], 0);
  EXPECT_EQ(p.Palette()[24], 1);  // entry 8 untouched
}

}  // namespace
}  // namespace qav
