// The way back: a landscape file as a picture that converts to the same file.
#include "export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <sstream>

#include "bitmap.h"
#include "bmp_writer.h"
#include "destination.h"
#include "landscape_file.h"
#include "support.h"

namespace dromland2::test {
namespace {

namespace fs = std::filesystem;

// A second land colour beside kGreen, with its blue below its red and green, so that tests show
// land recognised by more than one colour.
constexpr uint32_t kBrown = Rgb(120, 90, 60);

// A landscape file: the header, then one record (land row, water row, zero bytes) per entry.
std::vector<uint8_t> LandBytes(int32_t width, int32_t height, const std::vector<ColumnRows>& rows) {
  // The header takes the width as given and never compares it with the number of records. Cases
  // use this to build files that are cut short, such as width 9 with two records.
  const qav::tLandFileHeader header = qav::MakeLandFileHeader(width, height);
  std::vector<uint8_t> v(header.Bytes.begin(), header.Bytes.end());
  for (const ColumnRows& r : rows) {
    qav::tLandFileElement e;
    e.SetLandHeight(r.LandRow);
    e.SetWaterHeight(r.WaterRow);
    v.insert(v.end(), e.Bytes.begin(), e.Bytes.end());
  }
  return v;
}
// Takes the width from the number of records, so header and records agree. With two arguments the
// integer is the height; with three it is the width first.
std::vector<uint8_t> LandBytes(int32_t height, const std::vector<ColumnRows>& rows) {
  return LandBytes(static_cast<int32_t>(rows.size()), height, rows);
}
// Works on a copy, so calls can be nested. An offset past the end makes at() throw instead of
// silently growing the file.
std::vector<uint8_t> Poke(std::vector<uint8_t> v, size_t at, uint8_t value) {
  v.at(at) = value;
  return v;
}
// Keeps the first `size` bytes. It is meant for shortening: a size beyond the end would add zero
// bytes.
std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t size) {
  v.resize(size);
  return v;
}
std::vector<uint8_t> Append(std::vector<uint8_t> v, size_t count) {
  // The filler is not zero, so the extra bytes cannot be mistaken for padding or for an empty
  // record.
  v.resize(v.size() + count, 0xAB);
  return v;
}

// Converts the picture file as the program does.
std::vector<uint8_t> ConvertFile(const fs::path& picture, const fs::path& land) {
  // The reports are dropped here. Callers judge a conversion only by the bytes of the file it
  // leaves at `land`.
  RecordingReporter reporter;
  Button1Click(picture, land, reporter);
  return ReadBytes(land);
}

// --- pictures dromland2 converts: exported and converted again, the same file byte for byte

struct RoundTripCase {
  const char* name;
  // A function rather than a picture: a case holding a unique_ptr could not be copied into the
  // parameter list. Each test builds its own picture when it runs, not while the table is
  // initialised.
  std::function<std::unique_ptr<ArrayPicture>()> picture;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in a failure, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

// Columns of land from `land`, with water from `water` above it when `water` is smaller.
std::unique_ptr<ArrayPicture> Columns(int32_t height, const std::vector<ColumnRows>& rows) {
  auto p = std::make_unique<ArrayPicture>(static_cast<int32_t>(rows.size()), height);
  for (int32_t x = 0; x < p->Width(); ++x) {
    const ColumnRows& r = rows[static_cast<size_t>(x)];
    // Water goes first because the land is then painted over it down to the last row. With land 80
    // and water 60, blue is left in rows 60 to 79. Equal rows mean no water, so nothing blue is
    // painted.
    if (r.WaterRow < r.LandRow) p->Fill(x, r.WaterRow, kBlue);
    // Neighbouring columns differ in land colour, which must make no difference to the records.
    p->Fill(x, r.LandRow, x % 2 ? kGreen : kBrown);
  }
  return p;
}

// One column per entry, painted from each start row downwards, later spans over earlier ones.
using Spans = std::vector<std::pair<int32_t, uint32_t>>;
// A column with no spans keeps the colour a new ArrayPicture starts with. To colour a single row,
// a second span has to start right below it, as in {0, kGreen}, {1, kBlack}.
std::unique_ptr<ArrayPicture> Painted(int32_t height, const std::vector<Spans>& columns) {
  auto p = std::make_unique<ArrayPicture>(static_cast<int32_t>(columns.size()), height);
  for (int32_t x = 0; x < p->Width(); ++x) {
    for (const auto& [from, colour] : columns[static_cast<size_t>(x)]) p->Fill(x, from, colour);
  }
  return p;
}

// Each picture sits on an edge of the format: the first and last row, columns without land or
// water, one-pixel sizes, and heights around 256, the number of rows one byte can tell apart.
const RoundTripCase kRoundTrips[] = {
    {"GameLandscape",
     [] {
       std::vector<ColumnRows> rows;
       // The fields swap nothing: ColumnRows takes the land row first and the water row second,
       // the order in which LandBytes reads them too.
       for (const auto& c : qav::testdata::TestLandscape()) rows.push_back({c.land, c.water});
       return Columns(kWorldHeight, rows);
     }},
    {"WaterAtBothEdges",
     [] {
       return Painted(120, {{{40, kBlue}, {70, kGreen}},
                            {{30, kGreen}},
                            {{50, kBrown}},
                            {{45, kBlue}}});  // down to the bottom, no land
     }},
    {"BlackColumns",
     [] {
       return Painted(100, {{}, {{60, kGreen}}, {}, {}, {{20, kBlue}, {80, kBrown}}, {}});
     }},
    {"OnePixelHigh",  // row 0 tells nothing: every record is (0, 0)
     [] {
       return Painted(1, {{{0, kGreen}}, {{0, kBlue}}, {}});
     }},
    {"OnePixelWide",
     [] {
       return Painted(200, {{{50, kBlue}, {120, kGreen}}});
     }},
    {"LandInLastRow",
     [] {
       // Row 199 is the last of 200, so the land here is one pixel high and has to survive the
       // export at the very bottom edge.
       return Painted(200, {{{199, kGreen}}, {{150, kBlue}, {199, kBrown}}, {{0, kGreen}}});
     }},
    {"WaterToTheBottomWithoutLand",
     [] {
       return Painted(120, {{{10, kBlue}}, {{119, kBlue}}, {{0, kBlue}}});
     }},
    {"RowZero",
     [] {
       // Row 0 is coloured alone, coloured with a gap below it, and coloured as the top of a
       // longer span. In the second column, row 0 is blue, rows 1 to 29 are black and land starts
       // at 30.
       return Painted(50, {{{0, kGreen}, {1, kBlack}},
                           {{0, kBlue}, {1, kBlack}, {30, kGreen}},
                           {{0, kBlue}, {20, kGreen}},
                           {{0, kGreen}}});
     }},
    {"TwoHundredFiftySixRows",
     [] {
       // 256 rows is the greatest height at which every row still has its own byte value, 0 to
       // 255. The next case goes beyond it.
       return Painted(256, {{{255, kGreen}},
                            {{255, kBlue}},
                            {{254, kBlue}, {255, kBrown}},
                            {{1, kBlue}, {255, kGreen}},
                            {{0, kGreen}},
                            {}});
     }},
    {"RowsThatWrap",  // land or water at row 256 or below, stored 256 rows higher
     [] {
       return Painted(300, {{{256, kGreen}},
                            {{255, kBlue}, {256, kGreen}},  // land row 1 under water row 255
                            {{200, kBlue}, {270, kGreen}},  // land row 14 under water row 200
                            {{290, kGreen}},
                            {{260, kBlue}, {280, kGreen}},
                            {{256, kGreen}, {257, kBlack}}});
     }},
};

using ExportTest = TempDirTest;

// Joins the temporary folder, reached as `dir`, with the table's cases. Each case is a test of its
// own and gets its own fixture object.
class ExportRoundTripTest : public TempDirTest,
                            public ::testing::WithParamInterface<RoundTripCase> {};

// Goes round the whole circle: picture to land.ln2, that to picture.bmp, and that to again.ln2.
// The two landscape files are compared, not the two pictures, because a landscape file keeps rows
// and no colours.
TEST_P(ExportRoundTripTest, ConvertsBackToTheSameFile) {
  const std::unique_ptr<ArrayPicture> original = GetParam().picture();
  RecordingReporter reporter;
  Convert(*original, dir / "land.ln2", reporter);
  const std::vector<uint8_t> land = ReadBytes(dir / "land.ln2");

  const ExportResult r = ExportLandscape(dir / "land.ln2", dir / "picture.bmp");
  EXPECT_EQ(r.width, original->Width());
  EXPECT_EQ(r.height, original->Height());
  // The exporter's own verdict must be that nothing differs. The byte comparison below checks the
  // same thing independently, so a wrong verdict and a wrong picture both show.
  EXPECT_EQ(r.differing, std::vector<int32_t>{});
  EXPECT_EQ(r.reasons, std::vector<std::string>{});
  EXPECT_EQ(r.notes, std::vector<std::string>{});

  EXPECT_EQ(ConvertFile(dir / "picture.bmp", dir / "again.ln2"), land);
  const std::unique_ptr<Picture> exported = LoadBitmap(dir / "picture.bmp");
  for (int32_t y = 0; y < exported->Height(); ++y) {
    for (int32_t x = 0; x < exported->Width(); ++x) {
      const uint32_t c = exported->Pixel(x, y);
      // ASSERT rather than EXPECT, so that one wrong colour ends the test with its first pixel and
      // does not report every pixel of the picture.
      ASSERT_TRUE(c == kExportSky || c == kExportWater || c == kExportLand)
          << "pixel " << x << ", " << y << ": " << std::hex << c;
    }
  }
}

// The case's name becomes part of the test's name, so it must be unique within its table and made
// of letters and digits only.
INSTANTIATE_TEST_SUITE_P(ExportPictures, ExportRoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures of random spans, colours near the water threshold among them: whatever dromland2
// writes converts back, wrapped rows and water above land 256 rows down included.
TEST_F(ExportTest, RandomPicturesConvertBack) {
  // Rgb(100, 100, 121) and Rgb(100, 100, 120) differ by one step of blue, which exceeds red and
  // green by 21 in the first and by 20 in the second. Rgb(1, 0, 0) is as near to black as a colour
  // gets without being black.
  const uint32_t colours[] = {
      kBlack,        kGreen,      kBlue, kBrown, Rgb(100, 100, 121), Rgb(100, 100, 120),
      Rgb(0, 0, 21), Rgb(1, 0, 0)};
  // The fixed seed repeats the same pictures on every run with the same standard library, so the
  // round named in a failure can be run again.
  std::mt19937 random(1993);
  // Gives 0 to n - 1, both included; n must be at least 1. It captures the generator by reference,
  // so each call moves the sequence on, and reordering calls changes all later pictures.
  auto below = [&](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(random); };
  for (int round = 0; round < 60; ++round) {
    // Every third round is 257 to 656 rows high, so that rows can wrap; the others are 1 to 256
    // rows high, where none can.
    const int32_t height = round % 3 == 0 ? 257 + below(400) : 1 + below(256);
    ArrayPicture picture(1 + below(40), height);
    for (int32_t x = 0; x < picture.Width(); ++x) {
      // Zero to four spans per column. A later one may start above an earlier one and hide it, or
      // start below it and leave it visible above.
      for (int spans = below(5); spans > 0; --spans) {
        picture.Fill(x, below(height), colours[below(std::size(colours))]);
      }
      // About one column in four gets a single pixel in row 0. Fill alone would seldom colour this
      // row without the ones under it.
      if (below(4) == 0) picture.Set(x, 0, colours[below(std::size(colours))]);
    }
    SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(picture.Width()) + " x " +
                 std::to_string(height));
    RecordingReporter reporter;
    Convert(picture, dir / "land.ln2", reporter);
    const ExportResult r = ExportLandscape(dir / "land.ln2", dir / "picture.bmp");
    EXPECT_EQ(r.differing, std::vector<int32_t>{});
    EXPECT_EQ(ConvertFile(dir / "picture.bmp", dir / "again.ln2"), ReadBytes(dir / "land.ln2"));
  }
}

// --- files no picture gives: the nearest picture, and exactly the columns that differ

struct NearCase {
  const char* name;
  std::vector<uint8_t> file;
  // The size expected of the exported picture, which is not always the header's: a file cut short
  // gives fewer columns, and an unusable height is replaced by one the records need.
  int32_t width, height;  // of the picture
  // Column numbers from 0, in rising order, of the records that will not come back the same.
  std::vector<int32_t> differing;
  // One entry per kind of difference, not per column, and not in the order of the columns: in
  // ReservedBytes the reserved byte of column 1 comes first in the file, yet kBelowLand is listed
  // before kReserved.
  std::vector<std::string> reasons;
  // Remarks on the file as a whole, such as extra bytes or a wrong height. They leave `differing`
  // empty even though the converted file is not the same.
  std::vector<std::string> notes;
  std::vector<uint8_t> again;  // what converting the picture gives
};

void PrintTo(const NearCase& c, std::ostream* os) { *os << c.name; }

// These texts are compared whole, so they must match the exporter's wording exactly. They have to
// stay above kNear, which copies them while the file's globals are initialised in order of
// definition.
const std::string kBelowLand = "water below its land";
const std::string kNoWater = "land with water row 0";
const std::string kBottom = "land or water below the picture's last row";
const std::string kReserved = "reserved bytes not zero";

// Offsets in ReservedBytes count the 16-byte header and 8 bytes per record: 16 + 8 + 7 is the last
// byte of column 1, and 16 + 24 + 2 is the third byte of column 3. In
// WaterBelowLandTooNearTheBottomToWrap, land row 43 can be drawn at 43 + 256 = 299, the last of
// 300 rows, so that column keeps its water, while 60 + 256 = 316 has no row.
const NearCase kNear[] = {
    {"WaterBelowLand",
     LandBytes(200, {{100, 100}, {50, 80}, {120, 110}, {60, 61}}),
     4,
     200,
     {1, 3},
     {kBelowLand},
     {},
     LandBytes(200, {{100, 100}, {50, 50}, {120, 110}, {60, 60}})},
    {"WaterBelowLandTooNearTheBottomToWrap",  // land row 60 would be row 316
     LandBytes(300, {{1, 255}, {60, 100}, {43, 200}}),
     3,
     300,
     {1},
     {kBelowLand},
     {},
     LandBytes(300, {{1, 255}, {60, 60}, {43, 200}})},
    {"WaterRowZeroUnderLand",
     LandBytes(200, {{0, 0}, {90, 0}, {90, 90}}),
     3,
     200,
     {1},
     {kNoWater},
     {},
     LandBytes(200, {{0, 0}, {90, 90}, {90, 90}})},
    {"BelowTheLastRow",
     LandBytes(100, {{150, 150}, {0, 120}, {150, 40}, {99, 99}, {150, 99}, {100, 100}}),
     6,
     100,
     {0, 1, 2, 4, 5},
     {kBottom},
     {},
     LandBytes(100, {{99, 99}, {0, 99}, {99, 40}, {99, 99}, {99, 99}, {99, 99}})},
    {"OneRowHigh",  // row 0 is the only row, and it tells nothing
     LandBytes(1, {{0, 0}, {5, 5}, {0, 7}}),
     3,
     1,
     {1, 2},
     {kBottom},
     {},
     LandBytes(1, {{0, 0}, {0, 0}, {0, 0}})},
    {"ReservedBytes",
     Poke(Poke(LandBytes(200, {{80, 80}, {80, 40}, {80, 80}, {70, 90}}), 16 + 8 + 7, 1),
          16 + 24 + 2, 9),
     4,
     200,
     {1, 3},
     {kBelowLand, kReserved},
     {},
     LandBytes(200, {{80, 80}, {80, 40}, {80, 80}, {70, 70}})},
    {"BytesAfterTheRecords",
     Append(LandBytes(200, {{80, 80}, {90, 60}}), 5),
     2,
     200,
     {},
     {},
     {"5 bytes follow the last column record"},
     LandBytes(200, {{80, 80}, {90, 60}})},
    {"HeightZero",
     LandBytes(0, {{40, 30}, {0, 0}, {0, 90}}),
     3,
     91,
     {},
     {},
     {"the header's Height 0 is no picture's height; the picture is 91 rows high, as its records "
      "need"},
     LandBytes(91, {{40, 30}, {0, 0}, {0, 90}})},
    {"HeightNegativeWithoutRows",
     LandBytes(-200, {{0, 0}, {0, 0}}),
     2,
     1,
     {},
     {},
     {"the header's Height -200 is no picture's height; the picture is 1 row high, as its "
      "records need"},
     LandBytes(1, {{0, 0}, {0, 0}})},
    {"HeightTooLarge",
     LandBytes(65536, {{255, 3}}),
     1,
     256,
     {},
     {},
     {"the header's Height 65536 is no picture's height; the picture is 256 rows high, as its "
      "records need"},
     LandBytes(256, {{255, 3}})},
    {"CutInsideARecord",
     Cut(LandBytes(5, 200, {{80, 80}, {90, 60}, {70, 70}, {70, 70}}), 16 + 8 * 3 + 3),
     3,
     200,
     {},
     {},
     {"the file ends after 3 of the 5 column records its header says and 3 bytes of the next; "
      "the picture has those 3 columns"},
     LandBytes(200, {{80, 80}, {90, 60}, {70, 70}})},
    {"CutBetweenRecords",
     LandBytes(9, 200, {{80, 80}, {90, 60}}),
     2,
     200,
     {},
     {},
     {"the file ends after 2 of the 9 column records its header says; the picture has those 2 "
      "columns"},
     LandBytes(200, {{80, 80}, {90, 60}})},
    {"HeaderReservedBytes",
     Poke(LandBytes(200, {{80, 80}}), 15, 1),
     1,
     200,
     {},
     {},
     {"the header's reserved bytes are not zero"},
     LandBytes(200, {{80, 80}})},
};

class ExportNearTest : public TempDirTest, public ::testing::WithParamInterface<NearCase> {};

// Besides the report, this checks the nearest picture itself: converting it must give `again`,
// where for instance land 50 with water 80 has become land 50 with water 50.
TEST_P(ExportNearTest, NamesWhatDiffers) {
  const NearCase& c = GetParam();
  WriteBytes(dir / "land.ln2", c.file);
  const ExportResult r = ExportLandscape(dir / "land.ln2", dir / "picture.bmp");
  EXPECT_EQ(r.width, c.width);
  EXPECT_EQ(r.height, c.height);
  EXPECT_EQ(r.differing, c.differing);
  EXPECT_EQ(r.reasons, c.reasons);
  EXPECT_EQ(r.notes, c.notes);
  EXPECT_EQ(ConvertFile(dir / "picture.bmp", dir / "again.ln2"), c.again);
}

INSTANTIATE_TEST_SUITE_P(ExportFiles, ExportNearTest, ::testing::ValuesIn(kNear),
                         [](const auto& info) { return std::string(info.param.name); });

// --- files of which no picture is made: an error naming the file, nothing written

struct RefusalCase {
  const char* name;
  std::vector<uint8_t> file;
  // Only the reason. The test puts the common beginning, with the landscape file's path, in front
  // of it.
  const char* says;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// The first four bytes are read as a signed little-endian width. 'B', 'M', 0xF6, 0xCD are
// 0xCDF64D42, which is -839496382. TooManyPixels has a width and height that are each acceptable,
// but 2599 x 65535 is 170325465 pixels.
const RefusalCase kRefusals[] = {
    {"Empty", {}, "the file is empty"},
    {"HeaderCut", Cut(LandBytes(200, {{80, 80}}), 10), "the file ends inside its 16-byte header"},
    {"WidthZero", LandBytes(0, 200, {}),
     "its header says 0 columns, and a picture has at least one"},
    // Nothing writes a landscape of a width outside 0 to 65535.
    {"WidthNegative", LandBytes(-3, 200, {{80, 80}}),
     "it is not a landscape file: as a landscape file's header, its first bytes say -3 columns, "
     "and a landscape file has 0 to 65535"},
    {"WidthTooLarge", LandBytes(65536, 200, {{80, 80}}),
     "it is not a landscape file: as a landscape file's header, its first bytes say 65536 "
     "columns, and a landscape file has 0 to 65535"},
    // A picture given in the landscape file's place.
    // The game's own picture, 2599 x 200 in 24 bits: 1560054 bytes.
    {"ABitmap",
     {'B', 'M', 0xF6, 0xCD, 0x17, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0},
     "it is not a landscape file but a Windows bitmap: as a landscape file's header, its first "
     "bytes say -839496382 columns, and a landscape file has 0 to 65535"},
    {"ASmallBitmap",
     {'B', 'M', 0x36, 0x3D, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0},
     "it is not a landscape file but a Windows bitmap: as a landscape file's header, its first "
     "bytes say 1026968898 columns, and a landscape file has 0 to 65535"},
    {"APng",
     {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'},
     "it is not a landscape file but a PNG picture: as a landscape file's header, its first "
     "bytes say 1196314761 columns, and a landscape file has 0 to 65535"},
    {"NoCompleteRecord", Cut(LandBytes(200, {{80, 80}}), 16 + 7),
     "the file ends before its first column record"},
    {"TooManyPixels", LandBytes(65535, std::vector<ColumnRows>(2599, {80, 80})),
     "the picture would be 2599 x 65535 pixels, more than the 67108864 a conversion takes"},
};

class ExportRefusalTest : public TempDirTest, public ::testing::WithParamInterface<RefusalCase> {};

// Tries a picture name that is free and one that is taken. A refusal must neither create the first
// nor touch the second.
TEST_P(ExportRefusalTest, WritesNothing) {
  const RefusalCase& c = GetParam();
  const fs::path land = dir / "land.ln2";
  WriteBytes(land, c.file);
  WriteBytes(dir / "old.bmp", {'o', 'l', 'd'});
  for (const fs::path& picture : {dir / "new.bmp", dir / "old.bmp"}) {
    try {
      ExportLandscape(land, picture);
      // Reached only when the export did not throw. ADD_FAILURE records this and lets the loop go
      // on to the next name.
      ADD_FAILURE() << "no error exporting to " << picture;
    } catch (const ConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot export \"" + land.string() + "\": " + c.says);
    }
  }
  EXPECT_EQ(ReadBytes(dir / "old.bmp"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // The listing of the whole folder also shows a partly written or temporary file that was left
  // behind under another name.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"land.ln2", "old.bmp"}));
}

INSTANTIATE_TEST_SUITE_P(ExportFiles, ExportRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, UnreadableLandscapeFile) {
  fs::create_directory(dir / "folder.ln2");
  // A folder exists but cannot be read as a file, so it tests a failure other than a missing name.
  for (const char* name : {"missing.ln2", "folder.ln2"}) {
    const fs::path land = dir / name;
    try {
      ExportLandscape(land, dir / "picture.bmp");
      ADD_FAILURE() << "no error reading " << land;
    } catch (const ConvertError& e) {
      // rfind with position 0 matches only at the start of the message. The system's reason after
      // the colon differs between the two names and is left open here.
      EXPECT_EQ(
          std::string(e.what()).rfind("Cannot read landscape file \"" + land.string() + "\": ", 0),
          0u)
          << e.what();
    }
  }
  EXPECT_FALSE(fs::exists(dir / "picture.bmp"));
}

// The landscape file is never the destination: not by its name, a link or another path.
// The picture's kind is its name's, in any case: a PNG or a bitmap, either converting back to
// the file.
TEST_F(ExportTest, WritesThePictureItsNameSays) {
  // Four kinds of column: land alone, land under water, land in the last row, and water without
  // land.
  const std::vector<uint8_t> land = LandBytes(200, {{80, 80}, {150, 120}, {199, 199}, {0, 40}});
  WriteBytes(dir / "land.ln2", land);
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const std::vector<uint8_t> bmp = {'B', 'M'};
  // Holds pointers to the two signatures, so both vectors must outlive this array. Names differing
  // only in case are separate entries on a case-sensitive file system.
  const std::pair<const char*, const std::vector<uint8_t>*> cases[] = {
      {"p.png", &png}, {"P.PNG", &png}, {"b.bmp", &bmp}, {"B.Bmp", &bmp}};
  for (const auto& [name, magic] : cases) {
    const ExportResult r = ExportLandscape(dir / "land.ln2", dir / name);
    EXPECT_TRUE(r.differing.empty()) << name;
    const std::vector<uint8_t> bytes = ReadBytes(dir / name);
    // std::equal reads as many bytes as the signature has, so a shorter file must end the test
    // before that line.
    ASSERT_GE(bytes.size(), magic->size()) << name;
    EXPECT_TRUE(std::equal(magic->begin(), magic->end(), bytes.begin())) << name;
    EXPECT_EQ(ConvertFile(dir / name, dir / "again.ln2"), land) << name;
  }
}

TEST_F(ExportTest, RefusesAPictureNameOfAnotherEndingAndWritesNothing) {
  WriteBytes(dir / "land.ln2", LandBytes(200, {{80, 80}}));
  // Only the last ending counts: "picture.png.txt" is refused for .txt, and "png" is a name with
  // no ending at all.
  for (const char* name : {"picture.jpg", "picture", "picture.png.txt", "png", "picture.ln2"}) {
    try {
      ExportLandscape(dir / "land.ln2", dir / name);
      ADD_FAILURE() << name << " was written";
    } catch (const ConvertError& e) {
      EXPECT_NE(std::string(e.what()).find("\": a picture's name ends in .png (a PNG) or .bmp (a "
                                           "Windows bitmap)"),
                std::string::npos)
          << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("Cannot export to \"", 0), 0u) << e.what();
    }
  }
  EXPECT_EQ(Listing(), std::vector<std::string>{"land.ln2"});
}

// Conservative: a header whose width a landscape may have is a landscape file's, whatever its
// first bytes look like.
TEST_F(ExportTest, AHeaderOfALandscapesWidthIsALandscapeWhateverItBeginsWith) {
  // Width 19778 begins "BM" and two zero bytes, as a bitmap of 65536 bytes would.
  const std::vector<uint8_t> file = LandBytes(19778, 200, {{80, 80}, {90, 90}});
  // 19778 is 0x4D42, stored low byte first as 0x42 and 0x4D, the letters B and M. The assertions
  // make sure the file really has the look the test is about.
  ASSERT_EQ(file[0], 'B');
  ASSERT_EQ(file[1], 'M');
  WriteBytes(dir / "odd.ln2", file);
  const ExportResult r = ExportLandscape(dir / "odd.ln2", dir / "odd.bmp");
  // The header promises 19778 columns but two records follow, so the picture is two wide and the
  // shortfall is a note, not an error.
  EXPECT_EQ(r.width, 2);
  ASSERT_EQ(r.notes.size(), 1u) << ::testing::PrintToString(r.notes);
  EXPECT_NE(r.notes[0].find("ends after 2 of the 19778 column records"), std::string::npos)
      << r.notes[0];
}

TEST_F(ExportTest, RefusesToOverwriteTheLandscapeFile) {
  const std::vector<uint8_t> bytes = LandBytes(200, {{80, 80}, {90, 60}});
  const fs::path land = dir / "land.ln2";
  WriteBytes(land, bytes);
  fs::create_symlink(land, dir / "link.bmp");
  fs::create_hard_link(land, dir / "hard.bmp");
  fs::create_directory(dir / "sub");
  // The hard link has a path of its own and resolves to itself, so comparing resolved paths would
  // not find it; the files themselves must be compared. The first name ends in .ln2, yet the
  // message expected is the one about the same file, so that check must come before the one on the
  // picture's ending.
  for (const fs::path& picture :
       {land, dir / "link.bmp", dir / "hard.bmp", dir / "sub" / ".." / "land.ln2"}) {
    try {
      ExportLandscape(land, picture);
      ADD_FAILURE() << "no error exporting onto " << picture;
    } catch (const ConvertError& e) {
      EXPECT_NE(
          std::string(e.what()).find("it is the landscape file \"" + land.string() + "\" itself"),
          std::string::npos)
          << e.what();
    }
    // Checked after every attempt, so that damage is reported with the destination that caused it.
    EXPECT_EQ(ReadBytes(land), bytes);
  }
  EXPECT_EQ(Listing(), (std::vector<std::string>{"hard.bmp", "land.ln2", "link.bmp", "sub"}));
}

TEST_F(ExportTest, DestinationThatCannotBeWritten) {
  WriteBytes(dir / "land.ln2", LandBytes(200, {{80, 80}}));
  // The folder "no" is never made. The error must name the destination as it was given and carry
  // the system's reason.
  const fs::path picture = dir / "no" / "picture.bmp";
  try {
    ExportLandscape(dir / "land.ln2", picture);
    ADD_FAILURE() << "no error";
  } catch (const ConvertError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create \"" + picture.string() + "\": No such file or directory");
  }
}

// --- the command line's lines and exit codes

struct RunOutput {
  int code;
  std::string out, err;
};

// Runs the command-line entry point with string streams in place of the standard ones, which lets
// a test compare both outputs and the exit code exactly.
RunOutput RunIt(const fs::path& land, const fs::path& picture) {
  std::ostringstream out, err;
  const int code = RunExport(land, picture, out, err);
  return {code, out.str(), err.str()};
}

TEST_F(ExportTest, RunWritesOneLine) {
  WriteBytes(dir / "land.ln2", LandBytes(200, {{80, 80}, {90, 60}, {0, 0}}));
  const RunOutput run = RunIt(dir / "land.ln2", dir / "picture.bmp");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "Wrote " + (dir / "picture.bmp").string() + ": 3 x 200 pixels\n");
  EXPECT_EQ(run.err, "");
}

// An inexact picture is still a success: exit code 0, the usual line on `out` and a single warning
// on `err` that joins the differences and notes with semicolons. The header's height is 0, so the
// lowest row named, 170, makes the picture 171 rows high.
TEST_F(ExportTest, RunNamesDifferingColumnsAsRanges) {
  std::vector<ColumnRows> rows(2599, {150, 150});
  // Columns 17 to 20 adjoin and become one range, while 3 and 2598 stand alone. The last column
  // has water row 0 over land, which brings in the second reason.
  for (int32_t x : {3, 17, 18, 19, 20}) rows[static_cast<size_t>(x)] = {150, 170};
  rows[2598] = {150, 0};
  WriteBytes(dir / "land.ln2", Append(LandBytes(0, rows), 2));
  const fs::path land = dir / "land.ln2", picture = dir / "picture.bmp";
  const RunOutput run = RunIt(land, picture);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "Wrote " + picture.string() + ": 2599 x 171 pixels\n");
  EXPECT_EQ(run.err, "dromland2: warning: converting " + picture.string() +
                         " again would not give " + land.string() +
                         ": columns 3, 17-20, 2598 differ (water below its land, land with water "
                         "row 0); the header's Height 0 is no picture's height; the picture is "
                         "171 rows high, as its records need; 2 bytes follow the last column "
                         "record\n");
}

TEST_F(ExportTest, RunNamesOneColumnAndCutsLongLists) {
  const fs::path land = dir / "land.ln2", picture = dir / "picture.bmp";
  WriteBytes(land, LandBytes(200, {{80, 80}, {80, 90}}));
  EXPECT_EQ(RunIt(land, picture).err, "dromland2: warning: converting " + picture.string() +
                                          " again would not give " + land.string() +
                                          ": column 1 differs (water below its land)\n");

  std::vector<ColumnRows> rows(60, {80, 80});
  // Every second column differs, so no two join into a range. The message names the first 20,
  // columns 0 to 38, and counts the remaining 10.
  for (size_t x = 0; x < rows.size(); x += 2) rows[x] = {80, 90};  // 30 single columns
  WriteBytes(land, LandBytes(200, rows));
  EXPECT_EQ(RunIt(land, picture).err,
            "dromland2: warning: converting " + picture.string() + " again would not give " +
                land.string() +
                ": columns 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, "
                "38 and 10 more differ (water below its land)\n");
}

TEST_F(ExportTest, RunFailsWithOneLine) {
  const fs::path land = dir / "land.ln2";
  WriteBytes(land, LandBytes(200, {{80, 80}}));
  // The same path twice: the export must fail with code 1, leave `out` empty and put the one line
  // on `err`.
  const RunOutput run = RunIt(land, land);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "dromland2: Cannot write \"" + land.string() +
                         "\": it is the landscape file \"" + land.string() +
                         "\" itself, which would be lost\n");
  const RunOutput missing = RunIt(dir / "none.ln2", dir / "picture.bmp");
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "dromland2: Cannot read landscape file \"" + (dir / "none.ln2").string() +
                             "\": No such file or directory\n");
  // Neither failed run may leave anything beside the landscape file.
  EXPECT_EQ(Listing(), std::vector<std::string>{"land.ln2"});
}

