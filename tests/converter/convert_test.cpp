// The scan of a picture and the landscape file it gives.
#include "convert.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <tuple>

#include "bitmap.h"
#include "file_size_limit.h"
#include "picture_buffer.h"
#include "support.h"

namespace dromland2::test {
namespace {

namespace fs = std::filesystem;

// One column: painted from each start row downwards, later spans over earlier ones.
struct ColumnCase {
  const char* name;
  int32_t height;
  std::vector<std::pair<int32_t, uint32_t>> spans;
  uint8_t land;
  uint8_t water;
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }

const ColumnCase kColumns[] = {
    {"AllBlack", 200, {}, 0, 0},
    {"WaterOverLand", 200, {{120, kBlue}, {150, kGreen}}, 150, 120},
    {"LandWithoutWater", 200, {{90, kGreen}}, 90, 90},
    {"LandFromRowZero", 200, {{0, kGreen}}, 1, 1},
    {"LandOnlyInRowZero", 200, {{0, kGreen}, {1, kBlack}}, 0, 0},
    {"WaterFromRowZero", 200, {{0, kBlue}, {50, kGreen}}, 50, 1},
    {"WaterOnlyInRowZero", 200, {{0, kBlue}, {1, kBlack}, {50, kGreen}}, 50, 50},
    {"BlueBy21IsWater", 200, {{30, Rgb(100, 100, 121)}, {60, kGreen}}, 60, 30},
    {"BlueBy20IsLand", 200, {{30, Rgb(100, 100, 120)}, {60, kGreen}}, 30, 30},
    {"BlueBy20OverGreenIsLand", 200, {{30, Rgb(0, 101, 121)}}, 30, 30},
    {"BlueBy20OverRedIsLand", 200, {{30, Rgb(101, 0, 121)}}, 30, 30},
    {"DarkestWater", 200, {{30, Rgb(0, 0, 21)}, {40, Rgb(0, 0, 20)}}, 40, 30},
    {"NearBlackIsLand", 200, {{10, Rgb(1, 0, 0)}}, 10, 10},
    {"WhiteIsLand", 200, {{10, Rgb(255, 255, 255)}}, 10, 10},
    {"WaterBelowLandUnseen", 200, {{40, kGreen}, {60, kBlue}}, 40, 40},
    {"WaterWithoutLand", 200, {{70, kBlue}}, 0, 70},
    {"LastRowOnly", 200, {{199, kGreen}}, 199, 199},
    {"LandAtRow256StoredAsZero", 300, {{256, kGreen}}, 1, 1},
    {"WaterAt255LandAt256", 300, {{255, kBlue}, {256, kGreen}}, 1, 255},
    {"LandAtRow300", 400, {{300, kGreen}}, 44, 44},
    {"OnlyRow256", 300, {{256, kGreen}, {257, kBlack}}, 0, 0},
};

std::unique_ptr<ArrayPicture> ColumnPicture(const ColumnCase& c) {
  auto p = std::make_unique<ArrayPicture>(1, c.height);
  for (const auto& [from, colour] : c.spans) p->Fill(0, from, colour);
  return p;
}

class ColumnTest : public TempDirTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnTest, RecordsTopmostLandAndWater) {
  const ColumnCase& c = GetParam();
  RecordingReporter reporter;
  Convert(*ColumnPicture(c), dir / "out.ln2", reporter);

