// The data generator's parts: palette source, pixel-art turns, the bitmap writer (read back
// through SDL, as the converter reads it) and the landscape generator's guarantees.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bmp.h"
#include "landgen.h"
#include "palette.h"
#include "rotate.h"
#include "sprite.h"
#include "textfile.h"

namespace mkdata {
namespace {

class Scratch : public ::testing::Test {
 protected:
  // Named after the test too: CTest runs the tests side by side, each in a process of its own.
  std::string Write(const std::string& name, const std::string& text) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = ::testing::TempDir() + "mkdata_" + test->test_suite_name() + "_" +
                       test->name() + "_" + name;
    std::ofstream(path) << text;
    return path;
  }
};

// `read` must refuse its source with a SourceError that says `says`.
template <typename Read>
void ExpectRefused(Read read, const std::string& says) {
  try {
    read();
    ADD_FAILURE() << "accepted";
  } catch (const SourceError& e) {
    EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
  }
}

using PaletteSource = Scratch;

TEST_F(PaletteSource, GradientsRunEndToEndAndLaterLinesOverride) {
  // The ramp spans five indices and so four equal steps: red goes 0, 10, 20, 30, 40 over 10 to 14.
  // Index 12 would get red 20, but the later single line makes it 63. Index 200 is covered by the
  // base line alone.
  const Palette pal = ReadPalette(Write("pal.txt",
                                        "0-255 base 1 2 3\n"
                                        "10-14 ramp 0 10 20 -> 40 30 60   # five steps\n"
                                        "12 single 63 0 0\n"));
  EXPECT_EQ(pal.colour[10].r, 0);
  EXPECT_EQ(pal.colour[11].r, 10);
  EXPECT_EQ(pal.colour[12].r, 63);
  EXPECT_EQ(pal.colour[14].r, 40);
  EXPECT_EQ(pal.colour[14].b, 60);
  EXPECT_EQ(pal.colour[200].g, 2);
  // An offset counts from the first index of the named range, 10 + 2, even though another line has
  // since recoloured that index.
  EXPECT_EQ(pal.Resolve("ramp+2"), 12);
  EXPECT_EQ(pal.Resolve("single"), 12);
  EXPECT_EQ(pal.Resolve("77"), 77);
  EXPECT_THROW(pal.Resolve("nothing"), std::invalid_argument);
  const auto bytes = pal.Bytes();
  ASSERT_EQ(bytes.size(), 768u);
  EXPECT_EQ(bytes[3 * 12], 63);
}

TEST_F(PaletteSource, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"0-254 a 0 0 0\n", "index 255 has no colour"},
      {"0-255 a 0 0 64\n", ":1: 64 is outside 0..63"},
      {"0-255 a 0 0 0\n5 a 1 1 1\n", ":2: name a is used twice"},
      {"0-255 a 0 0 0\n9-3 b 1 1 1\n", ":2: range runs backwards"},
      {"0-255 a 0 0 0 => 1 1 1\n", ":1: expected '->'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectRefused([&] { ReadPalette(Write("bad.txt", c.text)); }, c.says);
  }
}

// A 20 x 20 picture with a line from the centre to the right edge and a dot above it.
Image Pointer() {
  // The dot on one side of the line breaks the symmetry, so a mirrored result cannot pass for a
  // turned one.
  Image img(20, 20);
  for (int x = 10; x < 19; ++x) img.set(x, 10, 5);
  img.set(18, 9, 7);
  return img;
}

std::array<int, 256> Even() {
  std::array<int, 256> w{};
  w.fill(1);
  return w;
}

TEST(Turns, QuarterTurnsMovePixelsExactly) {
  const Image src = Pointer();
  const Image down = Rotate(src, 90, Even(), true, 0.62);
  const Image left = Rotate(src, 180, Even(), true, 0.62);
  const Image up = Rotate(src, 270, Even(), true, 0.62);
  // Comparing all 400 pixels, blank ones too, catches strays as well as losses. The dot at (18, 9)
  // must land at (10, 18), (1, 10) and (9, 1) for the three turns.
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      // Clockwise on the screen: right becomes down, down becomes left.
      EXPECT_EQ(down.at(19 - y, x), src.at(x, y));
      EXPECT_EQ(left.at(19 - x, 19 - y), src.at(x, y));
      EXPECT_EQ(up.at(y, 19 - x), src.at(x, y));
    }
  }
  EXPECT_EQ(Rotate(src, 0, Even(), true, 0.62), src);
}

