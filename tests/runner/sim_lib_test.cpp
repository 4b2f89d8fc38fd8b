// The runner's building blocks: SHA-256, key files, options, trace lines, the PNG writer.
#include <gtest/gtest.h>

#include <sstream>

#include "capture.h"
#include "digest.h"
#include "key_file.h"
#include "main.h"
#include "platform_headless.h"
#include "png_writer.h"
#include "runner_test_util.h"
#include "sim_options.h"
#include "test_data.h"
#include "trace.h"

namespace qav::sim {
namespace {

// --- SHA-256 -----------------------------------------------------------------------------
// Whatever library the build takes the digest from, the trace's fingerprints stay the same.

// A screen-sized buffer like a page: the byte depends on its column and its row.
std::string PageLikeBuffer() {
  std::string page(64000, '\0');
  // The cast keeps the low 8 bits: index 320, the first byte of row 1, is 2240 + 3 = 2243 and is
  // stored as 195. The digest in the table below was taken from exactly these bytes, so a change
  // to the formula or the size needs a new digest there and in EachCallStartsAfresh.
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<char>(i * 7 + i / 320 * 3);
  return page;
}

// The pointer is borrowed from `s`, so the string must outlive the use of it. The length travels
// separately, which lets messages hold zero bytes.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The message is a std::string and not a C string because the page-like buffer contains zero
// bytes, which would cut a C string short.
struct ShaCase {
  std::string message;
  const char* digest;
};
// GoogleTest prints a parameter through this overload. Giving only the length keeps a failure of
// the million-byte case from filling the log with its text.
void PrintTo(const ShaCase& c, std::ostream* os) { *os << c.message.size() << " bytes"; }

class Sha256Vectors : public ::testing::TestWithParam<ShaCase> {};

TEST_P(Sha256Vectors, MatchesPublishedDigest) {
  const ShaCase& c = GetParam();
  EXPECT_EQ(Sha256Hex(Bytes(c.message), c.message.size()), c.digest);
}

// For "abc" the framed string is 13 + 3 + 77 = 93 bytes, and only bytes 13 to 15 may be hashed.
// The empty message is the sharpest case: the pointer is valid and has bytes after it, yet the
// length of 0 must still give the digest of nothing.
TEST_P(Sha256Vectors, ASliceIsHashedWithoutItsNeighbours) {
  const ShaCase& c = GetParam();
  // The message at an odd offset between other bytes: nothing before or after it may count.
  const std::string framed = std::string(13, '\x5a') + c.message + std::string(77, '\xa5');
  EXPECT_EQ(Sha256Hex(Bytes(framed) + 13, c.message.size()), c.digest);
}

// Each case runs through both tests above. The lengths near 64 follow from the padding, which adds
// one marker byte and an 8-byte length to a message hashed in 64-byte blocks: 55 + 9 = 64 fills
// one block, 56 + 9 = 65 spills into a second, and 64 leaves the padding wholly in the next block.
INSTANTIATE_TEST_SUITE_P(
    Fips, Sha256Vectors,
    ::testing::Values(
        ShaCase{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        ShaCase{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        ShaCase{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        ShaCase{std::string(1000000, 'a'),
                "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55, 56 and 64 bytes: the padding just fits, just does not, and takes a block of its own.
        ShaCase{std::string(55, 'x'),
                "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        ShaCase{std::string(56, 'x'),
                "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        ShaCase{std::string(64, 'x'),
                "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        // A whole page, as the trace hashes every frame; the digest is sha256sum's of the same
        // bytes written to a file.
        ShaCase{PageLikeBuffer(),
                "d97573414ebcd2dd3ad435941b805ca8f96598fcfc5a544381c295923c20d886"}));

// A null pointer is valid input as long as the length is 0. This differs from a trace line, where
// a null table gives an empty string and not this digest (see NoBuildingsAndNoTables).
TEST(Sha256Hex, NothingAtNoAddressIsTheEmptyMessage) {
  EXPECT_EQ(Sha256Hex(nullptr, 0),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256Hex, EachCallStartsAfresh) {
  // Interleaved calls, as the trace makes for the ground and the page of every frame: nothing of
  // one digest may carry into the next.
  const std::string abc = "abc", page = PageLikeBuffer();
  // One round would only test a page after a short message. From the second round on, "abc" also
  // follows a page, so state left over in either direction changes a digest.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(Sha256Hex(Bytes(abc), abc.size()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex(Bytes(page), page.size()),
              "d97573414ebcd2dd3ad435941b805ca8f96598fcfc5a544381c295923c20d886");
  }
}

// --- key files ---------------------------------------------------------------------------

struct KeysCase {
  // Used as the suffix of the test's name, so it must be unique in its table and made of letters
  // and digits.
  const char* name;
  std::string text;
  // Expected events in file order; the comparison is of whole vectors, so order and count matter
  // as well as values.
  std::vector<KeyEvent> events;
};
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class KeyFileGood : public ::testing::TestWithParam<KeysCase> {};

// The second argument of ParseKeys is only a label for the input, used in error messages as the
// bad-file tests show, so a good parse does not depend on it.
TEST_P(KeyFileGood, Parses) {
  std::istringstream in(GetParam().text);
  EXPECT_EQ(ParseKeys(in, "k"), GetParam().events);
}

// The bounds are a frame of 4294967295, the largest 32-bit value, and a byte of 255; KeyFileBad
// holds the first values beyond them. "007 009" must be read as decimal: taken as octal, 009 would
// not be a number at all. The "\r" in the whitespace case lets files with CRLF line ends through.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyFileGood,
    ::testing::Values(KeysCase{"Decimal", "0 72\n3 200\n", {{0, 72}, {3, 200}}},
                      KeysCase{"Hex",
                               "1 0x48\n1 0XC8\n2 0xe0\n2 0x4B\n",
                               {{1, 0x48}, {1, 0xC8}, {2, 0xE0}, {2, 0x4B}}},
                      KeysCase{"Bounds",
                               "0 0\n5 0xff\n5 0x00\n4294967295 255\n",
                               {{0, 0}, {5, 255}, {5, 0}, {4294967295u, 255}}},
                      KeysCase{"CommentsAndBlanks",
                               "# a whole line\n\n   \n\t\n7 1 # Esc\n7 0x81#no space needed\n",
                               {{7, 1}, {7, 0x81}}},
                      KeysCase{"Whitespace", "  2\t\t 0x2D   \r\n", {{2, 0x2D}}},
                      KeysCase{"LeadingZeros", "007 009\n", {{7, 9}}},
                      KeysCase{"NoFinalNewline", "4 30", {{4, 30}}},
                      // One frame's bytes go in the file's order, not sorted by value.
                      KeysCase{"EqualFramesKeepFileOrder",
                               "0 9\n2 200\n2 72\n2 0xC8\n5 1\n5 0\n",
                               {{0, 9}, {2, 200}, {2, 72}, {2, 0xC8}, {5, 1}, {5, 0}}},
                      KeysCase{"Empty", "", {}}),
    [](const auto& info) { return info.param.name; });

struct BadKeysCase {
  const char* name;
  std::string text;
  // Counted from 1 over the physical lines, so comments and blank lines count too: in "# c\n0
  // -1\n" the bad line is 2.
  int line;
};
void PrintTo(const BadKeysCase& c, std::ostream* os) { *os << c.name; }

class KeyFileBad : public ::testing::TestWithParam<BadKeysCase> {};

// An exception of another type is not caught here and fails the test, so the parser must report
// bad input as KeyFileError.
TEST_P(KeyFileBad, NamesTheLine) {
  std::istringstream in(GetParam().text);
  try {
    ParseKeys(in, "keys.txt");
    // FAIL records the failure and returns from the test, so a file that parses cannot slip past
    // the handler.
    FAIL() << "accepted";
  } catch (const KeyFileError& e) {
    EXPECT_EQ(e.line(), GetParam().line);
    EXPECT_NE(std::string(e.what()).find("keys.txt:" + std::to_string(GetParam().line) + ":"),
              std::string::npos)
        << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyFileBad,
    ::testing::Values(
        BadKeysCase{"ByteTooLarge", "0 72\n1 256\n", 2}, BadKeysCase{"HexTooLarge", "0 0x100\n", 1},
        BadKeysCase{"NegativeByte", "# c\n0 -1\n", 2}, BadKeysCase{"NegativeFrame", "-1 5\n", 1},
        BadKeysCase{"FrameTooLarge", "\n\n4294967296 1\n", 3},
        BadKeysCase{"HexFrame", "0x10 1\n", 1}, BadKeysCase{"OneField", "0 1\n12\n", 2},
        BadKeysCase{"ThreeFields", "0 1 2\n", 1}, BadKeysCase{"BareHexPrefix", "0 0x\n", 1},
        BadKeysCase{"BadHexDigit", "0 0x1G\n", 1}, BadKeysCase{"Letters", "0 esc\n", 1},
        BadKeysCase{"PlusSign", "0 +5\n", 1}, BadKeysCase{"DecimalPoint", "1.5 2\n", 1},
        BadKeysCase{"FrameGoesBack", "0 72\n5 1\n4 0xC8\n", 3},
        BadKeysCase{"BackBelowAnEqualRun", "3 72\n3 0xC8\n# c\n\n2 1\n", 5},
        BadKeysCase{"BackAfterLaterLines", "1 1\n9 1\n9 2\n12 1\n10 1\n", 5}),
    [](const auto& info) { return info.param.name; });

TEST(KeyFile, FrameGoingBackNamesBothLines) {
  std::istringstream in("2 72\n# thrust off\n007 0xC8\n6 1\n");
  try {
    ParseKeys(in, "keys.txt");
    FAIL() << "accepted";
  } catch (const KeyFileError& e) {
    EXPECT_STREQ(e.what(),
                 "keys.txt:4: frame 6 comes after frame 7 on line 3; frames must not go backwards");
  }
}

// A file that cannot be opened throws the same type as a bad line, so a caller needs one handler
// for both; the runner ends with kExitKeyFile in either case.
TEST(KeyFile, MissingFileIsAnError) {
  EXPECT_THROW(LoadKeyFile("/nonexistent/keys.txt"), KeyFileError);
}

// --- options -----------------------------------------------------------------------------

TEST(Options, AllOptions) {
  // The list holds the arguments without the program's name. "-1" is taken as the value of --seed
  // although it starts with a dash; standing alone, it is refused as in the Positional case below.
  SimOptions o = ParseOptions({"--data", "d", "--seed", "-1", "--frames", "12", "--keys", "k",
                               "--trace", "t", "--dump-world", "w", "--screenshot", "s.png"});
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_EQ(o.seed, std::optional<std::string>("-1"));
  EXPECT_EQ(o.frames, std::optional<uint32_t>(12));
  EXPECT_EQ(o.keysFile, "k");
  EXPECT_EQ(o.traceFile, "t");
  EXPECT_EQ(o.dumpFile, "w");
  EXPECT_EQ(o.screenshotFile, "s.png");
  EXPECT_FALSE(o.help);
}

TEST(Options, ScreenshotNameEndsInPngInAnyCase) {
  // The last name is nothing but the extension and still passes, and the dot in "dir.d" must not
  // be mistaken for the start of one. The name comes back in its original case, since it is the
  // path to be written.
  for (const char* name : {"s.png", "S.PNG", "dir.d/shot.Png", ".png"}) {
    EXPECT_EQ(ParseOptions({"--screenshot", name}).screenshotFile, name);
  }
}

// An empty command line parses without error. That such a run would not end is found later by the
// runner, which refuses it with kExitUsage.
TEST(Options, DefaultsAndHelp) {
  SimOptions o = ParseOptions({});
  EXPECT_EQ(o.dataDir, "");
  EXPECT_FALSE(o.seed.has_value());
  EXPECT_FALSE(o.frames.has_value());
  EXPECT_TRUE(ParseOptions({"--help"}).help);
  // An empty seed is still one argument for the game.
  EXPECT_EQ(ParseOptions({"--seed", ""}).seed, std::optional<std::string>(""));
  // The largest 32-bit count is accepted; one more is the FramesTooLarge case.
  EXPECT_EQ(ParseOptions({"--frames", "4294967295"}).frames, std::optional<uint32_t>(4294967295u));
}

struct BadOptions {
  const char* name;
  std::vector<std::string> args;
  // A part of the message that must appear, usually the offending argument, so that the rest of
  // the wording can change freely.
  const char* mentions;
};
void PrintTo(const BadOptions& c, std::ostream* os) { *os << c.name; }

class OptionErrors : public ::testing::TestWithParam<BadOptions> {};

TEST_P(OptionErrors, Rejected) {
  try {
    ParseOptions(GetParam().args);
    FAIL() << "accepted";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().mentions), std::string::npos) << e.what();
  }
}

// An empty value is refused for a path but accepted for --seed, where it means something to the
// game. The screenshot cases pin the check to the end of the name: "png/shot" and "s.png.gz"
// contain the letters elsewhere, and "png" is shorter than the four characters needed.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionErrors,
    ::testing::Values(BadOptions{"Unknown", {"--fast"}, "--fast"},
                      BadOptions{"Positional", {"-1"}, "-1"},
                      BadOptions{"PositionalWord", {"abc"}, "abc"},
                      BadOptions{"MissingValue", {"--frames", "3", "--trace"}, "--trace"},
                      BadOptions{"MissingSeed", {"--seed"}, "--seed"},
                      BadOptions{"FramesZero", {"--frames", "0"}, "at least 1"},
                      BadOptions{"FramesNegative", {"--frames", "-3"}, "-3"},
                      BadOptions{"FramesWord", {"--frames", "ten"}, "ten"},
                      BadOptions{"FramesTrailing", {"--frames", "10x"}, "10x"},
                      BadOptions{"FramesTooLarge", {"--frames", "4294967296"}, "too large"},
                      BadOptions{"EmptyPath", {"--trace", ""}, "--trace"},
                      BadOptions{"Twice", {"--frames", "1", "--frames", "2"}, "twice"},
                      BadOptions{"ScreenshotNotPng",
                                 {"--screenshot", "shot.bmp"},
                                 "must end in .png, not \"shot.bmp\""},
                      BadOptions{"ScreenshotNoExtension", {"--screenshot", "shot"}, "\"shot\""},
                      BadOptions{"ScreenshotPngFolder", {"--screenshot", "png/shot"}, "png/shot"},
                      BadOptions{"ScreenshotPngInside", {"--screenshot", "s.png.gz"}, "s.png.gz"},
                      BadOptions{"ScreenshotShort", {"--screenshot", "png"}, "\"png\""}),
    [](const auto& info) { return info.param.name; });

// --- trace lines -------------------------------------------------------------------------

class TraceLineTest : public ::testing::Test {
 protected:
  // Must stay above `g`: members are constructed in the order they are declared, and the game is
  // built from the platform.
  HeadlessPlatform plat;
  Game g{plat};
};

TEST_F(TraceLineTest, ExactKeysOrderAndValues) {
  // Most fields get a value of their own, so that two swapped fields or a wrong sign show up in
  // the text comparison.
  g.Counter = 7;
  g.RandSeed = 4000000000u;  // above the signed range: printed unsigned
  g.Screen.Left = 956;
  tDrom& d = g.Drom;
  d.MapX = 108000;
  d.Mapy = -13400;
  d.XSpeed = -50;
  d.YSpeed = 10;
  d.ScreenX = 124;
  d.Screeny = -3;
  d.Angle = 32;
  d.Direction = RLDIR::Left;
  d.ControlState = tControlState::Crashed;
  d.EngineSpeed = 700;
  d.ControlTime = 18;
  d.Tilt = -2;
  d.SmokeColor = 4;
  d.LastShoot = 2147483647;
  d.Lastbomb = -1;
  d.LastFlip = 99;
  // Slots are numbered from 1, and the last slot of each table is set to catch a count that stops
  // one short: 2 bullets and 1 bomb are expected.
  g.Bullet[1].Used = g.Bullet[MAXBULLET].Used = true;
  g.Bomb[MAXBOMB].Used = true;
  // Entries 1 to 3 are listed: kinds 5, 0 and 4, with heights 13000, -1 and 0. The last height is
  // the untouched default of Building[3].
  g.UsedBuildings = 3;
  g.Building[1].Kind = tBuildingKind::Factory;
  g.Building[1].Mapy = 13000;
  g.Building[2].Kind = tBuildingKind::Rubble;
  g.Building[2].Mapy = -1;
  g.Building[3].Kind = tBuildingKind::Tank;
  g.Building[4].Kind = tBuildingKind::Hangar;  // beyond UsedBuildings: not shown
  g.Building[4].Mapy = 555;
  std::vector<uint8_t> ground(WORLDWIDTH, 0), page(PAGESIZE, 7);
  g.HeightTable = ground.data();
  g.VPage = page.data();
  g.BopCount = 3;

  // A non-fatal check, so that the pointers below are cleared even when the text differs.
  EXPECT_EQ(
      TraceLine(g, 12),
      "{\"frame\":12,\"Counter\":7,\"RandSeed\":4000000000,\"Left\":956,"
      "\"Drom\":{\"MapX\":108000,\"Mapy\":-13400,\"XSpeed\":-50,\"YSpeed\":10,\"ScreenX\":124,"
      "\"Screeny\":-3,\"Angle\":32,\"Direction\":1,\"ControlState\":4,\"EngineSpeed\":700,"
      "\"ControlTime\":18,\"Tilt\":-2,\"SmokeColor\":4,\"LastShoot\":2147483647,\"Lastbomb\":-1,"
      "\"LastFlip\":99},\"bullets\":2,\"bombs\":1,\"kinds\":[5,0,4],\"ys\":[13000,-1,0],"
      "\"ground\":\"8cfa0f9e576c058960341b5ca4488b90b275b1fdae268b1776ca6e0ba7a09d16\","
      "\"page\":\"ebdd07b144ef075940eff502548d8b3f1fbd0476e870dfc9255e5f78ceeaa0eb\",\"bops\":3}");
  // The game is a fixture member and outlives the two local vectors, so it must not keep pointers
  // into them.
  g.HeightTable = nullptr;
  g.VPage = nullptr;
}

// A fresh game has null tables; their digests are printed as empty strings, so a line can be made
// before anything is loaded.
TEST_F(TraceLineTest, NoBuildingsAndNoTables) {
  EXPECT_EQ(
      TraceLine(g, 0),
      "{\"frame\":0,\"Counter\":0,\"RandSeed\":0,\"Left\":0,\"Drom\":{\"MapX\":0,\"Mapy\":0,"
      "\"XSpeed\":0,"
      "\"YSpeed\":0,\"ScreenX\":0,\"Screeny\":0,\"Angle\":0,\"Direction\":0,\"ControlState\":0,"
      "\"EngineSpeed\":0,\"ControlTime\":0,\"Tilt\":0,\"SmokeColor\":0,\"LastShoot\":0,"
      "\"Lastbomb\":0,"
      "\"LastFlip\":0},\"bullets\":0,\"bombs\":0,\"kinds\":[],\"ys\":[],\"ground\":\"\",\"page\":"
      "\"\","
      "\"bops\":0}");
}

TEST_F(TraceLineTest, BuildingCountOutsideTheTableIsClipped) {
  g.UsedBuildings = MAXBUILDING + 5;
  std::string line = TraceLine(g, 0);
  // Cuts out the text between the opening of the list and its first closing bracket, so that
  // commas of later fields are not counted. A list of n numbers has n - 1 commas, hence
  // MAXBUILDING - 1 for a full table.
  auto kinds = line.substr(line.find("\"kinds\":["));
  kinds = kinds.substr(0, kinds.find(']'));
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), ','), MAXBUILDING - 1);
  g.UsedBuildings = -4;
  EXPECT_NE(TraceLine(g, 0).find("\"kinds\":[],\"ys\":[]"), std::string::npos);
}