  const std::vector<uint8_t> bytes = ReadBytes(dir / "out.ln2");
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(Le32At(bytes, 0), 1);
  EXPECT_EQ(Le32At(bytes, 4), c.height);
  const std::vector<uint8_t> record(bytes.begin() + 16, bytes.end());
  EXPECT_EQ(record, (std::vector<uint8_t>{c.land, c.water, 0, 0, 0, 0, 0, 0}));
}

// The same columns through a bitmap file in each depth a painter may save.
TEST_P(ColumnTest, SameThroughBitmapFiles) {
  const ColumnCase& c = GetParam();
  for (uint32_t format :
       {SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_INDEX8}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    SaveBitmap(*ColumnPicture(c), dir / "in.bmp", format);
    RecordingReporter reporter;
    Button1Click(dir / "in.bmp", dir / "out.ln2", reporter);
    const std::vector<uint8_t> bytes = ReadBytes(dir / "out.ln2");
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(bytes[16], c.land);
    EXPECT_EQ(bytes[17], c.water);
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, ColumnTest, ::testing::ValuesIn(kColumns),
                         [](const auto& info) { return std::string(info.param.name); });

// The scan of a column as plainly as it can be said: top to bottom, water test first,
// rows modulo 256, stop at the first recorded land row.
ColumnRows ReferenceColumn(const Picture& p, int32_t x) {
  uint8_t land = 0, water = 0;
  for (int32_t y = 0; y < p.Height(); ++y) {
    const uint32_t c = p.Pixel(x, y);
    const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    if (b > r + 20 && b > g + 20) {
      if (water == 0) water = static_cast<uint8_t>(y % 256);
    } else if (c > 0) {
      if (land == 0) land = static_cast<uint8_t>(y % 256);
    }
    if (land != 0) break;
  }
  if (water == 0) water = land;
  return {land, water};
}

// All columns are scanned together; each must still come out as if scanned alone.
TEST(ScanPicture, MatchesColumnByColumnScan) {
  const uint32_t palette[] = {kBlack,
                              kBlack,
                              kBlack,
                              kBlack,
                              kBlue,
                              kGreen,
                              Rgb(100, 100, 121),
                              Rgb(100, 100, 120),
                              Rgb(0, 0, 21),
                              Rgb(1, 0, 0)};
  std::mt19937 random(12345);
  for (const auto& [width, height, sparse] : {std::tuple{64, 40, 4}, std::tuple{37, 300, 60},
                                              std::tuple{5, 600, 200}, std::tuple{300, 3, 1}}) {
    ArrayPicture picture(width, height);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        // Mostly sky, so that columns run deep and past row 256.
        if (random() % sparse == 0) picture.Set(x, y, palette[random() % std::size(palette)]);
      }
    }
    const std::vector<ColumnRows> found = ScanPicture(picture);
    ASSERT_EQ(found.size(), static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) {
      const ColumnRows expected = ReferenceColumn(picture, x);
      EXPECT_EQ(found[x].LandRow, expected.LandRow) << width << "x" << height << " column " << x;
      EXPECT_EQ(found[x].WaterRow, expected.WaterRow) << width << "x" << height << " column " << x;
    }
  }
}

// Only the colour bytes count; whatever a decoder leaves in the top byte is ignored.
TEST(ScanPicture, TopByteIgnored) {
  ArrayPicture picture(3, 4);
  picture.Fill(0, 0, 0xFF000000);
  picture.Fill(1, 2, 0xFF000000 | kBlue);
  picture.Fill(2, 3, 0x01000000 | kGreen);
  const std::vector<ColumnRows> found = ScanPicture(picture);
  EXPECT_EQ(found[0].LandRow, 0);
  EXPECT_EQ(found[1].WaterRow, 2);
  EXPECT_EQ(found[1].LandRow, 0);
  EXPECT_EQ(found[2].LandRow, 3);
}