// A one-pixel line turned to any bearing stays one connected line of the same length or so:
// transparency must not win the vote where the line only partly covers a pixel.
TEST(Turns, ThinLinesStayConnectedAtEveryBearing) {
  for (bool smooth : {true, false}) {
    for (int i = 1; i < 32; ++i) {
      SCOPED_TRACE("bearing " + std::to_string(i) + (smooth ? " smooth" : " nearest"));
      Image src(20, 20);
      for (int x = 10; x < 19; ++x) src.set(x, 10, 5);
      const Image out = Rotate(src, i * 11.25, Even(), smooth, 0.62);
      int count = 0;
      std::vector<std::pair<int, int>> lit;
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
          if (out.at(x, y)) lit.push_back({x, y}), ++count;
      // The source line has nine pixels. At 45 degrees it spans only about 6.4 columns, so a thin
      // diagonal may need just 7, while stair steps at other bearings add some.
      EXPECT_GE(count, 7);
      EXPECT_LE(count, 14);
      // Every lit pixel touches another (8-neighbourhood).
      for (auto [x, y] : lit) {
        // Counts the lit pixels at most one column and one row away, leaving out the pixel itself,
        // which is also in the list.
        int touching = 0;
        for (auto [u, v] : lit)
          touching += (u != x || v != y) && std::abs(u - x) <= 1 && std::abs(v - y) <= 1;
        EXPECT_GT(touching, 0) << "stray pixel at " << x << "," << y;
      }
    }
  }
}

TEST(Turns, TouchUpsReplaceTheirBearingOnly) {
  Sprite s;
  s.image = Pointer();
  s.weight = Even();
  Image drawn(20, 20);
  drawn.set(3, 3, 9);
  // Touch-ups are keyed by picture number from 1, while the returned set is indexed from 0, so
  // number 5 replaces set[4]. With 32 pictures a step is 11.25 degrees, which makes set[8] the
  // quarter turn.
  s.touchups[5] = drawn;
  const auto set = RotationSet(s, 32);
  ASSERT_EQ(set.size(), 32u);
  EXPECT_EQ(set[4], drawn);
  EXPECT_EQ(set[0], s.image);
  EXPECT_EQ(set[8], Rotate(s.image, 90, s.weight, s.smooth, s.clearShare));
}

TEST(Turns, MirrorSwapsLeftAndRightAboutTheCentre) {
  const Image m = MirrorX(Pointer());
  // Column x moves to 19 - x, so the line on 10 to 18 becomes 1 to 9 and the dot goes from 18 to
  // 1. The centre lies between columns 9 and 10, hence column 10 ends up empty.
  EXPECT_EQ(m.at(9, 10), 5);
  EXPECT_EQ(m.at(1, 9), 7);
  EXPECT_EQ(m.at(10, 10), 0);
  EXPECT_EQ(MirrorX(m), Pointer());
}

using SpriteSource = Scratch;

TEST_F(SpriteSource, GridsReadThroughTheLegend) {
  const std::string pal = Write("spal.txt", "0-255 x 1 1 1\n40 red 63 0 0\n");
  // The weight line names r before the legend defines it, yet the weight must still reach index
  // 40. Legend entries may be a palette name or a plain index.
  const std::string src = Write("sprite.txt",
                                "size 3 2\n"
                                "weight r 4\n"
                                "legend\n  . 0\n  r red\n  b 41\nend\n"
                                "grid\n  .rb\n  br.\nend\n");
  const Sprite s = ReadSprite(src, ReadPalette(pal));
  EXPECT_EQ(s.image.px, (std::vector<uint8_t>{0, 40, 41, 41, 40, 0}));
  EXPECT_EQ(s.weight[40], 4);
  EXPECT_EQ(s.weight[41], 1);
  EXPECT_EQ(ImageToText(s.image, s), "  .rb\n  br.\n");
}

