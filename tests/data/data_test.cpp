// The built data files: their byte layout, that the game's own loaders take them, and that
// what they show fits the game (pictures point the way their bearing says, the buildings'
// places and the respawn point are level dry ground, there is a lake and a sea).
// The data folder comes from the environment variable QAV_DATA_DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "landscape.h"
#include "main.h"
#include "pictures.h"
#include "platform_headless.h"
#include "vga.h"

namespace qav {
namespace {

std::string DataPath(const std::string& name) {
  const char* dir = std::getenv("QAV_DATA_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

std::vector<uint8_t> ReadBytes(const std::string& name) {
  std::ifstream in(DataPath(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << DataPath(name) << " cannot be opened";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

// Palette indices the pictures use for the parts the tests look at (data/palette.txt).
constexpr uint8_t kPlaneNose = 191;
constexpr uint8_t kBombNose = 203;
constexpr int kFirstSpriteColour = 184;

// --- byte layout -------------------------------------------------------------------------

struct PicFile {
  const char* name;
  int records;
  int width;       // pixels per row as the game draws it
  int recordSize;  // bytes per record
  int bodyRows;    // rows of the drawing; rows below it up to the tail are empty
};

const PicFile kPicFiles[] = {
    {"dead1.pic", 1, 16, 262, 16},   {"tdead1.pic", 1, 16, 262, 16},
    {"hangar2.pic", 1, 16, 262, 16}, {"petrol3.pic", 1, 16, 262, 16},
    {"tank5.pic", 1, 16, 262, 16},   {"fact4.pic", 1, 16, 262, 16},
    {"bomb32.pic", 32, 16, 262, 16}, {"rqav32.pic", 32, 20, 486, 20},
    {"Lqav32.pic", 32, 20, 486, 20},
};

void PrintTo(const PicFile& f, std::ostream* os) { *os << f.name; }

class PictureFileLayout : public ::testing::TestWithParam<PicFile> {};

TEST_P(PictureFileLayout, RecordsHaveTheGamesSizeHeaderAndEmptyTail) {
  const PicFile& f = GetParam();
  const auto bytes = ReadBytes(f.name);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(f.records * f.recordSize));
  for (int r = 0; r < f.records; ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    const size_t at = static_cast<size_t>(r) * f.recordSize;
    EXPECT_EQ(Le16(bytes, at), f.width - 1);
    EXPECT_EQ(Le16(bytes, at + 2), f.width - 1);
    // The size rule of the game gives this record size from the header.
    EXPECT_EQ(PicRecordSize(Le16(bytes, at), Le16(bytes, at + 2)), f.recordSize);
    const size_t pixels = at + 4, tail = at + f.recordSize - 2;
    for (size_t p = pixels + static_cast<size_t>(f.bodyRows) * f.width; p < tail; ++p) {
      ASSERT_EQ(bytes[p], 0) << "row " << (p - pixels) / f.width
                             << " below the drawing is not empty";
    }
    EXPECT_EQ(bytes[tail], 0);
    EXPECT_EQ(bytes[tail + 1], 0);
    // Pictures keep to their own block of colours, away from what the landscape and shots use.
    for (size_t p = pixels; p < tail; ++p) {
      ASSERT_TRUE(bytes[p] == 0 || bytes[p] >= kFirstSpriteColour) << "colour " << int(bytes[p]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllPictures, PictureFileLayout, ::testing::ValuesIn(kPicFiles),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           return n.substr(0, n.find('.'));
                         });

TEST(PaletteFile, Is768BytesOfSixBitComponents) {
  const auto bytes = ReadBytes("qav.pal");
  ASSERT_EQ(bytes.size(), 768u);
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_LE(bytes[i], 63) << "byte " << i;
}

// The game's own world and the worlds of our own beside it.
std::vector<std::string> WorldFiles() {
  std::vector<std::string> files{"nqav2.ln2"};
  for (const char* world : kWorlds) files.push_back(std::string(world) + ".ln2");
  return files;
}

TEST(LandscapeFile, HoldsTheWholeWorld) {
  for (const std::string& file : WorldFiles()) {
    SCOPED_TRACE(file);
    const auto bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 20808u);
    tLandFileHeader h;
    std::copy_n(bytes.begin(), h.Bytes.size(), h.Bytes.begin());
    EXPECT_EQ(h.Width(), 2599);
    EXPECT_EQ(h.Height(), 200);
  }
}

// --- the palette as the night game shows it -----------------------------------------------

int Brightness(const std::array<uint8_t, 768>& pal, int i) {
  return pal[3 * i] + pal[3 * i + 1] + pal[3 * i + 2];
}

class LoadedPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    InitVideo(g);
    LoadPal(g, DataPath("qav.pal"));
  }
  HeadlessPlatform p;
  Game g{p};
};

TEST_F(LoadedPalette, LoadPalSendsTheFileToTheColourRegisters) {
  const auto bytes = ReadBytes("qav.pal");
  ASSERT_EQ(bytes.size(), 768u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), p.Palette().begin()));
}

TEST_F(LoadedPalette, NightColoursReadAsWhatTheyStandFor) {
  const auto& pal = p.Palette();
  EXPECT_EQ(Brightness(pal, 0), 0) << "the night sky is black";
  for (int i = 1; i < 256; ++i)
    EXPECT_GT(Brightness(pal, i), 0) << "index " << i << " would not show";
  for (int i = 95; i <= 117; ++i) {
    EXPECT_GT(pal[3 * i + 2], pal[3 * i]) << "water " << i << " is not blue";
    EXPECT_GT(pal[3 * i + 2], pal[3 * i + 1]) << "water " << i << " is not blue";
    if (i > 95) {
      EXPECT_GE(Brightness(pal, i), Brightness(pal, i - 1)) << "water darkens toward the surface";
    }
  }
  for (int i = 18; i <= 41; ++i)
    EXPECT_GE(Brightness(pal, i), Brightness(pal, i - 1)) << "ground brightens upward";
  for (int i = 118; i <= 127; ++i)
    EXPECT_GE(Brightness(pal, i), 120) << "tracer " << i << " is dim";
  EXPECT_GE(pal[3 * 13], 50) << "the buildings' bullets warn in red";
  EXPECT_GT(Brightness(pal, 6), Brightness(pal, 85)) << "a bright star's core outshines its glow";
  // While loading, the ground profile is traced in the colour of its row.
  for (int i = 100; i <= 183; ++i)
    EXPECT_GE(Brightness(pal, i), 40) << "trace colour " << i << " is too dark";
}

// --- pictures through the game's loader ----------------------------------------------------

struct Record {
  const char* name;
  int record;
  int width;
  uint16_t len;
};

std::vector<Record> AllRecords() {
  std::vector<Record> all;
  for (const char* n :
       {"dead1.pic", "tdead1.pic", "hangar2.pic", "petrol3.pic", "tank5.pic", "fact4.pic"})
    all.push_back({n, 0, 16, 258});
  for (int r = 0; r < 32; ++r) {
    all.push_back({"bomb32.pic", r, 16, 258});
    all.push_back({"rqav32.pic", r, 20, 482});
    all.push_back({"Lqav32.pic", r, 20, 482});
  }
  return all;
}

TEST(PictureLoader, EveryRecordLoadsEncodesAndDrawsAsStored) {
  HeadlessPlatform p;
  Game g{p};
  InitVideo(g);
  for (const Record& r : AllRecords()) {
    SCOPED_TRACE(std::string(r.name) + " record " + std::to_string(r.record));
    const auto bytes = ReadBytes(r.name);
    const size_t size = r.width == 16 ? 262 : 486;
    ASSERT_GE(bytes.size(), (r.record + 1) * size);
    PicHandle pic = nullptr;
    GenLoadPic(g, DataPath(r.name), static_cast<int16_t>(r.record), pic);
    EncodeRLE(g, pic, r.len);
    ASSERT_NE(pic, nullptr);
    constexpr uint8_t kUnder = 0xEE;  // what transparent pixels must leave alone
    std::memset(p.ScreenMemory(), kUnder, PAGESIZE);
    ShowImageRLE(g, pic, static_cast<int16_t>(r.width), static_cast<int16_t>(r.width), 0, 0);
    const uint8_t* raw = bytes.data() + r.record * size + PICOFFSET;
    for (int i = 0; i < r.len; ++i) {
      const uint8_t shown = p.ScreenMemory()[(i / r.width) * 320 + i % r.width];
      ASSERT_EQ(shown, raw[i] ? raw[i] : kUnder) << "pixel " << i;
    }
    FreePic(g, pic);
  }
  EXPECT_EQ(p.heap().BlocksHeld(), 0u);
}

// --- what the pictures show ----------------------------------------------------------------

struct PicSet {
  const char* name;
  int width;
  int recordSize;
  uint8_t nose;
  int bearingOffset;  // picture i points along (i + offset) x 11.25 degrees
};

const PicSet kRight{"rqav32.pic", 20, 486, kPlaneNose, -1};
const PicSet kLeft{"Lqav32.pic", 20, 486, kPlaneNose, 15};
const PicSet kBomb{"bomb32.pic", 16, 262, kBombNose, -1};

// One picture as a w x w grid (the body; the rows below it are checked empty elsewhere).
struct Grid {
  int w = 0;
  std::vector<uint8_t> px;
  uint8_t at(int x, int y) const { return px[y * w + x]; }
};

Grid Picture(const PicSet& s, int index) {
  const auto bytes = ReadBytes(s.name);
  Grid g;
  g.w = s.width;
  const size_t at = static_cast<size_t>(index - 1) * s.recordSize + PICOFFSET;
  if (bytes.size() >= at + s.width * s.width)
    g.px.assign(bytes.begin() + at, bytes.begin() + at + s.width * s.width);
  return g;
}

struct PointingCase {
  PicSet set;
  int index;
};

void PrintTo(const PointingCase& c, std::ostream* os) {
  *os << c.set.name << " picture " << c.index;
}

class Pointing : public ::testing::TestWithParam<PointingCase> {};

// The nose's centre lies from the body's centre along the picture's bearing.
TEST_P(Pointing, NoseLiesAlongTheBearing) {
  const PointingCase& c = GetParam();
  const Grid g = Picture(c.set, c.index);
  ASSERT_FALSE(g.px.empty());
  double nx = 0, ny = 0, bx = 0, by = 0;
  int nose = 0, body = 0;
  for (int y = 0; y < g.w; ++y) {
    for (int x = 0; x < g.w; ++x) {
      if (!g.at(x, y)) continue;
      bx += x, by += y, ++body;
      if (g.at(x, y) == c.set.nose) nx += x, ny += y, ++nose;
    }
  }
  ASSERT_GT(nose, 0) << "no nose colour in picture " << c.index;
  const double bearing = std::atan2(ny / nose - by / body, nx / nose - bx / body) * 180.0 / M_PI;
  const double expected = (c.index + c.set.bearingOffset) * 11.25;
  const double off = std::remainder(bearing - expected, 360.0);
  EXPECT_LE(std::fabs(off), 8.0) << "points along " << bearing << " degrees, expected " << expected;
}

std::vector<PointingCase> PointingCases() {
  std::vector<PointingCase> all;
  for (const PicSet& s : {kRight, kLeft, kBomb})
    for (int i = 1; i <= 32; ++i) all.push_back({s, i});
  return all;
}

INSTANTIATE_TEST_SUITE_P(AllBearings, Pointing, ::testing::ValuesIn(PointingCases()),
                         [](const auto& info) {
                           std::string n = info.param.set.name;
                           return n.substr(0, n.find('.')) + "_" + std::to_string(info.param.index);
                         });

// Rolling over keeps the bearing and swaps the set: the two pictures of one bearing are
// mirror images across the flight axis (exact at the quarter turns).
TEST(AircraftPictures, FlipMirrorsAcrossTheFlightAxis) {
  struct Case {
    int right, left;
    bool axisHorizontal;
  } cases[] = {{1, 17, true}, {17, 1, true}, {9, 25, false}, {25, 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("right " + std::to_string(c.right) + " left " + std::to_string(c.left));
    const Grid r = Picture(kRight, c.right), l = Picture(kLeft, c.left);
    ASSERT_FALSE(r.px.empty());
    ASSERT_FALSE(l.px.empty());
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        ASSERT_EQ(l.at(x, y), c.axisHorizontal ? r.at(x, 19 - y) : r.at(19 - x, y))
            << x << "," << y;
  }
}

// Level and upright the wheels' lowest row is 15, so the picture's top lies WheelHeight (16)
// rows above the ground row when the aircraft stands on it.
TEST(AircraftPictures, StandsOnItsWheelsWhenLevel) {
  for (const PicSet& s : {kRight, kLeft}) {
    SCOPED_TRACE(s.name);
    const Grid g = Picture(s, 1);
    ASSERT_FALSE(g.px.empty());
    int lowest = -1;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        if (g.at(x, y)) lowest = y;
    EXPECT_EQ(lowest, 15);
  }
}

TEST(BuildingPictures, StandOnTheirBottomRowAndDifferFromEachOther) {
  std::vector<std::vector<uint8_t>> seen;
  for (const char* n :
       {"dead1.pic", "tdead1.pic", "hangar2.pic", "petrol3.pic", "tank5.pic", "fact4.pic"}) {
    SCOPED_TRACE(n);
    const auto bytes = ReadBytes(n);
    ASSERT_EQ(bytes.size(), 262u);
    std::vector<uint8_t> px(bytes.begin() + 4, bytes.begin() + 4 + 256);
    EXPECT_GE(std::count_if(px.begin() + 240, px.end(), [](uint8_t c) { return c != 0; }), 12)
        << "the bottom row does not rest on the ground";
    EXPECT_EQ(std::find(seen.begin(), seen.end(), px), seen.end())
        << "same picture as another building";
    seen.push_back(px);
  }
}

// --- the landscapes through the game's loader -----------------------------------------------

// A landscape file loaded as the game loads it, at night.
class LoadedWorld {
 public:
  explicit LoadedWorld(const std::string& file) {
    InitVideo(game_);
    LoadPal(game_, DataPath("qav.pal"));
    game_.Screen.Width = 320;
    game_.Screen.Height = 200;
    game_.Screen.Scenario = tScenario::Night;
    AllocHeightTable(game_);
    AllocStrips(game_);
    LoadLandscape(game_, DataPath(file));
  }
  ~LoadedWorld() {
    FreeStrips(game_);
    FreeHeightTable(game_);
  }
  int Ground(int x) { return HeightAt(game_, x); }
  int Water(int x) { return WaterAt(game_, x); }
  bool HasWater(int x) { return Water(x) != 0 && Water(x) < Ground(x); }
  int Pixel(int row, int x) { return StripAt(game_, row, x); }

 private:
  HeadlessPlatform platform_;
  Game game_{platform_};
};

// Each file is loaded once for all the tests that look at it.
LoadedWorld& World(const std::string& file) {
  static std::map<std::string, std::unique_ptr<LoadedWorld>> loaded;
  auto& world = loaded[file];
  if (!world) world = std::make_unique<LoadedWorld>(file);
  return *world;
}

// Building slot columns; each building covers its column and the 15 to its right.
const int kBuildingColumns[] = {7,    100,  225,  354,  500,  622,  749,  1025, 1055, 1256,
                                1365, 1565, 1595, 1839, 1975, 2094, 2206, 2364, 2493, 2578};

// Runs of columns with and without water, in order: (first column, columns, wet).
struct WaterRun {
  int first, columns;
  bool wet;
};
std::vector<WaterRun> WaterRuns(LoadedWorld& w) {
  std::vector<WaterRun> runs;
  for (int x = 0; x < WORLDWIDTH; ++x) {
    if (runs.empty() || runs.back().wet != w.HasWater(x)) runs.push_back({x, 0, w.HasWater(x)});
    ++runs.back().columns;
  }
  return runs;
}

class Landscape : public ::testing::TestWithParam<std::string> {
 protected:
  LoadedWorld& world() { return World(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(EveryWorld, Landscape, ::testing::ValuesIn(WorldFiles()),
                         [](const auto& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

TEST_P(Landscape, BuildingPlacesAreLevelDryGround) {
  LoadedWorld& w = world();
  for (int x0 : kBuildingColumns) {
    for (int x = x0; x <= x0 + 15; ++x) {
      EXPECT_EQ(w.Ground(x), w.Ground(x0)) << "building at " << x0 << ", column " << x;
      EXPECT_FALSE(w.HasWater(x)) << "building at " << x0 << ", column " << x;
    }
  }
}

TEST_P(Landscape, RespawnPointIsLevelDryGround) {
  LoadedWorld& w = world();
  for (int x = 1075; x <= 1105; ++x) {
    EXPECT_EQ(w.Ground(x), w.Ground(1090)) << "column " << x;
    EXPECT_FALSE(w.HasWater(x)) << "column " << x;
  }
}

// No column is a wall up to the sky: an aircraft flying under the top of the sky (its top at
// row 10 or lower) clears ground from row 26 on; and craters are still made in the ground,
// which they are not below row 185.
TEST_P(Landscape, EveryColumnLeavesRoomToFlyOverAndForCraters) {
  LoadedWorld& w = world();
  for (int x = 0; x < WORLDWIDTH; ++x) {
    EXPECT_GE(w.Ground(x), 40) << "column " << x;
    EXPECT_LE(w.Ground(x), 185) << "column " << x;
  }
}

// Rendered at night, water is drawn in the water colours all the way up to its surface; too
// deep a basin would reach the tracer colours above them.
TEST_P(Landscape, WaterIsDrawnInWaterColours) {
  LoadedWorld& w = world();
  int columns = 0;
  for (int x = 0; x < WORLDWIDTH; ++x) {
    if (!w.HasWater(x)) continue;
    ++columns;
    const int top = w.Water(x) + static_cast<int>(std::nearbyint(std::sin(x / 6.0)));
    for (int y = top; y < w.Ground(x); ++y) {
      const int c = w.Pixel(y, x);
      ASSERT_TRUE(c >= 95 && c <= 117) << "column " << x << " row " << y << " colour " << c;
    }
  }
  EXPECT_GT(columns, 0);
}

// --- what each world is ----------------------------------------------------------------------

// Room to fly above the ground, and for craters below it.
TEST(OurWorld, GroundStaysWithinRowsHundredToHundredEightyFive) {
  LoadedWorld& w = World("nqav2.ln2");
  for (int x = 0; x < WORLDWIDTH; ++x) {
    EXPECT_GE(w.Ground(x), 100) << "column " << x;
    EXPECT_LE(w.Ground(x), 185) << "column " << x;
  }
}

TEST(OurWorld, HasALakeAndASea) {
  int lakes = 0, seas = 0;
  for (const WaterRun& r : WaterRuns(World("nqav2.ln2"))) {
    if (!r.wet) continue;
    if (r.columns >= 150) {
      ++seas;
    } else if (r.columns >= 20) {
      ++lakes;
    }
  }
  EXPECT_GE(lakes, 1);
  EXPECT_GE(seas, 1);
}

// An archipelago: the sea at one level over most of the world, and many islands in it.
TEST(Islands, AreManyInOneSea) {
  LoadedWorld& w = World("islands.ln2");
  int wet = 0, islands = 0;
  std::vector<int> levels;
  for (const WaterRun& r : WaterRuns(w)) {
    if (r.wet) {
      wet += r.columns;
      levels.push_back(w.Water(r.first));
    } else {
      ++islands;
    }
  }
  EXPECT_GE(islands, 15);
  EXPECT_GE(wet, WORLDWIDTH * 2 / 5) << "columns of sea";
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(*std::min_element(levels.begin(), levels.end()),
            *std::max_element(levels.begin(), levels.end()))
      << "the sea lies at more than one level";
}

// A mountain range: many peaks rising far above the airfield's valley, jagged ones.
TEST(Mountains, RiseInManyJaggedPeaks) {
  LoadedWorld& w = World("mountains.ln2");
  const int valley = w.Ground(1090);
  int peaks = 0, highest = 200;
  for (int x = 3; x < WORLDWIDTH - 3; ++x) {
    const int g = w.Ground(x);
    highest = std::min(highest, g);
    // A summit: higher than the three columns on either side, well above the valley.
    bool summit = g < valley - 40;
    for (int d = 1; d <= 3; ++d) summit = summit && g < w.Ground(x - d) && g <= w.Ground(x + d);
    peaks += summit;
  }
  EXPECT_GE(peaks, 12);
  EXPECT_LE(highest, 60) << "the summit's row";
}

// A long canyon: a gorge far below the plain at both ends of the world, for most of its width.
TEST(Canyon, RunsDeepForMostOfTheWorld) {
  LoadedWorld& w = World("canyon.ln2");
  const int rim = std::max(w.Ground(0), w.Ground(WORLDWIDTH - 1));
  int deep = 0;
  for (int x = 0; x < WORLDWIDTH; ++x) deep += w.Ground(x) >= rim + 80;
  EXPECT_GE(deep, WORLDWIDTH / 2) << "columns of gorge 80 rows below the plain";
  // The terraces between the plain and the gorge.
  int terrace = 0;
  for (int x = 0; x < WORLDWIDTH; ++x)
    terrace += w.Ground(x) >= rim + 35 && w.Ground(x) <= rim + 65;
  EXPECT_GE(terrace, 200);
}

}  // namespace
}  // namespace qav
