// Picture files and run-length sprites: record size, loading, encoding, drawing, releasing.
#include "pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "main.h"
#include "platform_headless.h"
#include "runerror.h"
#include "test_data.h"
#include "vga.h"

namespace qav {
namespace {

// ---------------------------------------------------------------- sizes

struct SizeCase {
  // Header values as stored in the file, one less than the size in pixels: 15 stands for 16.
  int16_t width, height;
  // Unsigned 16 bits, so expected sizes are taken modulo 65536.
  uint16_t record;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << "header (" << c.width << ", " << c.height << ") -> " << c.record;
}

class RecordSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RecordSize, FollowsTheFirstHeader) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(PicRecordSize(c.width, c.height), c.record)
      << "header (" << c.width << ", " << c.height << ")";
}

// The first size is (|width| + 1) * (|height| + 1) + 6. The totals 106, 127, 262 and 406 are then
// worked out again with 16 or 24 rows, this time with the signed width. So (9, 9) and (-9, -9)
// both start at 106 but end at 166 and at -122, which wraps to 65414.
INSTANTIATE_TEST_SUITE_P(
    Pictures, RecordSize,
    ::testing::Values(SizeCase{15, 15, 262},      // 262 -> 16 * 16 + 6, the same
                      SizeCase{19, 19, 486},      // 406 -> 20 * 24 + 6
                      SizeCase{10, 10, 182},      // 127 -> 182
                      SizeCase{0, 0, 7},          // one pixel
                      SizeCase{-1, -1, 10},       // |-1| + 1 = 2 each way
                      SizeCase{-16, -16, 295},    // 17 * 17 + 6
                      SizeCase{-15, -15, 65318},  // 262 -> (-14) * 16 + 6, wrapped
                      SizeCase{-9, -9, 65414},    // 106 -> (-8) * 16 + 6, wrapped
                      SizeCase{9, 9, 166},        // 106 -> 10 * 16 + 6
                      SizeCase{99, 0, 1606},      // 106 -> 100 * 16 + 6
                      SizeCase{24, 3, 606},    // 106 -> 406 -> 25 * 24 + 6: each step sees the last
                      SizeCase{31, 7, 518},    // 262 -> 32 * 16 + 6
                      SizeCase{127, 1, 2054},  // 262 -> 128 * 16 + 6
                      SizeCase{399, 0, 9606},  // 406 -> 400 * 24 + 6
                      SizeCase{255, 255, 6},   // 65536 pixels wrap to 0
                      SizeCase{9, 6552, 0}));  // 65530 + 6 wraps to 0

// The size is signed here, unlike the record size above, so a large box can come out negative.
struct ImageSizeCase {
  int16_t x1, y1, x2, y2, size;
};

void PrintTo(const ImageSizeCase& c, std::ostream* os) {
  *os << "(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ") -> " << c.size;
}

class ImageSize : public ::testing::TestWithParam<ImageSizeCase> {};

TEST_P(ImageSize, IsTheBoxOfAbsoluteCornersPlusSix) {
  const ImageSizeCase& c = GetParam();
  EXPECT_EQ(FImageSize(c.x1, c.y1, c.x2, c.y2), c.size);
}

// For (10, -20, -3, 4) the corners become (10, 20) and (3, 4): 8 * 17 + 6 = 142, the same as with
// the corners in rising order. (-3, 0, 3, 0) gives 7 and not 13, because both x values become 3.
// The absolute value of -32768 does not fit in 16 signed bits, so it needs a wider type.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ImageSize,
    ::testing::Values(ImageSizeCase{0, 0, 15, 15, 262}, ImageSizeCase{3, 4, 10, 20, 142},
                      ImageSizeCase{10, -20, -3, 4, 142},  // absolute values first
                      ImageSizeCase{-3, 0, 3, 0, 7}, ImageSizeCase{0, 0, 255, 255, 6},
                      ImageSizeCase{0, 0, -32768, 0, -32761},    // 32775 as signed
                      ImageSizeCase{0, 0, -32768, -32768, 7}));  // 32769^2 = 1 mod 2^16

// ---------------------------------------------------------------- encoding