// Pixels the browser decoded, as the page hands them over: each pixel's red, green and blue
// bytes are its colour, whatever its alpha, and the scan finds the columns it finds in the same
// picture held as colours.
TEST(PictureFromRgba, ColoursAreTheBytesWithoutAlpha) {
  std::mt19937 random(777);
  const uint32_t colours[] = {kBlack, kBlue, kGreen, Rgb(100, 100, 121), Rgb(1, 0, 0)};
  ArrayPicture painted(23, 17);
  std::vector<uint8_t> rgba;
  for (int32_t y = 0; y < 17; ++y) {
    for (int32_t x = 0; x < 23; ++x) {
      const uint32_t c = random() % 3 ? kBlack : colours[random() % std::size(colours)];
      painted.Set(x, y, c);
      // Alpha of every kind, transparent black among them: none of it counts.
      rgba.insert(rgba.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                               static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(random())});
    }
  }
  const std::unique_ptr<Picture> got = PictureFromRgba("p.png", 23, 17, rgba.data(), rgba.size());
  ASSERT_EQ(got->Width(), 23);
  ASSERT_EQ(got->Height(), 17);
  for (int32_t y = 0; y < 17; ++y) {
    for (int32_t x = 0; x < 23; ++x) {
      ASSERT_EQ(got->Pixel(x, y), painted.Pixel(x, y)) << x << "," << y;
    }
  }
  const std::vector<ColumnRows> a = ScanPicture(*got), b = ScanPicture(painted);
  for (size_t x = 0; x < a.size(); ++x) {
    EXPECT_EQ(a[x].LandRow, b[x].LandRow) << x;
    EXPECT_EQ(a[x].WaterRow, b[x].WaterRow) << x;
  }
}