// --- screenshots -------------------------------------------------------------------------

TEST(Screenshot, PngDecodesToThePaletteColours) {
  testdata::TempFolder dir;
  std::vector<uint8_t> screen(PAGESIZE);
  // As 7 is odd, 256 neighbouring pixels take 256 different values, so every row of 320 pixels
  // uses the whole palette.
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(i * 7 + i / 320);
  const auto pal = testdata::TestPalette();
  std::string error;
  ASSERT_TRUE(WritePng(dir / "s.png", ScreenToRgb(screen.data(), pal), 320, 200, error)) << error;
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(testutil::ReadPng(dir / "s.png", w, h, rgb));
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  // Each screen byte is an index to three palette components, and the file must hold them scaled,
  // in the same order. The expected value uses ScaleComponent itself, so this loop checks the
  // lookup and the PNG round trip, while the literal values below check the scale's ends.
  for (size_t i = 0; i < screen.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(rgb[3 * i + c], ScaleComponent(pal[screen[i] * 3 + c]))
          << "pixel " << i << " component " << c;
    }
  }
  // Spot checks by hand: pixel 0 is colour 0, pixel 1 colour 7.
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(rgb[1], ScaleComponent(0));
  EXPECT_EQ(rgb[2], 255);  // blue of colour 0 is 63
  EXPECT_EQ(rgb[3], ScaleComponent(7));
}

