// The landscape: column painting, the rendered world and its stars, and loading the landscape file.
#include "landscape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "main.h"
#include "platform_headless.h"
#include "runerror.h"
#include "test_data.h"
#include "vga.h"
#include "world_test_support.h"

namespace qav {
namespace {

using Column = testdata::LandColumn;
using worldtest::RefRandom;

class World : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVideo(g);
    g.Screen.Width = 320;
    g.Screen.Height = 200;
    g.Screen.Scenario = tScenario::Night;
    AllocHeightTable(g);
    AllocStrips(g);
  }
  void TearDown() override {
    FreeStrips(g);
    FreeHeightTable(g);
    EXPECT_EQ(p.heap().BlocksHeld(), 0u);
  }

  void FillColumn(int x, uint8_t v) {
    for (int y = 0; y < WORLDHEIGHT; ++y) g.Strip[y][x] = v;
  }
  std::vector<uint8_t> Snapshot() const {
    std::vector<uint8_t> all;
    for (int y = 0; y < WORLDHEIGHT; ++y)
      all.insert(all.end(), g.Strip[y], g.Strip[y] + WORLDWIDTH);
    return all;
  }
  uint8_t Screen(int offset) const { return p.ScreenMemory()[offset]; }

  testdata::ScratchFolder dir;
  HeadlessPlatform p;
  Game g{p};
};

// ---------------------------------------------------------------- VStripLine, modes without draws