TEST_F(SpriteSource, RowsOfTheWrongLengthAreRefused) {
  const std::string pal = Write("spal.txt", "0-255 x 1 1 1\n");
  const std::string src = Write("sprite.txt", "size 3 1\nlegend\n  . 0\nend\ngrid\n  ....\nend\n");
  ExpectRefused([&] { ReadSprite(src, ReadPalette(pal)); }, ":6: row has 4 characters, expected 3");
}

// The converter reads the landscape picture through SDL: so does this test.
TEST(Bitmap, ReadsBackThroughSdlPixelForPixel) {
  Picture24 pic(2599, 3);  // 7797 bytes a row: padded to 7800
  // Each channel follows a different pattern, so swapped channels or rows stored upside down would
  // show as a mismatch.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2599; ++x)
      pic.at(x, y) = {static_cast<uint8_t>(x), static_cast<uint8_t>(y * 80),
                      static_cast<uint8_t>(x >> 4)};
  const auto bytes = EncodeBmp(pic);
  EXPECT_EQ(bytes.size(), 54u + 7800u * 3u);
  // SDL reads straight from this buffer without copying it, so bytes must stay alive until the
  // load is done.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_NE(rw, nullptr);
  // The 1 makes SDL close the stream, even when loading fails.
  SDL_Surface* raw = SDL_LoadBMP_RW(rw, 1);
  ASSERT_NE(raw, nullptr) << SDL_GetError();
  // RGBA32 fixes the order of the bytes in memory as red, green, blue, alpha on any byte order,
  // which the p[0] to p[2] checks need.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->w, 2599);
  ASSERT_EQ(s->h, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2599; x += 7) {
      const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      ASSERT_EQ(p[0], pic.at(x, y).r) << x << "," << y;
      ASSERT_EQ(p[1], pic.at(x, y).g) << x << "," << y;
      ASSERT_EQ(p[2], pic.at(x, y).b) << x << "," << y;
    }
  }
  SDL_FreeSurface(s);
}

LandParams Hilly() {
  LandParams p;
  // The clear-stretch test measures one landscape and then builds it again, so equal parameters
  // must give equal ground.
  p.seed = 7;
  p.width = 600;
  p.height = 200;
  p.base = 150;
  p.top = 110;
  p.bottom = 180;
  p.noiseAmp = 30;
  p.noiseWave = 200;
  p.octaves = 5;
  p.persistence = 0.6;
  p.hills = {{100, 60, 40, 2}, {400, 50, -30, 1}};
  p.flats = {{90, 120}, {300, 330}};
  p.flatRamp = 10;
  p.waters = {{false, 180, 260, 20}, {true, 420, 580, 30}};
  p.shoreRise = 2;
  p.beach = 8;
  p.grassTop = {90, 160, 50};
  p.grassBottom = {70, 120, 40};
  p.earthTop = {140, 98, 58};
  p.earthDeep = {70, 44, 30};
  p.waterTop = {40, 110, 210};
  p.waterDeep = {16, 40, 130};
  p.pad = {150, 150, 140};
  return p;
}

TEST(LandscapeGenerator, KeepsFlatPlacesLevelAndDryAndWaterBelowItsBanks) {
  const Landscape land = MakeLandscape(Hilly());
  for (int x = 90; x <= 120; ++x) EXPECT_EQ(land.ground[x], land.ground[90]);
  for (int x = 300; x <= 330; ++x) EXPECT_EQ(land.ground[x], land.ground[300]);
  int wet = 0;
  for (int x = 0; x < 600; ++x) {
    EXPECT_GE(land.ground[x], 110);
    EXPECT_LE(land.ground[x], 180);
    // A negative water row marks a dry column.
    if (land.water[x] < 0) continue;
    ++wet;
    EXPECT_TRUE(x >= 180 && x <= 580) << x;
  }
  EXPECT_GT(wet, 100);
  // Water never stands higher than the land just outside it.
  for (auto [first, last] : {std::pair{180, 260}, std::pair{420, 580}}) {
    // Rows are numbered downward, so a bank row no greater than the surface row means the bank is
    // at least as high as the water.
    const int surface = land.water[(first + last) / 2];
    EXPECT_LE(land.ground[first - 1], surface);
    EXPECT_LE(land.ground[last + 1], surface);
  }
  // The picture: black sky down to the first water or land row, which the converter finds.
  for (int x = 0; x < 600; ++x) {
    const int top = land.water[x] >= 0 ? land.water[x] : land.ground[x];
    for (int y = 0; y < top; ++y)
      ASSERT_EQ(land.picture.at(x, y).r + land.picture.at(x, y).g + land.picture.at(x, y).b, 0);
    const Rgb8 c = land.picture.at(x, land.ground[x]);
    // A colour counts as water when blue exceeds both red and green by more than 20. The plan's
    // waterTop (40, 110, 210) does; its grass, earth and pad colours do not.
    EXPECT_FALSE(c.b > c.r + 20 && c.b > c.g + 20) << "land reads as water at " << x;
  }
}