class Rle : public ::testing::Test {
 protected:
  void SetUp() override { InitVideo(g); }

  // A raw record on the game heap, as GenLoadPic leaves it: header (15, 15) then the bytes.
  PicHandle Raw(const std::vector<uint8_t>& body, size_t recordSize = 0) {
    // Size 0 means an exact fit: 4 header bytes and the body. A given size must be at least that,
    // or the copy below runs past the block.
    if (recordSize == 0) recordSize = body.size() + 4;
    PicHandle raw = p.heap().Alloc(recordSize);
    std::memset(raw, 0, recordSize);
    // The header holds two little-endian 16-bit words, so these are their low bytes. They stay 15
    // whatever the body's length, since the encoder gets its length as an argument.
    raw[0] = 15;
    raw[2] = 15;
    std::memcpy(raw + 4, body.data(), body.size());
    return raw;
  }
  // Encodes `body` and returns the whole block.
  std::vector<uint8_t> Encode(const std::vector<uint8_t>& body, uint16_t len) {
    PicHandle pic = Raw(body);
    // Encoding swaps the raw block for a new one and changes the handle, so the size may only be
    // asked for afterwards.
    EncodeRLE(g, pic, len);
    const size_t size = p.heap().BlockSize(pic);
    EXPECT_EQ(size, size_t(pic[0] | (pic[1] << 8))) << "size field";
    // The bytes are copied out before the block is released.
    std::vector<uint8_t> block(pic, pic + size);
    FreePic(g, pic);
    return block;
  }
  // Builds the block the encoder should produce, and also serves as a base for hand-made pictures.
  // The zero fill supplies the end code and the spare byte, so callers pass only the codes. The
  // first two bytes hold the full size, low byte first: 12 for no codes.
  static std::vector<uint8_t> Block(const std::vector<uint8_t>& codes) {
    // A 10-byte header, the codes, then the end code and the spare byte: made at its full size.
    std::vector<uint8_t> b(10 + codes.size() + 2, 0);
    b[0] = static_cast<uint8_t>(b.size() & 0xFF);
    b[1] = static_cast<uint8_t>(b.size() >> 8);
    std::copy(codes.begin(), codes.end(), b.begin() + 10);
    return b;
  }

  // Must be declared before the game, which is constructed from it.
  HeadlessPlatform p;
  Game g{p};
};

// Values repeat after 200 steps and, from the default start, run from 1 to 200. None is 0, so the
// whole ramp is opaque. For long ramps a start above 56 would wrap through 0 and break the run.
std::vector<uint8_t> Ramp(size_t n, uint8_t first = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i % 200);
  return v;
}

// The body is full of nines, so any code in the result would mean that the length 0 was ignored.
TEST_F(Rle, EmptyInputIsTheEndCodeAlone) {
  EXPECT_EQ(Encode(std::vector<uint8_t>(258, 9), 0), Block({}));
  EXPECT_EQ(Block({}).size(), 12u);
}

// A count is one byte, so 258 transparent pixels become 255 + 3: 10 header bytes, 4 code bytes and
// 2 closing bytes make 16.
TEST_F(Rle, LongTransparentRunsSplitAt255) {
  EXPECT_EQ(Encode(std::vector<uint8_t>(258, 0), 258), Block({SKIP, 255, SKIP, 3}));
  EXPECT_EQ(Block({SKIP, 255, SKIP, 3}).size(), 16u);
}

TEST_F(Rle, TransparentThenOpaque) {
  std::vector<uint8_t> in(300, 0);
  const auto opaque = Ramp(10, 50);
  in.insert(in.end(), opaque.begin(), opaque.end());
  std::vector<uint8_t> codes = {SKIP, 255, SKIP, 45, COPY, 10};
  codes.insert(codes.end(), opaque.begin(), opaque.end());
  EXPECT_EQ(Encode(in, 310), Block(codes));
}

// Each part of a split run has its own code and count in front of its pixels, so the second COPY
// stands between pixel 255 and pixel 256.
TEST_F(Rle, LongOpaqueRunsSplitAt255) {
  const auto in = Ramp(300);
  std::vector<uint8_t> codes = {COPY, 255};
  codes.insert(codes.end(), in.begin(), in.begin() + 255);
  codes.push_back(COPY);
  codes.push_back(45);
  codes.insert(codes.end(), in.begin() + 255, in.end());
  EXPECT_EQ(Encode(in, 300), Block(codes));
}