// --- the bitmap encoder

TEST_F(ExportTest, ExportBitmapsDecodeToTheSamePixels) {
  std::mt19937 random(7);
  // Rows of 3, 6, 9, 12 and 15 bytes need 1, 2, 3, 0 and 1 bytes of padding to reach a multiple of
  // four.
  for (int32_t width = 1; width <= 5; ++width) {  // every row padding
    for (int32_t height : {1, 2, 3}) {
      ArrayPicture picture(width, height);
      for (int32_t y = 0; y < height; ++y) {
        // The mask keeps the 24 bits a pixel has in this format; higher bits could not come back
        // from the file.
        for (int32_t x = 0; x < width; ++x) picture.Set(x, y, random() & 0xFFFFFF);
      }
      const fs::path path = dir / "p.bmp";
      {
        // The inner block ends the Destination's life before the file is read back. Commit comes
        // last, once the whole bitmap has been written.
        Destination file(path);
        WriteBitmap(picture, file);
        file.Commit();
      }
      const std::vector<uint8_t> bytes = ReadBytes(path);
      // Rounds up to a multiple of four: for width 3, 9 + 3 = 12 stays 12; for width 5, 15 + 3 =
      // 18 becomes 16.
      const int64_t rowBytes = (width * 3 + 3) / 4 * 4;
      ASSERT_EQ(static_cast<int64_t>(bytes.size()), 54 + rowBytes * height);
      // The header's fields are read at their fixed offsets: file size at 2, start of the pixels
      // at 10, width at 18, height at 22 and bits per pixel at 28. Checking them separately finds
      // a wrong field that LoadBitmap might not mind.
      EXPECT_EQ(Le32At(bytes, 2), static_cast<int32_t>(bytes.size()));
      EXPECT_EQ(Le32At(bytes, 10), 54);
      EXPECT_EQ(Le32At(bytes, 18), width);
      EXPECT_EQ(Le32At(bytes, 22), height);  // positive: bottom-up
      EXPECT_EQ(bytes[28], 24);
      const std::unique_ptr<Picture> loaded = LoadBitmap(path);
      ASSERT_EQ(loaded->Width(), width);
      ASSERT_EQ(loaded->Height(), height);
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          ASSERT_EQ(loaded->Pixel(x, y), picture.Pixel(x, y)) << width << " x " << height;
        }
      }
    }
  }
}

// Only headers are built, so sizes of many gigabytes cost no memory. The last one fits: a row of
// 65535 pixels is 196608 bytes with padding, and 1024 rows make 201326592, well within a 32-bit
// size field.
TEST(ExportBitmap, RefusesPicturesNoBitmapHolds) {
  EXPECT_THROW(BitmapHeader(0, 5), ConvertError);
  EXPECT_THROW(BitmapHeader(5, 0), ConvertError);
  EXPECT_THROW(BitmapHeader(65535, 65535), ConvertError);  // 12 GiB of pixels
  EXPECT_EQ(BitmapHeader(65535, 1024).size(), 54u);
}

}  // namespace
}  // namespace dromland2::test