TEST(Screenshot, UnwritablePathIsReportedWithItsReasonOnce) {
  std::string error;
  std::vector<uint8_t> rgb(320 * 200 * 3);
  EXPECT_FALSE(WritePng("/nonexistent/dir/s.png", rgb, 320, 200, error));
  EXPECT_EQ(error, "cannot write \"/nonexistent/dir/s.png\": No such file or directory");
  // The buffer is for 200 rows, 192000 bytes, while 199 rows need 191040. The mismatch alone must
  // make the call fail, as the folder exists.
  EXPECT_FALSE(WritePng("/tmp/never.png", rgb, 320, 199, error));
  EXPECT_NE(error.find("/tmp/never.png"), std::string::npos) << error;
}

// The text has no program name in front; the runner's own messages show the same words after
// "qav9j-sim: ".
TEST(WriteBytes, UnwritablePathIsReportedWithItsReason) {
  std::string error;
  EXPECT_FALSE(WriteBytes("/nonexistent/dir/w.bin", {1, 2, 3}, error));
  EXPECT_EQ(error, "cannot write \"/nonexistent/dir/w.bin\": No such file or directory");
}

// --- world capture -----------------------------------------------------------------------

TEST(WorldCapture, RowsTopFirstMissingRowsZero) {
  HeadlessPlatform plat;
  Game g(plat);
  std::vector<std::vector<uint8_t>> rows(WORLDHEIGHT, std::vector<uint8_t>(WORLDWIDTH));
  for (int r = 0; r < WORLDHEIGHT; ++r) {
    // The sum wraps at 256 and differs between neighbouring rows and columns, so a shifted or
    // transposed copy is noticed: column 2598 of row 0 holds 38, and that of row 199 holds 237.
    for (int x = 0; x < WORLDWIDTH; ++x) rows[r][x] = static_cast<uint8_t>(r + x);
    // Row 100 keeps its null pointer although its source holds data; column 5 would read 105 if it
    // were copied, and must read 0.
    if (r != 100) g.Strip[r] = rows[r].data();
  }
  auto world = CaptureWorld(g);
  ASSERT_EQ(world.size(), kWorldDumpSize);
  EXPECT_EQ(world[0], 0);
  EXPECT_EQ(world[2598], static_cast<uint8_t>(2598));
  EXPECT_EQ(world[2599], 1);  // row 1, column 0
  // The last byte of the dump: 199 * 2599 + 2598 = 519799, one below the size of 519800.
  EXPECT_EQ(world[199 * 2599 + 2598], static_cast<uint8_t>(199 + 2598));
  EXPECT_EQ(world[100 * 2599 + 5], 0);  // row 100 not allocated
  // `rows` is declared after `g` and so is destroyed before it; clearing the pointers keeps the
  // game from holding freed rows.
  g.Strip.fill(nullptr);
}

}  // namespace
}  // namespace qav::sim