// Five bytes are taken: 0, 0, 7, 8, 0. The transparent run at the end still gets its SKIP, and the
// nines after it must leave no trace.
TEST_F(Rle, OnlyLenBytesAfterTheHeaderAreEncoded) {
  std::vector<uint8_t> in = {0, 0, 7, 8, 0, 9, 9, 9};
  EXPECT_EQ(Encode(in, 5), Block({SKIP, 2, COPY, 2, 7, 8, SKIP, 1}));
}

TEST_F(Rle, LonePixelsAreTheWorstCaseAndFit) {
  // 818 bytes of lone pixels take 5 code bytes per pair: the game's largest buffer need.
  for (bool opaqueFirst : {false, true}) {
    std::vector<uint8_t> in(818);
    std::vector<uint8_t> codes;
    // Opaque pixels fall on odd places in the first round and on even places in the second. The
    // value i % 250 + 1 is never 0, so an opaque place cannot turn transparent.
    for (size_t i = 0; i < in.size(); ++i)
      in[i] = ((i % 2 == 1) != opaqueFirst) ? static_cast<uint8_t>(i % 250 + 1) : 0;
    for (size_t i = 0; i < in.size(); ++i) {
      if (in[i] == 0)
        codes.insert(codes.end(), {SKIP, 1});
      else
        codes.insert(codes.end(), {COPY, 1, in[i]});
    }
    // Checks the expectation itself: 409 pairs of 5 bytes, 2 for SKIP 1 and 3 for COPY 1 with its
    // pixel.
    ASSERT_EQ(codes.size(), 2045u);
    EXPECT_EQ(Encode(in, 818), Block(codes));
  }
}

TEST_F(Rle, HugeInputsNeverOverrunTheWorkingBuffer) {
  // Lone pixels up to the heap's largest block: 25594 bytes give 63985 code bytes.
  std::vector<uint8_t> in(25594);
  for (size_t i = 0; i < in.size(); ++i) in[i] = i % 2 ? 3 : 0;
  const auto block = Encode(in, 25594);
  // 12797 pairs * 5 = 63985 code bytes, plus 10 for the header and 2 at the end. The end code is
  // therefore at 63995, with the spare byte after it.
  ASSERT_EQ(block.size(), 63997u);
  EXPECT_EQ(block[10], SKIP);
  EXPECT_EQ(block[63985 + 10], 0);

  // Starting with an opaque pixel: COPY 1 and SKIP 1 per pair.
  in.assign(21330, 0);
  for (size_t i = 0; i < in.size(); i += 2) in[i] = 4;
  EXPECT_EQ(Encode(in, 21330).size(), 21330u / 2 * 5 + 12);
}

TEST_F(Rle, ResultLargerThanAHeapBlockIsTheHeapError) {
  // 12800 pairs give 64000 code bytes and a block of 64012, only 15 bytes more than the size that
  // still fits in the test above.
  std::vector<uint8_t> in(25600);
  for (size_t i = 0; i < in.size(); ++i) in[i] = i % 2 ? 3 : 0;
  PicHandle pic = Raw(in);
  try {
    EncodeRLE(g, pic, 25600);
    FAIL() << "a block of 64012 bytes was made";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kHeapOverflow);
  }
  // The handle is not freed here, since the encoder has already given the raw block back when the
  // new allocation fails.
  EXPECT_EQ(p.heap().BlocksHeld(), 0u) << "the raw record is released first";
}

TEST_F(Rle, LenBeyondTheRecordIsAClearError) {
  PicHandle pic = Raw(std::vector<uint8_t>(258, 1));  // a record of 262 bytes
  const size_t before = p.heap().FreeBytes();
  try {
    EncodeRLE(g, pic, 259);
    FAIL() << "encoding read past the record";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kReadPastEnd);
    EXPECT_NE(std::string(e.what()).find("picture record too short"), std::string::npos)
        << e.what();
  }
  // The length is checked before anything is released, so the raw record survives the error and
  // the same handle can be encoded next.
  EXPECT_EQ(p.heap().FreeBytes(), before);
  EncodeRLE(g, pic, 258);  // exactly S - 4 is fine
  FreePic(g, pic);
  EXPECT_EQ(p.heap().BlocksHeld(), 0u);
}