TEST(LandscapeGenerator, AFlatPlaceTakesItsGivenRowAndAClearStretchIsChecked) {
  LandParams p = Hilly();
  p.flats = {{90, 120, 171}, {300, 330}};
  const Landscape land = MakeLandscape(p);
  for (int x = 90; x <= 120; ++x) EXPECT_EQ(land.ground[x], 171) << x;
  // Clear down to the lowest ground of a stretch holds; one row lower does not, and the
  // message names the column and its row.
  int lowest = 0, highest = 255, at = 0;
  for (int x = 20; x <= 80; ++x) {
    lowest = std::max(lowest, land.ground[x]);
    // The strict comparison keeps the first column among equally high ones, which is the column
    // the error message must name.
    if (land.ground[x] < highest) highest = land.ground[x], at = x;
  }
  p.clears = {{20, 80, highest}};
  EXPECT_NO_THROW(MakeLandscape(p));
  p.clears = {{20, 80, highest + 1}};
  try {
    MakeLandscape(p);
    ADD_FAILURE() << "a stretch with higher ground passed as clear";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("column " + std::to_string(at) + " rises to row " +
                                         std::to_string(highest)),
              std::string::npos)
        << e.what();
  }
  EXPECT_GT(lowest, highest);  // the stretch is not flat, so the rule had something to see
}

TEST(LandscapeGenerator, RefusesPlansTheGameCannotUse) {
  LandParams onWater = Hilly();
  onWater.flats.push_back({200, 210});  // inside the lake
  EXPECT_THROW(MakeLandscape(onWater), std::runtime_error);
  LandParams belowWorld = Hilly();
  // A world 200 rows high ends at row 199, so ground at 200 would fall outside it.
  belowWorld.bottom = 200;
  EXPECT_THROW(MakeLandscape(belowWorld), std::runtime_error);
  LandParams atEdge = Hilly();
  // Starting at column 0, this water has no column to its left that could be its bank.
  atEdge.waters.push_back({false, 0, 20, 10});
  EXPECT_THROW(MakeLandscape(atEdge), std::runtime_error);
}

TEST(LandscapeGenerator, SeaLevelFloodsTheGroundBelowItAndLeavesIslands) {
  LandParams p = Hilly();
  const Landscape dry = MakeLandscape(p);
  // Just below the lower of the two level places, so that both stay dry.
  p.seaLevel = std::max(dry.ground[90], dry.ground[300]) + 1;
  const Landscape land = MakeLandscape(p);
  EXPECT_EQ(land.ground, dry.ground) << "the sea moved ground";
  int sea = 0, islands = 0;
  for (int x = 0; x < 600; ++x) {
    SCOPED_TRACE("column " + std::to_string(x));
    if (dry.water[x] >= 0) {
      EXPECT_EQ(land.water[x], dry.water[x]);  // a basin keeps its own surface
    } else if (land.ground[x] > p.seaLevel) {
      ASSERT_EQ(land.water[x], p.seaLevel);
      const Rgb8 c = land.picture.at(x, p.seaLevel);
      ASSERT_TRUE(c.b > c.r + 20 && c.b > c.g + 20) << "the sea is not painted as water";
      ++sea;
    } else {
      EXPECT_EQ(land.water[x], -1);
    }
    islands += x > 0 && land.water[x] < 0 && land.water[x - 1] >= 0;
  }
  EXPECT_GT(sea, 50);
  EXPECT_GE(islands, 2);
  // Over a building's place the sea is refused, as a lake is.
  p.seaLevel = std::min(dry.ground[90], dry.ground[300]) - 1;
  try {
    MakeLandscape(p);
    ADD_FAILURE() << "a level place under the sea passed";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("is not level dry ground"), std::string::npos) << e.what();
  }
}