struct FixedCase {
  const char* name;
  int16_t color;
  int16_t mode;
  std::array<int, 4> rows10to13;  // worked out by hand from the mode's formula
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class FixedModes : public World, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedModes, PaintsRowsTenToThirteenInEitherOrder) {
  const FixedCase& c = GetParam();
  for (bool exchanged : {false, true}) {
    SCOPED_TRACE(exchanged ? "rows given bottom first" : "rows given top first");
    for (int x = 6; x <= 8; ++x) FillColumn(x, 0xEE);
    g.RandSeed = 777;
    if (exchanged)
      VStripLine(g, 7, 13, 10, c.color, c.mode);
    else
      VStripLine(g, 7, 10, 13, c.color, c.mode);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g.Strip[10 + i][7], c.rows10to13[i]) << "row " << 10 + i;
    EXPECT_EQ(g.Strip[9][7], 0xEE);
    EXPECT_EQ(g.Strip[14][7], 0xEE);
    for (int y = 0; y < WORLDHEIGHT; ++y) {
      EXPECT_EQ(g.Strip[y][6], 0xEE);
      EXPECT_EQ(g.Strip[y][8], 0xEE);
    }
    EXPECT_EQ(g.RandSeed, 777u) << "these modes draw nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(
    VStripLine, FixedModes,
    ::testing::Values(FixedCase{"Mode1Negative", -3, 1, {1, 0, 255, 254}},  // 3 - i mod 8, wrapped
                      FixedCase{"Mode1LowByteOfAbs", 300, 1, {42, 41, 40, 39}},  // 300 -> 44
                      FixedCase{
                          "Mode1MostNegative", -32768, 1, {254, 253, 252, 251}},  // |c| low byte 0
                      FixedCase{"Mode2", 77, 2, {0, 1, 2, 3}},                    // i - y1
                      FixedCase{"Mode3", 77, 3, {1, 1, 0, 0}},                    // (y2 - i) div 2
                      FixedCase{"Mode4Water", 95, 4, {96, 96, 95, 95}},
                      FixedCase{"Mode4LowByte", 300, 4, {45, 45, 44, 44}},
                      FixedCase{"Mode5", 511, 5, {255, 255, 255, 255}},
                      FixedCase{"Mode5Negative", -256, 5, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<FixedCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- VStripLine, modes with draws

TEST_F(World, GroundTextureDrawsPerRowAfterOneForTheColumn) {
  for (bool exchanged : {false, true}) {
    g.RandSeed = 4242;
    if (exchanged)
      VStripLine(g, 5, 103, 100, 9, 0);
    else
      VStripLine(g, 5, 100, 103, 9, 0);
    RefRandom r{4242};
    const int k = 100 + 5 - r(3);
    for (int i = 100; i <= 103; ++i) {
      r(6);  // the unused one
      const int expected = std::max(48 - i / 5 + r(6) + k / 30, 17);
      EXPECT_EQ(g.Strip[i][5], expected) << "row " << i;
    }
    EXPECT_EQ(g.RandSeed, r.seed);
  }
}

TEST_F(World, GroundTextureNeverFallsBelowSeventeen) {
  // A seed whose raw value at the bottom goes under the floor, so the floor is really used.
  uint32_t seed = 1;
  std::vector<int> raw;
  for (;; ++seed) {
    RefRandom r{seed};
    const int k = 180 + 5 - r(3);
    raw.clear();
    for (int i = 180; i <= 199; ++i) {
      r(6);
      raw.push_back(48 - i / 5 + r(6) + k / 30);
    }
    if (*std::min_element(raw.begin(), raw.end()) < 17) break;
  }
  g.RandSeed = seed;
  VStripLine(g, 2598, 180, 199, 0, 0);
  for (int i = 180; i <= 199; ++i)
    EXPECT_EQ(g.Strip[i][2598], std::max(raw[i - 180], 17)) << "row " << i;
}

TEST_F(World, DaySkyDrawsOnceBeforeTheRowsThenOncePerRow) {
  g.RandSeed = 99;
  VStripLine(g, 100, 31, 0, 93, 6);
  RefRandom r{99};
  r(1);
  for (int i = 0; i <= 31; ++i) EXPECT_EQ(g.Strip[i][100], 98 - r(8) - i / 15) << "row " << i;
  EXPECT_EQ(g.RandSeed, r.seed);
  EXPECT_LE(g.Strip[31][100], 96);  // two bands of 15 rows below the top: 98 - 2 at most
}

TEST_F(World, UnknownModesChangeNothingAndDrawNothing) {
  const auto before = Snapshot();
  for (int16_t mode : {7, 8, 100, 32767, -1, -32768}) {
    g.RandSeed = 5;
    VStripLine(g, 50, 0, 199, 42, mode);
    EXPECT_EQ(g.RandSeed, 5u) << "mode " << mode;
  }
  EXPECT_TRUE(Snapshot() == before);
}

TEST_F(World, ColumnOutsideTheWorldIsARangeError) {
  for (int16_t x : {-1, 2599, 32767, -32768}) {
    try {
      VStripLine(g, x, 0, 10, 1, 5);
      ADD_FAILURE() << "column " << x << " accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), kRangeCheck);
    }
  }
  VStripLine(g, 0, 0, 0, 1, 5);
  VStripLine(g, 2598, 199, 199, 2, 5);
  EXPECT_EQ(g.Strip[0][0], 1);
  EXPECT_EQ(g.Strip[199][2598], 2);
}

// Rows outside 0..199 are cut: they are not written, but they make their draws, so what is
// written and the generator's state are as if the world were taller.
struct CutCase {
  const char* name;
  int16_t y1, y2, color, mode;
  int draws;  // counted by hand from the mode's rule
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutRows : public World, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutRows, WritesOnlyWorldRowsWithUnchangedDrawsAndValues) {
  const CutCase& c = GetParam();
  FillColumn(300, 0xEE);
  g.RandSeed = 31337;
  VStripLine(g, 300, c.y1, c.y2, c.color, c.mode);

  RefRandom count{31337};
  for (int i = 0; i < c.draws; ++i) count(1);
  EXPECT_EQ(g.RandSeed, count.seed);

  // The value every row of the call gets, worked out from the mode's rule.
  const int top = std::min(c.y1, c.y2), bottom = std::max(c.y1, c.y2);
  std::map<int, int> value;
  RefRandom r{31337};
  if (c.mode == 0) {
    const int k = top + 5 - r(3);
    for (int i = top; i <= bottom; ++i) {
      r(6);
      value[i] = std::max(48 - i / 5 + r(6) + k / 30, 17);
    }
  } else if (c.mode == 6) {
    r(1);
    for (int i = top; i <= bottom; ++i) value[i] = ((c.color & 0xFF) + 5 - r(8) - i / 15) & 0xFF;
  } else if (c.mode == 4) {
    for (int i = top; i <= bottom; ++i) value[i] = (c.color & 0xFF) + (bottom - i) / 2;
  } else {
    for (int i = top; i <= bottom; ++i) value[i] = c.color & 0xFF;
  }
  for (int y = 0; y < WORLDHEIGHT; ++y) {
    const int expected = (y >= top && y <= bottom) ? value[y] : 0xEE;
    EXPECT_EQ(g.Strip[y][300], expected) << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    VStripLine, CutRows,
    ::testing::Values(CutCase{"GroundPastTheBottom", 190, 210, 3, 0, 1 + 2 * 21},
                      CutCase{"GroundOfALandRowAbove199", 250, 199, 3, 0, 1 + 2 * 52},
                      CutCase{"GroundEntirelyBelow", 200, 260, 3, 0, 1 + 2 * 61},
                      CutCase{"SkyFromAboveTheTop", -5, 3, 93, 6, 1 + 9},
                      CutCase{"BandPastTheBottom", 195, 205, 42, 4, 0},
                      CutCase{"FillOverTheWholeWorld", 250, -3, 9, 5, 0}),
    [](const ::testing::TestParamInfo<CutCase>& i) { return std::string(i.param.name); });

TEST_F(World, BandPastTheBottomByHand) {
  VStripLine(g, 10, 195, 205, 42, 4);
  // 42 + (205 - row) div 2 for rows 195..199.
  const int expected[] = {47, 46, 46, 45, 45};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g.Strip[195 + i][10], expected[i]);
}

// ---------------------------------------------------------------- the rendered world

// Column design: each one shows one rule. Every other column keeps the tables' start value 199.
const std::map<int, Column> kDesign = {
    {0, {0, 0}},       // ground from the very top; preview to row -1
    {1, {150, 100}},   // water, ripple 0 (sin(1/6) = 0.17)
    {2, {120, 0}},     // water row 0: no water
    {3, {120, 130}},   // water below the ground: no water
    {4, {195, 195}},   // surface band past the bottom
    {5, {230, 230}},   // land below the world
    {6, {199, 60}},    // deep water, ripple +1 (sin(1) = 0.84)
    {9, {150, 100}},   // ripple +1 (sin(1.5) = 0.997)
    {28, {150, 100}},  // ripple -1 (sin(4.67) = -0.999)
    {40, {1, 0}},      // stars over it wrap their range and sit on row 198
    {2598, {10, 10}},  // last column; its preview lands at x 320
};

void ApplyDesign(Game& g) {
  for (const auto& [x, c] : kDesign) {
    HeightAt(g, x) = c.land;
    WaterAt(g, x) = c.water;
  }
}

using Image = std::vector<std::array<uint8_t, WORLDWIDTH>>;

// The world as the rules describe it, one column at a time, written as which layer ends on top
// (night: band over water over ground over sky; day: band over sky over ground).
Image ExpectedWorld(const uint8_t* height, const uint8_t* water, bool night, RefRandom& r) {
  Image img(WORLDHEIGHT);
  for (int x = 0; x < WORLDWIDTH; ++x) {
    const int h = height[x], w = water[x];
    const int gTop = std::min(h, 199), gBottom = std::max(h, 199);
    std::map<int, int> ground, sky;
    const int k = gTop + 5 - r(3);
    for (int y = gTop; y <= gBottom; ++y) {
      r(6);
      ground[y] = std::max(48 - y / 5 + r(6) + k / 30, 17);
    }
    if (!night) {
      r(1);
      for (int y = 0; y <= h; ++y) sky[y] = 98 - r(8) - y / 15;
    }
    const int bandTop = h + r(0);
    const int bandBottom = h + 4 + r(8);
    const bool hasWater = night && w != 0 && w < h;
    const int ripple = static_cast<int>(std::nearbyint(std::sin(x / 6.0)));
    for (int y = 0; y < WORLDHEIGHT; ++y) {
      int v;
      if (y >= bandTop && y <= bandBottom)
        v = 42 + (bandBottom - y) / 2;
      else if (night && hasWater && y >= w + ripple && y <= h)
        v = 95 + (h - y) / 2;
      else if (night && ground.count(y))
        v = ground[y];
      else if (night)
        v = 0;
      else if (sky.count(y))
        v = sky[y];
      else
        v = ground[y];
      img[y][x] = static_cast<uint8_t>(v);
    }
  }
  return img;
}

// Stars as the rules place them, over an image.
int AddExpectedStars(Image& img, const uint8_t* height, const uint8_t* water, RefRandom& r,
                     int* lastBrightX, int* lastBrightY) {
  int bright = 0;
  for (int n = 0; n < WORLDWIDTH; ++n) {
    const int x = 2 + r(2595);
    const int top = std::min(height[x], water[x]);
    int y = 2 + r(static_cast<uint16_t>(top - 4));
    if (y > 198) y = 198;
    img[y][x] = static_cast<uint8_t>(r(12));
    if (r(15) == 0) {
      img[y][x] = 6;
      img[y - 1][x] = img[y + 1][x] = img[y][x - 1] = img[y][x + 1] = 85;
      ++bright;
      *lastBrightX = x;
      *lastBrightY = y;
    }
  }
  return bright;
}

void ExpectImage(const Game& g, const Image& expected) {
  int wrong = 0;
  for (int y = 0; y < WORLDHEIGHT; ++y) {
    for (int x = 0; x < WORLDWIDTH; ++x) {
      if (g.Strip[y][x] != expected[y][x] && ++wrong <= 10) {
        ADD_FAILURE() << "world pixel (" << x << ", " << y << ") is " << int(g.Strip[y][x])
                      << ", expected " << int(expected[y][x]);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(World, NightColumnsByHand) {
  ApplyDesign(g);
  RenderLandScape(g);
  // Water with ripple 0: colour 95 at the ground rising one index per two rows, sky above.
  for (int y = 0; y < 100; ++y) EXPECT_EQ(g.Strip[y][1], 0) << y;
  EXPECT_EQ(g.Strip[100][1], 120);
  EXPECT_EQ(g.Strip[120][1], 110);
  EXPECT_EQ(g.Strip[149][1], 95);
  EXPECT_GE(g.Strip[150][1], 44);  // the band's top, 44..47 by its depth
  EXPECT_LE(g.Strip[150][1], 47);
  // Ripple +1 starts the water a row lower, -1 a row higher.
  EXPECT_EQ(g.Strip[100][9], 0);
  EXPECT_EQ(g.Strip[101][9], 119);
  EXPECT_EQ(g.Strip[98][28], 0);
  EXPECT_EQ(g.Strip[99][28], 120);
  EXPECT_EQ(g.Strip[61][6], 95 + (199 - 61) / 2);
  EXPECT_EQ(g.Strip[60][6], 0);
  // No water for a water row of 0 or one at or below the ground.
  for (int y = 0; y < 120; ++y) {
    EXPECT_EQ(g.Strip[y][2], 0) << y;
    EXPECT_EQ(g.Strip[y][3], 0) << y;
  }
  // Ground from the top: row 0 is the band's top.
  EXPECT_GE(g.Strip[0][0], 44);
  EXPECT_LE(g.Strip[0][0], 47);
  // A band reaching past the bottom keeps the colours of its own depth: 44..47 at its top,
  // two less four rows down, whatever the bottom row the world cut.
  EXPECT_GE(g.Strip[195][4], 44);
  EXPECT_LE(g.Strip[195][4], 47);
  EXPECT_EQ(g.Strip[195][4] - g.Strip[199][4], 2);
  // Land below the world: sky down to row 198, row 199 ground;
  // k = 199 + 5 - draw(3), so k div 30 = 6.
  for (int y = 0; y < 199; ++y) EXPECT_EQ(g.Strip[y][5], 0) << y;
  EXPECT_GE(g.Strip[199][5], 17);
  EXPECT_LE(g.Strip[199][5], 48 - 199 / 5 + 5 + 6);
}

TEST_F(World, NightWorldAndStarsPixelByPixel) {
  ApplyDesign(g);
  RefRandom r;  // the world is rendered from the generator's start state
  Image expected = ExpectedWorld(g.HeightTable, g.WaterTable, true, r);
  RenderLandScape(g);
  ExpectImage(g, expected);
  EXPECT_EQ(g.RandSeed, r.seed);

  int bx = 0, by = 0;
  const int bright = AddExpectedStars(expected, g.HeightTable, g.WaterTable, r, &bx, &by);
  MakeStars(g);
  ExpectImage(g, expected);
  EXPECT_EQ(g.RandSeed, r.seed);
  ASSERT_GT(bright, 0);
  // The last bright star is never painted over: its cross is whole.
  EXPECT_EQ(g.Strip[by][bx], 6);
  EXPECT_EQ(g.Strip[by - 1][bx], 85);
  EXPECT_EQ(g.Strip[by + 1][bx], 85);
  EXPECT_EQ(g.Strip[by][bx - 1], 85);
  EXPECT_EQ(g.Strip[by][bx + 1], 85);
}

TEST_F(World, StarsOverAWaterRowOfZeroNearlyAllSitOnRow198) {
  // Every column: ground at 1, water row 0, so every star's range wraps to 65532.
  std::memset(g.HeightTable, 1, WORLDWIDTH);
  std::memset(g.WaterTable, 0, WORLDWIDTH);
  RenderLandScape(g);
  const auto before = Snapshot();
  MakeStars(g);
  const auto after = Snapshot();
  int low = 0, elsewhere = 0;
  for (int y = 0; y < WORLDHEIGHT; ++y) {
    for (int x = 0; x < WORLDWIDTH; ++x) {
      if (before[y * WORLDWIDTH + x] != after[y * WORLDWIDTH + x]) ++(y >= 197 ? low : elsewhere);
    }
  }
  // A star lands above row 198 only when its draw is below 196 of 65532.
  EXPECT_GT(low, 1000);
  EXPECT_LT(elsewhere, 60);
}

TEST_F(World, DayWorldPixelByPixelWithoutStars) {
  ApplyDesign(g);
  g.Screen.Scenario = tScenario::Day;
  RefRandom r;
  const Image expected = ExpectedWorld(g.HeightTable, g.WaterTable, false, r);
  RenderLandScape(g);
  ExpectImage(g, expected);
  const uint32_t seed = g.RandSeed;
  MakeStars(g);
  ExpectImage(g, expected);
  EXPECT_EQ(g.RandSeed, seed) << "no stars by day";
}

TEST_F(World, SnowLooksLikeDay) {
  ApplyDesign(g);
  g.Screen.Scenario = tScenario::Day;
  RenderLandScape(g);
  const auto day = Snapshot();
  g.RandSeed = 0;
  g.Screen.Scenario = tScenario::Snow;
  RenderLandScape(g);
  MakeStars(g);
  EXPECT_TRUE(Snapshot() == day);
}

TEST_F(World, RenderPreviewTraceOneRowAboveTheGround) {
  ApplyDesign(g);
  std::memset(p.ScreenMemory(), 0xEE, VIDEOMEMSIZE);
  RenderLandScape(g);
  // x = i * 320 / 2598 rounded, y = h - 1, colour h.
  EXPECT_EQ(Screen(149 * 320 + 0), 150);  // column 1
  EXPECT_EQ(Screen(194 * 320 + 0), 195);  // column 4: 0.49 rounds to 0
  // Column 5, land 230: row 229 wraps past 65536 to offset 7745.
  EXPECT_EQ(Screen((229 * 320 + 1) - 65536), 230);
  // Column 0, land 0: row -1 wraps into the undisplayed part.
  EXPECT_EQ(Screen(65536 - 320), 0);
  // Column 2598: x 320 is column 0 of the next row.
  EXPECT_EQ(Screen(9 * 320 + 320), 10);
  EXPECT_EQ(Screen(198 * 320 + 160), 199);  // column 1299 lies at exactly 160
}

// ---------------------------------------------------------------- loading the landscape file

TEST_F(World, LoadFillsTablesAndRendersTheSameWorld) {
  std::vector<Column> cols(WORLDWIDTH);
  for (int i = 0; i < WORLDWIDTH; ++i) {
    const uint8_t land = static_cast<uint8_t>(60 + (i * 7) % 130);
    cols[i] = {land, static_cast<uint8_t>(i % 5 == 0 ? land - 20 : land)};
  }
  testdata::WriteLandscape("nqav2.ln2", cols);
  LoadLandscape(g, "nqav2.ln2");
  for (int i = 0; i < WORLDWIDTH; ++i) {
    ASSERT_EQ(g.HeightTable[i], cols[i].land) << i;
    ASSERT_EQ(g.WaterTable[i], cols[i].water) << i;
  }
  RefRandom r;
  Image expected = ExpectedWorld(g.HeightTable, g.WaterTable, true, r);
  int bx, by;
  AddExpectedStars(expected, g.HeightTable, g.WaterTable, r, &bx, &by);
  ExpectImage(g, expected);
  EXPECT_EQ(g.BopCount, 0u);
}

TEST_F(World, LoadPreviewRoundsHalvesToEven) {
  // 641 columns: scale 320 / 640 = 0.5, so odd columns fall on halves. Even land rows keep this
  // trace (row = land) apart from the render trace (row = land - 1).
  std::vector<Column> cols(641);
  for (int i = 0; i < 641; ++i) {
    const uint8_t land = static_cast<uint8_t>(2 * (10 + i % 80));
    cols[i] = {land, land};
  }
  testdata::WriteLandscape("nqav2.ln2", cols);
  LoadLandscape(g, "nqav2.ln2");
  for (int i = 0; i < 640; ++i) {
    const int x = static_cast<int>(std::nearbyint(i * 0.5));
    ASSERT_EQ(Screen(cols[i].land * 320 + x), cols[i].land) << "column " << i;
  }
  // By hand: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 3.5 -> 4.
  EXPECT_EQ(Screen(22 * 320 + 0), 22);
  EXPECT_NE(Screen(22 * 320 + 1), 22);
  EXPECT_EQ(Screen(26 * 320 + 2), 26);
  EXPECT_EQ(Screen(30 * 320 + 2), 30);
  EXPECT_EQ(Screen(34 * 320 + 4), 34);
  for (int i = 641; i < WORLDWIDTH; ++i) ASSERT_EQ(g.HeightTable[i], 199) << i;
}

TEST_F(World, LoadBeepsForEveryLandRowBelowTheWorldAndKeepsIt) {
  testdata::WriteLandscape("nqav2.ln2", {{200, 200}, {199, 199}, {255, 100}, {0, 0}, {201, 201}});
  LoadLandscape(g, "nqav2.ln2");
  EXPECT_EQ(g.BopCount, 3u);
  int tones80 = 0;
  for (const auto& t : p.Tones()) tones80 += t.hz == 80;
  EXPECT_EQ(tones80, 3);
  EXPECT_EQ(g.HeightTable[0], 200);
  EXPECT_EQ(g.HeightTable[2], 255);
  EXPECT_EQ(g.WaterTable[2], 100);
  EXPECT_EQ(g.HeightTable[4], 201);
}

TEST_F(World, NarrowFileLeavesTheOtherColumnsFlatAtTheBottom) {
  testdata::WriteLandscape("nqav2.ln2", {{50, 40}, {60, 60}, {70, 65}});
  LoadLandscape(g, "nqav2.ln2");
  EXPECT_EQ(g.HeightTable[2], 70);
  EXPECT_EQ(g.WaterTable[2], 65);
  for (int i = 3; i < WORLDWIDTH; ++i) {
    ASSERT_EQ(g.HeightTable[i], 199) << i;
    ASSERT_EQ(g.WaterTable[i], 199) << i;
  }
  // Three columns: scale 160, so the last one's preview is at x 320 (column 0 of the next row).
  EXPECT_EQ(Screen(50 * 320 + 0), 50);
  EXPECT_EQ(Screen(60 * 320 + 160), 60);
  EXPECT_EQ(Screen(71 * 320 + 0), 70);
}

TEST_F(World, OneColumnFilePlotsItsPixelAtXZero) {
  testdata::WriteLandscape("nqav2.ln2", {{40, 40}});
  LoadLandscape(g, "nqav2.ln2");
  EXPECT_EQ(g.HeightTable[0], 40);
  EXPECT_EQ(g.HeightTable[1], 199);
  EXPECT_EQ(Screen(40 * 320 + 0), 40);
}

TEST_F(World, WidthIsTheLowSixteenBitsAsASignedCount) {
  const std::vector<Column> recs = {{10, 10}, {20, 20}, {30, 30}, {40, 40}};
  struct Case {
    uint32_t width;
    int columnsRead;
  } cases[] = {{0, 0}, {0xFFFFFFFBu, 0}, {0xFFFF, 0}, {0x8000, 0}, {0x10003, 3}, {0xFFFF0002u, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::memset(g.HeightTable, 199, WORLDWIDTH);
    testdata::WriteBytes("nqav2.ln2", testdata::LandscapeBytes(c.width, recs));
    LoadLandscape(g, "nqav2.ln2");
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(g.HeightTable[i], i < c.columnsRead ? recs[i].land : 199) << i;
  }
}

TEST_F(World, WiderFileIsReadForTheWorldOnly) {
  // Width 3000, only 2599 records present: nothing past them is read.
  std::vector<Column> cols(WORLDWIDTH, Column{120, 120});
  cols[WORLDWIDTH - 1] = {80, 80};
  testdata::WriteBytes("nqav2.ln2", testdata::LandscapeBytes(3000, cols));
  LoadLandscape(g, "nqav2.ln2");
  EXPECT_EQ(g.HeightTable[WORLDWIDTH - 1], 80);
  // The scale stays 320 / 2598: the last column goes to x 320, row 80 -> row 81, x 0.
  EXPECT_EQ(Screen(81 * 320), 80);

  cols.resize(2700, Column{33, 33});
  testdata::WriteLandscape("wide.ln2", cols);
  LoadLandscape(g, "wide.ln2");
  EXPECT_EQ(g.HeightTable[WORLDWIDTH - 1], 80);
}

TEST_F(World, ShortFileIsReadPastEnd) {
  testdata::WriteBytes("nqav2.ln2", testdata::LandscapeBytes(10, {{50, 50}, {60, 60}}));
  try {
    LoadLandscape(g, "nqav2.ln2");
    FAIL() << "a short file was accepted";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kReadPastEnd);
    EXPECT_NE(RunErrorLine(e).find("nqav2.ln2"), std::string::npos) << RunErrorLine(e);
  }
  EXPECT_EQ(g.HeightTable[1], 60);  // read in order up to the end

  testdata::WriteBytes("head.ln2", {1, 0, 0, 0, 200});  // not even a header
  try {
    LoadLandscape(g, "head.ln2");
    FAIL() << "a file without a whole header was accepted";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kReadPastEnd);
  }
}

TEST_F(World, MissingFileIsFileNotFound) {
  try {
    LoadLandscape(g, "nqav2.ln2");
    FAIL() << "a missing file was accepted";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
    EXPECT_NE(RunErrorLine(e).find("nqav2.ln2"), std::string::npos);
  }
}

TEST_F(World, TablesStartFlatAtTheBottom) {
  for (int i = 0; i < WORLDWIDTH; ++i) {
    ASSERT_EQ(g.HeightTable[i], 199);
    ASSERT_EQ(g.WaterTable[i], 199);
  }
}

TEST(WorldMemory, TablesAndStripsTakeAndGiveBackExactBlocks) {
  HeadlessPlatform p;
  Game g(p);
  InitVideo(g);
  const size_t free0 = p.heap().FreeBytes();
  AllocHeightTable(g);
  EXPECT_EQ(p.heap().BlockSize(g.HeightTable), size_t(WORLDWIDTH));
  EXPECT_EQ(p.heap().BlockSize(g.WaterTable), size_t(WORLDWIDTH));
  AllocStrips(g);
  EXPECT_EQ(free0 - p.heap().FreeBytes(), size_t(202 * WORLDWIDTH));
  for (int y = 0; y < WORLDHEIGHT; ++y)
    EXPECT_EQ(p.heap().BlockSize(g.Strip[y]), size_t(WORLDWIDTH));
  FreeStrips(g);
  FreeHeightTable(g);
  EXPECT_EQ(p.heap().FreeBytes(), free0);
  EXPECT_THROW(HeightAt(g, 0), RunError);  // released tables are not readable any more
}

}  // namespace
}  // namespace qav