// Refused as a picture file of that size is, naming the picture, and when the bytes do not
// hold the pixels.
TEST(PictureFromRgba, RefusedWithTheReadersWords) {
  struct Case {
    int64_t width, height;
    size_t bytes;
    const char* error;
  };
  const Case cases[] = {
      {0, 10, 0,
       "Cannot load picture \"p.png\": the picture is 0 x 10 pixels, so it has no pixels"},
      {70000, 1, 280000,
       "Cannot load picture \"p.png\": the picture is 70000 x 1 pixels, more than 65535 on a side"},
      {65535, 2000, 0,
       "Cannot load picture \"p.png\": the picture is 65535 x 2000 pixels, more than 67108864 in "
       "all"},
      {3, 2, 23, "Cannot load picture \"p.png\": 23 bytes of pixels for a picture of 3 x 2"},
      {3, 2, 28, "Cannot load picture \"p.png\": 28 bytes of pixels for a picture of 3 x 2"},
  };
  const std::vector<uint8_t> bytes(280000, 0);
  for (const Case& c : cases) {
    try {
      PictureFromRgba("p.png", c.width, c.height, bytes.data(), c.bytes);
      ADD_FAILURE() << c.error << ": not refused";
    } catch (const ConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

class ConvertTest : public TempDirTest {};

TEST_F(ConvertTest, ColumnsLeftToRight) {
  ArrayPicture picture(4, 10);
  picture.Fill(0, 3, kGreen);
  picture.Fill(2, 2, kBlue);
  picture.Fill(2, 7, kGreen);
  picture.Fill(3, 9, kGreen);
  RecordingReporter reporter;
  Convert(picture, dir / "out.ln2", reporter);
  const std::vector<uint8_t> bytes = ReadBytes(dir / "out.ln2");
  ASSERT_EQ(bytes.size(), 16u + 4 * 8);
  const uint8_t expected[4][2] = {{3, 3}, {0, 0}, {7, 2}, {9, 9}};
  for (size_t x = 0; x < 4; ++x) {
    EXPECT_EQ(bytes[16 + 8 * x], expected[x][0]) << x;
    EXPECT_EQ(bytes[17 + 8 * x], expected[x][1]) << x;
  }
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 16),
            std::vector<uint8_t>(8, 0));
}

TEST_F(ConvertTest, MessagesAndProgressInOrder) {
  ArrayPicture picture(4, 3);
  RecordingReporter reporter;
  Convert(picture, dir / "out.ln2", reporter);
  std::vector<std::string> events = reporter.events;
  // A picture this small and black also gets its size warnings and its black columns', before
  // "All done!"; they are checked on their own below.
  ASSERT_EQ(events.size(), 10u);
  for (size_t i = 6; i < 9; ++i) EXPECT_EQ(events[i].rfind("warning:", 0), 0u) << events[i];
  events.erase(events.begin() + 6, events.begin() + 9);
  EXPECT_EQ(events, (std::vector<std::string>{"message:Height: 3 Width: 4", "max:4", "position:0",
                                              "position:1", "position:2", "position:3",
                                              "message:All done!"}));
}

// A wide picture is scanned a stretch of columns at a time, and every column still reports
// its position once, in order, with the records as the whole-picture scan finds them.
TEST_F(ConvertTest, WidePictureInStretches) {
  ArrayPicture picture(1500, 40);
  for (int32_t x = 0; x < 1500; ++x) {
    if (x % 7 != 0) picture.Fill(x, 1 + (x * 13) % 39, x % 5 ? kGreen : kBlue);
  }
  RecordingReporter reporter;
  const Conversion done = Convert(picture, dir / "out.ln2", reporter);
  std::vector<std::string> positions;
  for (const std::string& e : reporter.events) {
    if (e.rfind("position:", 0) == 0) positions.push_back(e);
  }
  ASSERT_EQ(positions.size(), 1500u);
  for (size_t x = 0; x < positions.size(); ++x) {
    EXPECT_EQ(positions[x], "position:" + std::to_string(x));
  }
  const std::vector<ColumnRows> whole = ScanPicture(picture);
  const std::vector<uint8_t> bytes = ReadBytes(dir / "out.ln2");
  ASSERT_EQ(done.columns.size(), whole.size());
  for (size_t x = 0; x < whole.size(); ++x) {
    EXPECT_EQ(done.columns[x].LandRow, whole[x].LandRow) << x;
    EXPECT_EQ(done.columns[x].WaterRow, whole[x].WaterRow) << x;
    EXPECT_EQ(bytes.at(16 + 8 * x), whole[x].LandRow) << x;
    EXPECT_EQ(bytes.at(17 + 8 * x), whole[x].WaterRow) << x;
  }
}

// What the game will make of a picture that is not 2599 x 200: one warning per way it differs,
// each saying what the game does with it. The picture still converts.
struct SizeCase {
  const char* name;
  int32_t width, height;
  int32_t landRow;                // every column's land from this row (-1: all black)
  std::vector<std::string> says;  // one entry per warning: words it must hold
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

const SizeCase kSizes[] = {
    {"WorldSize", 2599, 200, 150, {}},
    {"Narrow",
     100,
     200,
     150,
     {"100 columns wide, the world 2599: the game makes columns 100 to "
      "2598 flat ground on the bottom row."}},
    {"Wide", 3000, 200, 150, {"reads columns 0 to 2598 and ignores columns 2599 to 2999."}},
    {"WidthReadAsNegative",
     40000,
     1,
     -1,
     {"40000 columns wide, the world 2599: the game reads that many columns as a negative count "
      "and loads none of them",
      "1 rows high"}},
    {"Low",
     2599,
     150,
     100,
     {"150 rows high, the world 200: the game's ground goes on below row "
      "149 down to row 199."}},
    {"LandBelowTheWorld",
     2599,
     230,
     210,
     {"rows 200 to 229 lie below the world.",
      "Land below the world (row 200 or lower) in columns 0-2598: the game shows no ground there "
      "and beeps once for each such column while it loads, a tenth of a second each: about 4 "
      "minutes of beeps before play."}},
    {"TallButLandInside", 2599, 220, 150, {"rows 200 to 219 lie below the world."}},
    {"RowsWrap",
     2599,
     300,
     150,
     {"rows 200 to 299 lie below the world.",
      "300 rows high: rows are stored modulo 256, so land or water found in row 256 or below is "
      "stored 256 rows higher (row 300 as row 44, row 256 as nothing found)."}},
};

class SizeWarningTest : public TempDirTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeWarningTest, SaysWhatTheGameMakesOfIt) {
  const SizeCase& c = GetParam();
  ArrayPicture picture(c.width, c.height);
  if (c.landRow >= 0) {
    for (int32_t x = 0; x < c.width; ++x) picture.Fill(x, c.landRow, kGreen);
  }
  RecordingReporter reporter;
  const Conversion done = Convert(picture, dir / "out.ln2", reporter);
  std::vector<std::string> warnings;
  for (const std::string& e : reporter.events) {
    if (e.rfind("warning:", 0) == 0) warnings.push_back(e.substr(8));
  }
  EXPECT_EQ(warnings, done.warnings);
  ASSERT_EQ(warnings.size(), c.says.size()) << ::testing::PrintToString(warnings);
  for (size_t i = 0; i < warnings.size(); ++i) {
    EXPECT_NE(warnings[i].find(c.says[i]), std::string::npos) << warnings[i];
  }
  EXPECT_EQ(reporter.events.back(), "message:All done!");
  EXPECT_EQ(ReadBytes(dir / "out.ln2").size(), 16u + 8u * c.width);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeWarningTest, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// The world the game holds after loading: the records it reads as written, the rest flat ground
// on the bottom row without water.
TEST(WorldAsLoaded, AsTheGameFillsIt) {
  struct Case {
    const char* name;
    size_t records;
    size_t described;  // columns that come from the records
  };
  const Case cases[] = {{"none", 0, 0},         {"narrow", 10, 10},
                        {"world", 2599, 2599},  {"wide", 3000, 2599},
                        {"negative", 40000, 0}, {"just positive", 32767, 2599}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ColumnRows> records(c.records, ColumnRows{150, 120});
    const std::vector<WorldColumn> world = WorldAsLoaded(records);
    ASSERT_EQ(world.size(), 2599u);
    for (size_t x = 0; x < world.size(); ++x) {
      const bool described = x < c.described;
      EXPECT_EQ(world[x].ground, described ? 150 : 199) << x;
      EXPECT_EQ(HasWater(world[x]), described) << x;
    }
  }
  // Water only above the ground and never at row 0.
  const std::vector<ColumnRows> odd{{150, 0}, {150, 150}, {100, 120}, {0, 70}, {30, 29}};
  const std::vector<WorldColumn> world = WorldAsLoaded(odd);
  const bool water[] = {false, false, false, false, true};
  for (size_t x = 0; x < odd.size(); ++x) EXPECT_EQ(HasWater(world[x]), water[x]) << x;
}

// A destination that is the source picture itself, by any path, is refused before anything is
// read or written: the painter's picture stays as it was.
struct SameFileCase {
  const char* name;
  // Makes the destination's path from the folder and the source.
  std::function<fs::path(const fs::path& dir, const fs::path& source)> destination;
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

const SameFileCase kSameFiles[] = {
    {"SameName", [](const fs::path&, const fs::path& s) { return s; }},
    {"DotInPath", [](const fs::path& d, const fs::path&) { return d / "." / "land.bmp"; }},
    {"UpAndBack",
     [](const fs::path& d, const fs::path&) {
       fs::create_directory(d / "sub");
       return d / "sub" / ".." / "land.bmp";
     }},
    {"SymbolicLink",
     [](const fs::path& d, const fs::path& s) {
       fs::create_symlink(s, d / "link.ln2");
       return d / "link.ln2";
     }},
    {"HardLink",
     [](const fs::path& d, const fs::path& s) {
       fs::create_hard_link(s, d / "hard.ln2");
       return d / "hard.ln2";
     }},
};

class SameFileTest : public TempDirTest, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFileTest, SourceIsNeverOverwritten) {
  ArrayPicture picture(20, 10);
  for (int32_t x = 0; x < 20; ++x) picture.Fill(x, 5, kGreen);
  const fs::path source = dir / "land.bmp";
  SaveBitmap(picture, source);
  const std::vector<uint8_t> before = ReadBytes(source);
  const fs::path destination = GetParam().destination(dir, source);
  const std::vector<std::string> listing = Listing();

  RecordingReporter reporter;
  try {
    Button1Click(source, destination, reporter);
    FAIL() << "converted onto its own source";
  } catch (const ConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write \"" + destination.string() +
                                         "\": it is the picture \"" + source.string() +
                                         "\" itself, which would be lost");
  }
  EXPECT_TRUE(reporter.events.empty()) << "the conversion began";
  EXPECT_EQ(ReadBytes(source), before);
  EXPECT_EQ(Listing(), listing);
}

INSTANTIATE_TEST_SUITE_P(Paths, SameFileTest, ::testing::ValuesIn(kSameFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertTest, WorldSizedBitmap) {
  ArrayPicture picture(2599, 200);
  for (int32_t x = 0; x < 2599; ++x)
    picture.Fill(x, 100 + x % 50, x % 3 ? kGreen : Rgb(90, 60, 30));
  SaveBitmap(picture, dir / "nland2.bmp");
  RecordingReporter reporter;
  Button1Click(dir / "nland2.bmp", dir / "nqav2.ln2", reporter);

  const std::vector<uint8_t> bytes = ReadBytes(dir / "nqav2.ln2");
  ASSERT_EQ(bytes.size(), 20808u);
  EXPECT_EQ(Le32At(bytes, 0), 2599);
  EXPECT_EQ(Le32At(bytes, 4), 200);
  EXPECT_EQ(bytes[16 + 8 * 2598], 100 + 2598 % 50);
  ASSERT_FALSE(reporter.events.empty());
  EXPECT_EQ(reporter.events.front(), "message:Height: 200 Width: 2599");
  EXPECT_EQ(reporter.events.back(), "message:All done!");
  EXPECT_EQ(std::count_if(reporter.events.begin(), reporter.events.end(),
                          [](const std::string& e) { return e.rfind("position:", 0) == 0; }),
            2599);
}

TEST_F(ConvertTest, OnePixelWide) {
  ArrayPicture picture(1, 5);
  picture.Fill(0, 4, kGreen);
  SaveBitmap(picture, dir / "in.bmp");
  RecordingReporter reporter;
  Button1Click(dir / "in.bmp", dir / "out.ln2", reporter);
  EXPECT_EQ(ReadBytes(dir / "out.ln2"), (std::vector<uint8_t>{1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0,
                                                              0, 0, 0, 0, 4, 4, 0, 0, 0, 0, 0, 0}));
}

// Until the file is complete, the destination keeps its previous contents; the new one
// appears whole before "All done!".
TEST_F(ConvertTest, DestinationReplacedOnlyWhenComplete) {
  const fs::path out = dir / "out.ln2";
  WriteBytes(out, {1, 2, 3});
  ArrayPicture picture(6, 4);
  RecordingReporter reporter;
  std::vector<std::vector<uint8_t>> seen;
  reporter.onMessage = [&](const std::string&) { seen.push_back(ReadBytes(out)); };
  Convert(picture, out, reporter);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(seen[1].size(), 16u + 6 * 8);
  EXPECT_EQ(Listing(), std::vector<std::string>{"out.ln2"});
}

// The user's answer to a message may end the conversion (an exception from the box).
TEST_F(ConvertTest, AbortAfterSizeMessageLeavesOldFile) {
  const fs::path out = dir / "out.ln2";
  WriteBytes(out, {9, 9});
  ArrayPicture picture(6, 4);
  RecordingReporter reporter;
  reporter.onMessage = [](const std::string&) { throw std::runtime_error("stop"); };
  EXPECT_THROW(Convert(picture, out, reporter), std::runtime_error);
  EXPECT_EQ(ReadBytes(out), (std::vector<uint8_t>{9, 9}));
  EXPECT_EQ(Listing(), std::vector<std::string>{"out.ln2"});
}

// A write that fails part-way (here: the file size limit) removes the unfinished file
// and leaves the previous landscape whole.
TEST_F(ConvertTest, FailedWriteKeepsPreviousFile) {
  const fs::path out = dir / "out.ln2";
  const std::vector<uint8_t> previous(20808, 7);
  WriteBytes(out, previous);
  ArrayPicture picture(2599, 200);

  RecordingReporter reporter;
  std::string error;
  try {
    const qav::testdata::FileSizeLimit limit(4096);
    Convert(picture, out, reporter);
  } catch (const ConvertError& e) {
    error = e.what();
  }

  EXPECT_NE(error.find("Cannot write \"" + out.string() + "\""), std::string::npos) << error;
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(out), previous);
  EXPECT_EQ(Listing(), std::vector<std::string>{"out.ln2"});
  EXPECT_EQ(std::count(reporter.events.begin(), reporter.events.end(), "message:All done!"), 0);
}

// How the file is written (modes, links, devices) is the writer's, tested with it in
// tests/lib/output_file_test.cpp; here the converter's own message of a failed write.
TEST_F(ConvertTest, FullDeviceIsAWriteError) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  ArrayPicture picture(2599, 20);
  RecordingReporter reporter;
  try {
    Convert(picture, "/dev/full", reporter);
    FAIL() << "no error";
  } catch (const ConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot write \"/dev/full\""), std::string::npos)
        << e.what();
  }
}