TEST(LandscapeGenerator, CragsRoughenTheHeightsOnlyAndLevelPlacesStayLevel) {
  LandParams p = Hilly();
  p.waters.clear();
  p.flats.clear();
  const Landscape smooth = MakeLandscape(p);
  p.cragRows = 30;
  p.cragWave = 32;
  const Landscape rough = MakeLandscape(p);
  int high = 0, changed = 0;
  for (int x = 0; x < 600; ++x) {
    // At and below the plain's row there is no rock to roughen.
    if (smooth.ground[x] >= p.base + 1) {
      EXPECT_EQ(rough.ground[x], smooth.ground[x]) << x;
    }
    // Well up the slopes, under the top row that would clip it.
    if (smooth.ground[x] <= p.base - 15 && smooth.ground[x] > p.top) {
      ++high;
      changed += rough.ground[x] != smooth.ground[x];
    }
  }
  ASSERT_GT(high, 20);
  EXPECT_GT(changed, high / 2) << "the crags left the heights smooth";
  // The level places come after the crags: a building on a rough slope still stands level.
  p.flats = {{80, 110}};
  const Landscape placed = MakeLandscape(p);
  for (int x = 80; x <= 110; ++x) EXPECT_EQ(placed.ground[x], placed.ground[80]) << x;
}

TEST(LandscapeGenerator, ACanyonFallsByItsWallsToALevelFloor) {
  LandParams p = Hilly();
  p.noiseAmp = 0;
  p.hills.clear();
  p.flats.clear();
  p.waters.clear();
  p.base = 120;
  p.canyons = {{100, 400, 50, 20}};
  const Landscape land = MakeLandscape(p);
  for (int x = 0; x < 600; ++x) {
    SCOPED_TRACE("column " + std::to_string(x));
    if (x < 100 || x > 400) {
      EXPECT_EQ(land.ground[x], 120);  // the plain on either side
    } else if (x >= 120 && x <= 380) {
      EXPECT_EQ(land.ground[x], 170);  // the floor
    } else if (x < 120) {
      EXPECT_GE(land.ground[x], land.ground[x - 1]);  // down the western wall
    } else {
      EXPECT_LE(land.ground[x], land.ground[x - 1]);  // up the eastern one
    }
  }
  // Steep: half the depth within the middle half of each wall.
  EXPECT_LE(land.ground[105], 120 + 10);
  EXPECT_GE(land.ground[115], 170 - 10);
}

using LandSource = Scratch;

TEST_F(LandSource, TheWorldsKeywordsReadTheirFormsAndRefuseOthers) {
  const LandParams p =
      ReadLandParams(Write("land.txt", "sealevel 160\ncrags 20 40\ncanyon 100 400 50 20\n"));
  EXPECT_EQ(p.seaLevel, 160);
  EXPECT_EQ(p.cragRows, 20);
  EXPECT_EQ(p.cragWave, 40);
  ASSERT_EQ(p.canyons.size(), 1u);
  EXPECT_EQ(p.canyons[0].first, 100);
  EXPECT_EQ(p.canyons[0].last, 400);
  EXPECT_EQ(p.canyons[0].depth, 50);
  EXPECT_EQ(p.canyons[0].wall, 20);
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"sealevel\n", ":1: expected: sealevel ROW"},
      {"sealevel 0\n", ":1: 0 is outside 1..254"},
      {"crags 20\n", ":1: expected: crags ROWS WAVELENGTH"},
      {"crags 20 3\n", ":1: crags want ROWS of 0 or more and a WAVELENGTH of 4 to 65536"},
      {"crags -1 40\n", ":1: crags want ROWS"},
      {"crags nan 40\n", ":1: crags want ROWS"},
      {"canyon 100 400 50\n", ":1: expected: canyon FIRST LAST DEPTH WALL"},
      {"canyon 400 100 50 20\n", ":1: LAST before FIRST"},
      {"canyon 100 130 50 16\n", ":1: the walls are wider than the canyon"},
      {"canyon 100 400 50 0\n", ":1: 0 is outside 1..65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectRefused([&] { ReadLandParams(Write("bad.txt", c.text)); }, c.says);
  }
}

}  // namespace
}  // namespace mkdata