TEST_F(Rle, ReplacesTheRawRecordWithOneExactBlock) {
  PicHandle pic = Raw(std::vector<uint8_t>(258, 0));
  // Adding the 262 bytes of the raw record gives the free space with nothing held, the level that
  // must return at the end.
  const size_t freeBefore = p.heap().FreeBytes() + 262;
  EncodeRLE(g, pic, 258);
  EXPECT_EQ(p.heap().BlockSize(pic), 16u);
  EXPECT_EQ(p.heap().BlocksHeld(), 1u);
  EXPECT_EQ(p.heap().FreeBytes(), freeBefore - 16);
  FreePic(g, pic);
  EXPECT_EQ(p.heap().FreeBytes(), freeBefore);
}

TEST_F(Rle, FreeOfAnEmptyHandleDoesNothing) {
  const size_t before = p.heap().FreeBytes();
  FreePic(g, nullptr);
  EXPECT_EQ(p.heap().FreeBytes(), before);
}

// ---------------------------------------------------------------- drawing

class Draw : public Rle {
 protected:
  // The page has to exist before it is filled and made the drawing target. The fill value marks
  // bytes that no drawing has touched.
  void SetUp() override {
    Rle::SetUp();
    AllocPage(g, g.VPage);
    std::memset(g.VPage, 0xAB, PAGESIZE);
    TargetPage(g);
  }
  // Runs after a failed assertion too, so the picture is kept in the fixture. A test that made no
  // picture passes a null handle, which is allowed.
  void TearDown() override {
    FreePic(g, pic);
    FreePage(g, g.VPage);
    EXPECT_EQ(p.heap().BlocksHeld(), 0u);
  }
  // Overwrites the handle without releasing it, so a second picture in one test needs a FreePic
  // first.
  void Make(const std::vector<uint8_t>& body, uint16_t len) {
    pic = Raw(body);
    EncodeRLE(g, pic, len);
  }
  uint8_t At(int x, int y) const { return g.VPage[y * 320 + x]; }
  // Counts bytes that differ from the fill, so a picture pixel of 0xAB would go unnoticed; test
  // pictures must avoid that value.
  int ChangedBytes() const {
    int n = 0;
    for (int i = 0; i < PAGESIZE; ++i) n += g.VPage[i] != 0xAB;
    return n;
  }

  PicHandle pic = nullptr;
};

// The run covers picture bytes 10 to 29. At width 16 that is 6 pixels at the end of row 0 and 14
// at the start of row 1, back at x = 100.
TEST_F(Draw, OpaqueRunWrapsOntoTheNextPictureRow) {
  std::vector<uint8_t> body(10, 0);
  const auto run = Ramp(20);
  body.insert(body.end(), run.begin(), run.end());
  Make(body, 30);
  ShowImageRLE(g, pic, 16, 16, 100, 50);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(At(110 + j, 50), run[j]) << j;
  for (int j = 0; j < 14; ++j) EXPECT_EQ(At(100 + j, 51), run[6 + j]) << j;
  EXPECT_EQ(ChangedBytes(), 20);
}

TEST_F(Draw, TransparentPixelsKeepWhatIsUnder) {
  // 4 x 3 picture with holes.
  Make({5, 0, 0, 6, 0, 7, 7, 0, 8, 0, 0, 0}, 12);
  ShowImageRLE(g, pic, 4, 3, 0, 0);
  const uint8_t expected[3][4] = {{5, 0xAB, 0xAB, 6}, {0xAB, 7, 7, 0xAB}, {8, 0xAB, 0xAB, 0xAB}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, y), expected[y][x]) << x << "," << y;
  EXPECT_EQ(ChangedBytes(), 5);
}