// --- what the painter is told of the columns

struct WarnCase {
  const char* name;
  std::vector<std::pair<int32_t, int32_t>> ground;  // columns and the ground the game gives them
  std::vector<std::string> says;                    // the warnings, whole
};

void PrintTo(const WarnCase& c, std::ostream* os) { *os << c.name; }

class ColumnWarningTest : public ::testing::TestWithParam<WarnCase> {};

TEST_P(ColumnWarningTest, NamesTheColumnsAndWhatTheGameDoes) {
  const WarnCase& c = GetParam();
  std::vector<WorldColumn> world(kWorldWidth, WorldColumn{150, 150});
  for (const auto& [x, ground] : c.ground) world[static_cast<size_t>(x)] = {ground, ground};
  EXPECT_EQ(ColumnWarnings(world), c.says);
}

std::vector<std::pair<int32_t, int32_t>> Columns(int32_t from, int32_t to, int32_t ground) {
  std::vector<std::pair<int32_t, int32_t>> columns;
  for (int32_t x = from; x <= to; ++x) columns.emplace_back(x, ground);
  return columns;
}

const char kBeeps[] =
    ": the game shows no ground there and beeps once for each such column while it loads, a "
    "tenth of a second each: ";

INSTANTIATE_TEST_SUITE_P(
    Table, ColumnWarningTest,
    ::testing::Values(
        WarnCase{"AllInside", {}, {}},
        WarnCase{"OneWall",
                 {{7, 0}},
                 {"No land found below the top row in column 7: the game makes it ground from "
                  "the top, a wall up to the sky; water needs land under it."}},
        // Runs of neighbours, and no more than eight of them named.
        WarnCase{"ManyWalls",
                 {{1, 0},
                  {2, 0},
                  {3, 0},
                  {10, 0},
                  {20, 0},
                  {30, 0},
                  {40, 0},
                  {50, 0},
                  {60, 0},
                  {70, 0},
                  {80, 0},
                  {90, 0}},
                 {"No land found below the top row in columns 1-3, 10, 20, 30, 40, 50, 60, 70 "
                  "and 2 more: the game makes each ground from the top, a wall up to the sky; "
                  "water needs land under it."}},
        WarnCase{"OneBelow",
                 {{2598, 200}},
                 {std::string("Land below the world (row 200 or lower) in column 2598") + kBeeps +
                  "100 ms of beeps before play."}},
        WarnCase{"TenBelow",
                 Columns(10, 19, 255),
                 {std::string("Land below the world (row 200 or lower) in columns 10-19") + kBeeps +
                  "about 1 second of beeps before play."}},
        // A picture 300 rows high with its land at the bottom: minutes before play.
        WarnCase{"AllBelow",
                 Columns(0, 2598, 250),
                 {std::string("Land below the world (row 200 or lower) in columns 0-2598") +
                  kBeeps + "about 4 minutes of beeps before play."}},
        WarnCase{"BothKinds",
                 {{5, 0}, {6, 201}},
                 {"No land found below the top row in column 5: the game makes it ground from "
                  "the top, a wall up to the sky; water needs land under it.",
                  std::string("Land below the world (row 200 or lower) in column 6") + kBeeps +
                      "100 ms of beeps before play."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColumnWarnings, NameTheBuildingsAtTheBottomOfWater) {
  std::vector<WorldColumn> world(kWorldWidth, WorldColumn{150, 150});
  // A lake over the buildings at columns 1025 and 1055, and water with no depth at 1256.
  for (int32_t x = 1000; x < 1100; ++x) world[static_cast<size_t>(x)] = {150, 120};
  world[1256] = {150, 150};
  EXPECT_EQ(ColumnWarnings(world), std::vector<std::string>{"The buildings at columns 1025, 1055 "
                                                            "stand at the bottom of water."});
  world[1055] = {150, 150};
  EXPECT_EQ(ColumnWarnings(world),
            std::vector<std::string>{"The building at column 1025 stands at the bottom of water."});
}

// The command line prints what a conversion reports (dromland2: warning: ...), and the preview
// shows the conversion's warnings: one picture, the same lines in both.
TEST_F(ConvertTest, TheCommandLineAndThePreviewTellTheSameWarnings) {
  ArrayPicture picture(kWorldWidth, 300);
  for (int32_t x = 0; x < kWorldWidth; ++x) {
    if (x == 5) continue;  // black: a wall
    picture.Fill(x, x >= 10 && x < 20 ? 250 : 150, kGreen);
    if (x >= 1020 && x < 1030) {
      for (int32_t y = 100; y < 150; ++y) picture.Set(x, y, kBlue);
    }
  }
  SaveBitmap(picture, dir / "painted.bmp");
  RecordingReporter reporter;
  const Conversion done = Button1Click(dir / "painted.bmp", dir / "painted.ln2", reporter);
  std::vector<std::string> told;
  for (const std::string& e : reporter.events) {
    if (e.rfind("warning:", 0) == 0) told.push_back(e.substr(8));
  }
  ASSERT_EQ(told.size(), 5u) << ::testing::PrintToString(told);
  EXPECT_EQ(told[0].rfind("The picture is 300 rows high, the world 200: ", 0), 0u) << told[0];
  EXPECT_EQ(told[1].rfind("The picture is 300 rows high: rows are stored modulo 256", 0), 0u)
      << told[1];
  EXPECT_EQ(told[2].rfind("No land found below the top row in column 5:", 0), 0u) << told[2];
  EXPECT_EQ(told[3].rfind("Land below the world (row 200 or lower) in columns 10-19: ", 0), 0u)
      << told[3];
  EXPECT_NE(told[3].find("about 1 second of beeps before play"), std::string::npos) << told[3];
  EXPECT_EQ(told[4], "The building at column 1025 stands at the bottom of water.");

  const std::string summary = PreviewSummary(done, "painted.ln2");
  std::string expected;
  for (const std::string& warning : told) expected += "\nWarning: " + warning;
  ASSERT_GE(summary.size(), expected.size());
  EXPECT_EQ(summary.substr(summary.size() - expected.size()), expected) << summary;
  EXPECT_EQ(summary.rfind("painted.ln2: 2599 x 300 picture, as the game will see it.", 0), 0u);
  EXPECT_EQ(summary.find("No black columns"), std::string::npos);
}

TEST(PreviewSummary, SaysSoWhenNoColumnNeedsLookingAt) {
  Conversion done;
  done.width = kWorldWidth;
  done.height = kWorldHeight;
  done.columns.assign(kWorldWidth, ColumnRows{150, 150});
  const std::string summary = PreviewSummary(done, "ok.ln2");
  EXPECT_NE(summary.find("\nNo black columns: every column has its land inside the world."),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("start column 1080"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("Warning:"), std::string::npos) << summary;
}

}  // namespace
}  // namespace dromland2::test