// Byte 257 = 16 * 16 + 1, so it lands one column right of and 16 rows below (20, 30).
TEST_F(Draw, TailBytesShowInTheRowBelow) {
  std::vector<uint8_t> body(258, 0);
  body[257] = 44;  // the second tail byte of a 16 x 16 record
  Make(body, 258);
  ShowImageRLE(g, pic, 16, 16, 20, 30);
  EXPECT_EQ(At(21, 46), 44);
  EXPECT_EQ(ChangedBytes(), 1);
}

TEST_F(Draw, NearTheEndOfThePageNothingIsWrittenOutside) {
  // The page is a 64000-byte heap block: a write past it would be caught by the sanitizer build.
  Make(Ramp(16 * 3), 48);
  // The start is offset 199 * 320 + 310 = 63990, which leaves 10 bytes of the page. The other 6
  // pixels of the first row and both later rows fall outside and are dropped.
  ShowImageRLE(g, pic, 16, 16, 310, 199);
  for (int j = 0; j < 10; ++j) EXPECT_EQ(At(310 + j, 199), Ramp(16)[j]);
  EXPECT_EQ(ChangedBytes(), 10);
}

TEST_F(Draw, EmptyHandleDrawsNothing) {
  ShowImageRLE(g, nullptr, 16, 16, 0, 0);
  EXPECT_EQ(ChangedBytes(), 0);
}

// The two pixels before the bad code stay on the page; drawing ends there without an error.
TEST_F(Draw, UnknownCodeStopsTheDrawing) {
  // Made by hand: COPY 2, then code 7, then a COPY that must not be drawn.
  const std::vector<uint8_t> codes = {COPY, 2, 31, 32, 7, COPY, 1, 33};
  std::vector<uint8_t> b = Block(codes);
  pic = p.heap().Alloc(b.size());
  std::memcpy(pic, b.data(), b.size());
  ShowImageRLE(g, pic, 16, 16, 0, 0);
  EXPECT_EQ(At(0, 0), 31);
  EXPECT_EQ(At(1, 0), 32);
  EXPECT_EQ(ChangedBytes(), 2);
}

TEST_F(Draw, NeverReadsPastTheBlock) {
  // A COPY whose count claims 200 bytes in a block that ends 3 bytes later; no end code.
  const std::vector<uint8_t> b = {15, 0, 0, 0, 0, 0, 0, 0, 0, 0, COPY, 200, 61, 62, 63};
  pic = p.heap().Alloc(b.size());
  std::memcpy(pic, b.data(), b.size());
  ShowImageRLE(g, pic, 16, 16, 0, 0);
  // The count is cut to the 3 bytes left in the block, whose size of 15 is in its first byte.
  EXPECT_EQ(At(2, 0), 63);
  EXPECT_EQ(ChangedBytes(), 3);
  FreePic(g, pic);
  // A lone code byte at the very end.
  const std::vector<uint8_t> c = {11, 0, 0, 0, 0, 0, 0, 0, 0, 0, SKIP};
  pic = p.heap().Alloc(c.size());
  std::memcpy(pic, c.data(), c.size());
  ShowImageRLE(g, pic, 16, 16, 0, 0);
  // The page was not cleared, so 3 is still the count from the first picture: the lone code drew
  // nothing.
  EXPECT_EQ(ChangedBytes(), 3);
}

// ---------------------------------------------------------------- loading records

class LoadPic : public Rle {
 protected:
  testdata::ScratchFolder dir;
};

TEST_F(LoadPic, RecordNIsAtNTimesTheFirstRecordsSize) {
  // Record 0 says 16 x 16, so every record is 262 bytes whatever its own header says.
  auto bytes =
      testdata::PictureBytes(15, 15, 32, 262, [](int r, size_t) { return uint8_t(r + 1); });
  // By its own header record 31 would take 4 * 16 + 6 = 70 bytes, so a block of 262 proves that
  // record 0 set the size.
  bytes[31 * 262] = 3;  // record 31's own header: (3, 15)
  testdata::WriteBytes("bomb32.pic", bytes);
  EXPECT_EQ(31 * 262, 8122);
  PicHandle pic = nullptr;
  GenLoadPic(g, "bomb32.pic", 31, pic);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(p.heap().BlockSize(pic), 262u);
  EXPECT_EQ(std::vector<uint8_t>(pic, pic + 262),
            std::vector<uint8_t>(bytes.begin() + 8122, bytes.end()));
  // Still a raw record: its first word is the header's width and not a block size, so the size is
  // given by hand.
  p.heap().Free(pic, 262);
}

TEST_F(LoadPic, AircraftRecordsAre486Bytes) {
  auto bytes = testdata::PictureBytes(19, 19, 3, 486,
                                      [](int r, size_t i) { return uint8_t(r * 10 + i % 7); });
  testdata::WriteBytes("rqav32.pic", bytes);
  PicHandle pic = nullptr;
  GenLoadPic(g, "rqav32.pic", 2, pic);
  EXPECT_EQ(std::vector<uint8_t>(pic, pic + 486),
            std::vector<uint8_t>(bytes.begin() + 972, bytes.end()));
  // 482 is the record's 486 bytes less the 4-byte header: 20 * 24 pixels and 2 tail bytes.
  EncodeRLE(g, pic, 482);
  FreePic(g, pic);
  EXPECT_EQ(p.heap().BlocksHeld(), 0u);
}

TEST_F(LoadPic, MissingFileEndsTheProgramThroughCrashBomb) {
  PicHandle pic = nullptr;
  try {
    GenLoadPic(g, "tank5.pic", 0, pic);
    FAIL() << "a missing picture file was accepted";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code(), 1);
  }
  EXPECT_EQ(p.Output(), "Program aborted: Can't find picture file: tank5.pic\n");
  // The way out has to end graphics mode as well as print the message.
  EXPECT_FALSE(p.InGraphicsMode());
}

struct BadFile {
  // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::vector<uint8_t> bytes;
  // Signed, so that a record number below zero can be tried.
  int16_t record;
  int code;
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class BadPictureFile : public LoadPic, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadPictureFile, IsARunErrorNamingTheFileAndLeavesNothingHeld) {
  const BadFile& c = GetParam();
  testdata::WriteBytes("x.pic", c.bytes);
  PicHandle pic = nullptr;
  try {
    GenLoadPic(g, "x.pic", c.record, pic);
    FAIL() << "accepted";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), c.code);
    EXPECT_NE(RunErrorLine(e).find("x.pic"), std::string::npos) << RunErrorLine(e);
  }
  // The handle may be set only once the whole record is read, and a block taken for a failed read
  // must go back to the heap.
  EXPECT_EQ(pic, nullptr);
  EXPECT_EQ(p.heap().BlocksHeld(), 0u);
}

// The size is given apart from the header, so a file can promise far more than it holds.
std::vector<uint8_t> Records(int16_t w, int16_t h, int n, size_t size) {
  return testdata::PictureBytes(w, h, n, size, [](int, size_t) { return uint8_t(1); });
}

// Takes a copy and shortens it; an n above the length would add zeros instead.
std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t n) {
  v.resize(n);
  return v;
}

// Record 2 of two would start at 524, the very end of the file. The cut file stops 100 bytes into
// record 31. The 8-byte files claim sizes of 65536 wrapped to 0, 256 * 251 + 6 = 64262, and 65414;
// they expect kInvalidData and not kReadPastEnd, so the size must be judged before the record is
// read.
INSTANTIATE_TEST_SUITE_P(
    Pictures, BadPictureFile,
    ::testing::Values(BadFile{"Empty", {}, 0, kReadPastEnd},
                      BadFile{"HeaderCut", {15, 0, 15}, 0, kReadPastEnd},
                      BadFile{"NoSuchRecord", Records(15, 15, 2, 262), 2, kReadPastEnd},
                      BadFile{"LastRecordCut", Cut(Records(15, 15, 32, 262), 31 * 262 + 100), 31,
                              kReadPastEnd},
                      BadFile{"SizeZero", Records(9, 6552, 1, 8), 0, kInvalidData},
                      BadFile{"SizeOverAHeapBlock", Records(255, 250, 1, 8), 0, kInvalidData},
                      BadFile{"NegativeWidthWraps", Records(-9, -9, 1, 8), 0, kInvalidData},
                      BadFile{"NegativeRecord", Records(15, 15, 2, 262), -1, kRangeCheck}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qav
