// Bitmap files decode to the colour values the scan expects, runs past a row's end are cut with a
// warning, and damaged ones are refused.
#include "bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_bytes.h"
#include "support.h"

namespace dromland2::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Codes of the header's compression field. Their meaning depends on the header: under a 64-byte
// one, 3 is Huffman coding and 4 is RLE24, as the Os2 cases further down expect.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

using Bmp = qav::testdata::BitmapFile;
using qav::testdata::PackRows;

// Loads `bytes` as a bitmap file in the test's folder.
class BitmapFiles : public TempDirTest {
 protected:
  // The file name is fixed, so a second load in one test overwrites the first file. A ConvertError
  // is not caught here: it leaves the test body and fails the test.
  std::unique_ptr<Picture> Load(const Bytes& bytes) {
    WriteBytes(dir / "in.bmp", bytes);
    return LoadBitmap(dir / "in.bmp");
  }
  // The reason a load of `bytes` was refused with; empty when it loaded.
  std::string Refusal(const Bytes& bytes) {
    WriteBytes(dir / "bad.bmp", bytes);
    // Only ConvertError counts as a refusal; an exception of another type passes through and fails
    // the test.
    try {
      LoadBitmap(dir / "bad.bmp");
    } catch (const ConvertError& e) {
      const std::string start = "Cannot load picture \"" + (dir / "bad.bmp").string() + "\": ";
      const std::string text = e.what();
      // The message must begin with the full path of the file. What follows is cut off and
      // returned, so the expected reasons need not know the temporary folder.
      EXPECT_EQ(text.rfind(start, 0), 0u) << text;
      // The smaller of the two sizes keeps substr from throwing when the message is shorter than
      // the expected start; the result is then empty.
      return text.substr(std::min(text.size(), start.size()));
    }
    // No expected reason is empty, so a damaged file that loads after all shows up as a mismatch.
    return "";
  }
};

// --- every header kind and depth

// Colours whose channels are 0 or 255: exact at every depth. Palettes of fewer entries take the
// first ones.
const uint32_t kSaturated[8] = {kBlack,           Rgb(255, 0, 0),    Rgb(0, 255, 0),
                                Rgb(0, 0, 255),   Rgb(255, 255, 0),  Rgb(0, 255, 255),
                                Rgb(255, 0, 255), Rgb(255, 255, 255)};
constexpr int32_t kFormWidth = 5;  // odd, so that every depth pads its rows
constexpr int32_t kFormHeight = 3;

// One combination of header size, depth and compression. `name` becomes the test's name in
// GoogleTest, so it must be unique in the list and hold only letters, digits and underscores.
// Empty `masks` mean that the header carries none.
struct Form {
  std::string name;
  uint32_t infoSize;
  uint16_t bits;
  uint32_t compression;
  std::vector<uint32_t> masks;  // of bit fields: red, green, blue (alpha)
  bool topDown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Form.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

// The masks a pixel of the form is packed with, as the decoder should read it.
std::vector<uint32_t> PixelMasks(const Form& f) {
  // The order is red, green, blue, then alpha if there is one; the test relies on it when it
  // matches masks to the bytes of a colour.
  if (!f.masks.empty()) return f.masks;
  // Without masks a 16-bit pixel has five bits for each channel, and its top bit, 0x8000, is
  // unused.
  if (f.bits == 16) return {0x7C00, 0x03E0, 0x001F};
  return {0x00FF0000, 0x0000FF00, 0x000000FF};
}

// Every header with every uncompressed depth; run-length codes; bit fields in and after headers;
// a few top-down.
std::vector<Form> AllForms() {
  std::vector<Form> forms;
  // Eight header sizes with seven depths each make 56 forms; the lists below add 30 more.
  const uint32_t headers[] = {12, 16, 40, 52, 56, 64, 108, 124};
  for (uint32_t info : headers) {
    for (uint16_t bits : {1, 2, 4, 8, 16, 24, 32}) {
      forms.push_back({"Info" + std::to_string(info) + "Bits" + std::to_string(bits),
                       info,
                       bits,
                       kRgb,
                       {},
                       false});
    }
  }
  for (uint32_t info : {40u, 64u, 124u}) {
    forms.push_back({"Info" + std::to_string(info) + "Rle8", info, 8, kRle8, {}, false});
    forms.push_back({"Info" + std::to_string(info) + "Rle4", info, 4, kRle4, {}, false});
  }
  // A 40-byte header has no room for masks, so they follow it; the larger ones here hold them
  // inside. The 64-byte header is absent because code 3 means Huffman coding there.
  for (uint32_t info : {40u, 52u, 56u, 108u, 124u}) {
    const std::string n = "Info" + std::to_string(info);
    forms.push_back({n + "Fields565", info, 16, kBitFields, {0xF800, 0x07E0, 0x001F}, false});
    forms.push_back({n + "Fields32", info, 32, kBitFields, {0xFF0000, 0xFF00, 0xFF}, false});
    forms.push_back({n + "Fields32Rgb", info, 32, kBitFields, {0xFF, 0xFF00, 0xFF0000}, false});
  }
  // These forms carry a fourth mask. The painted pixels have all its bits set, and the decoded
  // colour must not change for it.
  for (uint32_t info : {40u, 56u, 124u}) {
    const std::string n = "Info" + std::to_string(info);
    forms.push_back(
        {n + "Alpha4444", info, 16, kAlphaBitFields, {0x0F00, 0x00F0, 0x000F, 0xF000}, false});
    forms.push_back(
        {n + "Alpha32", info, 32, kAlphaBitFields, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, false});
  }
  // The top-down forms are all uncompressed or with bit fields: run-length codes in a top-down
  // bitmap are refused, as the RleTopDown case shows.
  forms.push_back({"TopDownBits4", 40, 4, kRgb, {}, true});
  forms.push_back({"TopDownBits24", 40, 24, kRgb, {}, true});
  forms.push_back({"TopDownInfo124Fields32", 124, 32, kBitFields, {0xFF0000, 0xFF00, 0xFF}, true});
  return forms;
}

class BitmapFormTest : public BitmapFiles, public ::testing::WithParamInterface<Form> {};

// One picture in every form decodes to the same colours, as painted.
TEST_P(BitmapFormTest, DecodesThePaintedColours) {
  const Form& f = GetParam();
  const bool indexed = f.bits <= 8;
  // One bit gives 2 colours and two bits 4; four and eight bits would allow more, but kSaturated
  // has only 8.
  const uint32_t count = indexed ? std::min(8u, 1u << f.bits) : 8;
  std::vector<std::vector<uint32_t>> index(kFormHeight, std::vector<uint32_t>(kFormWidth));
  for (int32_t y = 0; y < kFormHeight; ++y) {
    // With 8 colours the rows are 0 1 2 3 4, then 2 4 6 0 2, then 4 7 2 5 0. Every colour occurs,
    // and no two rows are alike, so rows in the wrong order would be noticed.
    for (int32_t x = 0; x < kFormWidth; ++x) index[y][x] = (x + 2 * y + x * y) % count;
  }

  Bmp bmp;
  bmp.infoSize = f.infoSize;
  bmp.width = kFormWidth;
  // A negative height marks rows stored from the top down. It must agree with the flag given to
  // PackRows below, or the picture would come out upside down.
  bmp.height = f.topDown ? -kFormHeight : kFormHeight;
  bmp.bits = f.bits;
  bmp.compression = f.compression;
  bmp.masks = f.masks;
  if (indexed) {
    bmp.palette.assign(kSaturated, kSaturated + count);
    // The 12-byte header has no field for the number of colours, so the count is set only for the
    // others.
    if (f.infoSize != 12) bmp.colorsUsed = count;
  }
  if (f.compression == kRle8 || f.compression == kRle4) {
    // One run of one pixel each, an end of line after every row, the end after the last.
    for (int32_t y = kFormHeight - 1; y >= 0; --y) {
      for (uint32_t i : index[y]) {
        // A run is a count and a value. In RLE4 the value byte holds two indexes and the first
        // pixel takes the high half, so index 6 is written as 0x60.
        bmp.pixels.insert(bmp.pixels.end(),
                          {1, static_cast<uint8_t>(f.compression == kRle4 ? i << 4 : i)});
      }
      // The top row gets its end of line too. That moves the position one row above the picture,
      // which is allowed as long as the end code comes next.
      bmp.pixels.insert(bmp.pixels.end(), {0, 0});
    }
    bmp.pixels.insert(bmp.pixels.end(), {0, 1});
  } else {
    std::vector<std::vector<uint32_t>> values = index;
    if (!indexed) {
      // A channel of 255 is all its mask's bits; the alpha and the unused bits are all set.
      const std::vector<uint32_t> masks = PixelMasks(f);
      // Begins with every bit of the pixel and loses those of each mask. For a plain 16-bit pixel
      // 0x8000 remains, for a 32-bit one 0xFF000000. Setting the remaining bits shows that the
      // decoder ignores them.
      uint32_t unused = f.bits == 16 ? 0xFFFF : 0xFFFFFFFF;
      for (uint32_t m : masks) unused &= ~m;
      for (auto& row : values) {
        for (uint32_t& v : row) {
          const uint32_t c = kSaturated[v];
          // The loop above took the alpha mask out of `unused`, so it is put back here to make
          // alpha fully set.
          v = unused | (f.masks.size() == 4 ? masks[3] : 0);
          for (int ch = 0; ch < 3; ++ch) {
            // Channel 0 is the low byte of the colour, red. Yellow, for example, sets the red and
            // green masks: 0xF800 | 0x07E0 = 0xFFE0 in a 5-6-5 pixel.
            if ((c >> (8 * ch)) & 0xFF) v |= masks[ch];
          }
        }
      }
    }
    // `values` lists the top row first in either case; the flag decides the order in which the
    // rows are stored.
    bmp.pixels = PackRows(f.bits, values, f.topDown);
  }

  const std::unique_ptr<Picture> picture = Load(bmp.Build());
  // The sizes are asserted, not just expected, so that a picture of another size ends the test
  // before pixels outside it are asked for.
  ASSERT_EQ(picture->Width(), kFormWidth);
  ASSERT_EQ(picture->Height(), kFormHeight);
  for (int32_t y = 0; y < kFormHeight; ++y) {
    for (int32_t x = 0; x < kFormWidth; ++x) {
      EXPECT_EQ(picture->Pixel(x, y), kSaturated[index[y][x]]) << "column " << x << ", row " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, BitmapFormTest, ::testing::ValuesIn(AllForms()),
                         [](const auto& info) { return info.param.name; });

// --- channels narrower and wider than 8 bits

struct ChannelCase {
  // One raw pixel value and the colour it must decode to. `masks` is empty for uncompressed
  // pixels, which use the fixed layout of their depth.
  const char* name;
  uint16_t bits;
  uint32_t compression;
  std::vector<uint32_t> masks;
  uint32_t pixel;
  uint32_t colour;
};

// Narrow channels are widened by repeating their top bits: six bits 100000 become 10000010, 0x82,
// and five bits 01111 become 01111011, 0x7B. Wide ones lose their low bits: 0x201 of ten bits
// becomes 0x80, and 0x12FF of sixteen becomes 0x12. A mask of 0 gives a channel of 0. The digit
// separators split the binary values by channel.
const ChannelCase kChannelCases[] = {
    // 5-bit 10000 repeats its top bits: 10000100.
    {"Rgb555Replicates", 16, kRgb, {}, 0b0'10000'00001'11111, Rgb(0x84, 0x08, 0xFF)},
    {"Fields565SixBitGreen",
     16,
     kBitFields,
     {0xF800, 0x07E0, 0x001F},
     0b00001'100000'01111,
     Rgb(0x08, 0x82, 0x7B)},
    {"Fields4444AlphaIgnored",
     16,
     kAlphaBitFields,
     {0x0F00, 0x00F0, 0x000F, 0xF000},
     0xFA5C,
     Rgb(0xAA, 0x55, 0xCC)},
    // Three bits 101 become 10110110; one bit becomes 255.
    {"Fields3And1Bit", 16, kBitFields, {0x0007, 0x0008, 0}, 0x000D, Rgb(0xB6, 0xFF, 0)},
    {"FieldsChannelsSwapped",
     16,
     kBitFields,
     {0x001F, 0x03E0, 0x7C00},
     0b0'00001'00000'11111,
     Rgb(0xFF, 0, 0x08)},
    // Ten bits keep their top eight: 0x1FF is 0x7F, not rounded up to 0x80.
    {"Fields10Bit",
     32,
     kBitFields,
     {0x3FF00000, 0x000FFC00, 0x000003FF},
     0xC0000000 | 0x1FF << 20 | 0x3FF << 10 | 0x201,
     Rgb(0x7F, 0xFF, 0x80)},
    {"Fields16BitAndEmpty",
     32,
     kBitFields,
     {0xFFFF0000, 0x0000FFFF, 0},
     0x12FFABCD,
     Rgb(0x12, 0xAB, 0)},
    {"Fields32AlphaIgnored",
     32,
     kAlphaBitFields,
     {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
     0x80332211,
     Rgb(0x11, 0x22, 0x33)},
    {"Rgb32UnusedByteIgnored", 32, kRgb, {}, 0xAB102030, Rgb(0x10, 0x20, 0x30)},
};

class BitmapChannelTest : public BitmapFiles, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(BitmapChannelTest, WidensOrCutsToEightBits) {
  const ChannelCase& c = GetParam();
  // The same pixel is tried with the masks after the header (40 bytes) and inside it (124 bytes);
  // both must give the same colour. The trace tells which header a failure belongs to.
  for (uint32_t info : {40u, 124u}) {
    SCOPED_TRACE(info);
    Bmp bmp;
    bmp.infoSize = info;
    bmp.width = 2;
    bmp.bits = c.bits;
    bmp.compression = c.compression;
    bmp.masks = c.masks;
    // The second pixel is 0 and must be black under any masks, so bits of the first pixel that
    // leak into its neighbour would show.
    bmp.pixels = PackRows(c.bits, {{c.pixel, 0}}, false);
    const std::unique_ptr<Picture> picture = Load(bmp.Build());
    EXPECT_EQ(picture->Pixel(0, 0), c.colour);
    EXPECT_EQ(picture->Pixel(1, 0), kBlack);
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, BitmapChannelTest, ::testing::ValuesIn(kChannelCases),
                         [](const auto& info) { return info.param.name; });

// --- indexes packed into bytes

struct IndexCase {
  // One row of pixels as stored, padded to a multiple of four bytes, and the indexes it holds from
  // left to right. A `colorsUsed` of 0 stands for the full table of the depth, 16 entries for four
  // bits.
  const char* name;
  uint16_t bits;
  uint32_t colorsUsed;
  Bytes row;
  std::vector<uint32_t> indexes;
};

// At two bits a pixel 0b00011011 holds 0, 1, 2, 3, and the fifth pixel is the top two bits of the
// next byte. OneBitNinePixels likewise has its ninth pixel in the top bit of the second byte.
const IndexCase kIndexCases[] = {
    {"OneBitHighFirst", 1, 0, {0b10110000, 0, 0, 0}, {1, 0, 1, 1}},
    {"OneBitNinePixels", 1, 2, {0b01010101, 0b10000000, 0, 0}, {0, 1, 0, 1, 0, 1, 0, 1, 1}},
    {"TwoBits", 2, 4, {0b00011011, 0b11000000, 0, 0}, {0, 1, 2, 3, 3}},
    {"FourBits", 4, 0, {0x1F, 0xE0, 0, 0}, {1, 15, 14}},
    {"EightBitsTableOfThree", 8, 3, {2, 0, 1, 0}, {2, 0, 1}},
};

class BitmapIndexTest : public BitmapFiles, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(BitmapIndexTest, ReadsIndexesLeftmostInHighBits) {
  const IndexCase& c = GetParam();
  Bmp bmp;
  // The width comes from the list of indexes, not from the bytes, so the padding bits at the end
  // of `row` must not turn into pixels.
  bmp.width = static_cast<int32_t>(c.indexes.size());
  bmp.bits = c.bits;
  bmp.colorsUsed = c.colorsUsed;
  const uint32_t entries = c.colorsUsed ? c.colorsUsed : 1u << c.bits;
  // Each entry has a colour of its own, so equal colours prove equal indexes. The red value 10 * i
  // fits a byte up to entry 25; the largest table in the cases has 16.
  for (uint32_t i = 0; i < entries; ++i) bmp.palette.push_back(Rgb(10 * i, 255 - i, 3 * i + 1));
  bmp.pixels = c.row;
  const std::unique_ptr<Picture> picture = Load(bmp.Build());
  ASSERT_EQ(picture->Width(), bmp.width);
  for (size_t x = 0; x < c.indexes.size(); ++x) {
    EXPECT_EQ(picture->Pixel(static_cast<int32_t>(x), 0), bmp.palette[c.indexes[x]]) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Indexes, BitmapIndexTest, ::testing::ValuesIn(kIndexCases),
                         [](const auto& info) { return info.param.name; });

// --- run-length codes

struct RleCase {
  // The codes come in pairs. A count above 0 repeats the value after it. After a 0, the second
  // byte means: 0 end of line, 1 end of picture, 2 a move right and up by the next two bytes, 3 or
  // more that many literal indexes, padded to an even number of bytes. In Rle8DeltaSkipsPixels, 1
  // 5 paints column 0, 0 2 2 1 moves from column 1 to column 3 one row up, and 1 6 paints there.
  const char* name;
  uint32_t compression;
  int32_t width;
  // In file order, bottom row first, so the first codes fill the last entry of `rows`. The empty
  // comments in the cases mark where a new row begins.
  Bytes codes;
  std::vector<std::vector<uint32_t>> rows;  // the indexes, top row first
  const char* warning = "";                 // the picture's one warning, if any
};

// Pixels the codes pass over take index 0; pixels that the codes put past a row's end (as
// writers do that let a row's runs cover its padding) are left out, with a warning.
const RleCase kRleCases[] = {
    {"Rle8Runs",
     kRle8,
     4,
     {3, 1, 1, 2, 0, 0, /**/ 4, 5, 0, 0, /**/ 2, 3, 2, 4, 0, 1},
     {{3, 3, 4, 4}, {5, 5, 5, 5}, {1, 1, 1, 2}}},
    {"Rle8AbsoluteOddPadded",
     kRle8,
     4,
     {0, 3, 7, 8, 9, 0, 1, 6, 0, 0, /**/ 0, 4, 1, 2, 3, 4, 0, 0, /**/ 4, 2, 0, 1},
     {{2, 2, 2, 2}, {1, 2, 3, 4}, {7, 8, 9, 6}}},
    {"Rle8DeltaSkipsPixels",
     kRle8,
     4,
     {1, 5, 0, 2, 2, 1, 1, 6, 0, 1},
     {{0, 0, 0, 0}, {0, 0, 0, 6}, {5, 0, 0, 0}}},
    {"Rle8EarlyEndsOfLine",
     kRle8,
     4,
     {2, 7, 0, 0, 0, 0, 1, 8, 0, 1},
     {{8, 0, 0, 0}, {0, 0, 0, 0}, {7, 7, 0, 0}}},
    {"Rle8EndAfterLastEndOfLine",
     kRle8,
     4,
     {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0, 0, 1},
     {{3, 3, 3, 3}, {2, 2, 2, 2}, {1, 1, 1, 1}}},
    {"Rle8EndAtOnce", kRle8, 4, {0, 1}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    {"Rle4RunsAlternate",
     kRle4,
     5,
     {5, 0x12, 0, 0, 3, 0x34, 0, 0, 0, 1},
     {{0, 0, 0, 0, 0}, {3, 4, 3, 0, 0}, {1, 2, 1, 2, 1}}},
    {"Rle4AbsolutePadded",
     kRle4,
     5,
     {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, /**/ 0, 3, 0xAB, 0xC0, 0, 0, /**/ 1, 0xF0, 0, 1},
     {{15, 0, 0, 0, 0}, {10, 11, 12, 0, 0}, {1, 2, 3, 4, 5}}},
    {"Rle4Delta",
     kRle4,
     5,
     {0, 2, 1, 2, 2, 0x77, 0, 1},
     {{0, 7, 7, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
    {"Rle8RunPastRowEnd",
     kRle8,
     4,
     {5, 1, 0, 1},
     {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}},
     "The picture's run-length codes run past the right edge of row 2: the pixels past column 3 "
     "are left out."},
    {"Rle8AbsolutePastRowEnd",
     kRle8,
     4,
     {2, 1, 0, 3, 1, 2, 3, 0, 0, 1},
     {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 2}},
     "The picture's run-length codes run past the right edge of row 2: the pixels past column 3 "
     "are left out."},
    // Every row padded to 4 pixels by its run, the picture 3 wide.
    {"Rle8RunsOverThePadding",
     kRle8,
     3,
     {4, 1, 0, 0, /**/ 4, 2, 0, 0, /**/ 4, 3, 0, 0, /**/ 0, 1},
     {{3, 3, 3}, {2, 2, 2}, {1, 1, 1}},
     "The picture's run-length codes run past the right edge of 3 rows, from row 2 up: the "
     "pixels past column 2 are left out."},
    // Codes wholly past the end still count once for their row, and the next row is in step.
    {"Rle8CodesAfterRowEnd",
     kRle8,
     4,
     {4, 1, 2, 5, 0, 3, 6, 7, 8, 0, 0, 0, /**/ 1, 9, 0, 1},
     {{0, 0, 0, 0}, {9, 0, 0, 0}, {1, 1, 1, 1}},
     "The picture's run-length codes run past the right edge of row 2: the pixels past column 3 "
     "are left out."},
    {"Rle8UpperRowsPastRowEnd",
     kRle8,
     4,
     {4, 1, 0, 0, /**/ 5, 2, 0, 0, /**/ 6, 3, 0, 1},
     {{3, 3, 3, 3}, {2, 2, 2, 2}, {1, 1, 1, 1}},
     "The picture's run-length codes run past the right edge of 2 rows, from row 1 up: the "
     "pixels past column 3 are left out."},
    // A pixel left out has no colour to check: 16 is beyond the colour table.
    {"Rle8LeftOutIndexUnchecked",
     kRle8,
     2,
     {0, 3, 1, 2, 16, 0, 0, 1},
     {{0, 0}, {0, 0}, {1, 2}},
     "The picture's run-length codes run past the right edge of row 2: the pixels past column 1 "
     "are left out."},
    {"Rle4RunPastRowEnd",
     kRle4,
     5,
     {7, 0x12, 0, 1},
     {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 2, 1, 2, 1}},
     "The picture's run-length codes run past the right edge of row 2: the pixels past column 4 "
     "are left out."},
    // Six indexes in three bytes and their padding, then seven in four bytes without.
    {"Rle4AbsolutePastRowEnd",
     kRle4,
     5,
     {0, 6, 0x12, 0x34, 0x56, 0, 0, 0, /**/ 0, 7, 0xAB, 0xCD, 0xEF, 0x10, 0, 0, /**/ 1, 0x90, 0, 1},
     {{9, 0, 0, 0, 0}, {10, 11, 12, 13, 14}, {1, 2, 3, 4, 5}},
     "The picture's run-length codes run past the right edge of 2 rows, from row 2 up: the "
     "pixels past column 4 are left out."},
};

class BitmapRleTest : public BitmapFiles, public ::testing::WithParamInterface<RleCase> {};

TEST_P(BitmapRleTest, DecodesCodes) {
  const RleCase& c = GetParam();
  Bmp bmp;
  bmp.width = c.width;
  // The number of expected rows sets the height, so rows that the codes never reach must be listed
  // too, filled with 0.
  bmp.height = static_cast<int32_t>(c.rows.size());
  bmp.compression = c.compression;
  bmp.bits = c.compression == kRle8 ? 8 : 4;
  for (uint32_t i = 0; i < 16; ++i) bmp.palette.push_back(Rgb(20 + i, 40 + i, 60 + i));
  // The table ends at index 15. Rle8LeftOutIndexUnchecked depends on this: its index 16 would be
  // refused if it fell inside the row.
  bmp.colorsUsed = 16;
  bmp.pixels = c.codes;
  const std::unique_ptr<Picture> picture = Load(bmp.Build());
  for (int32_t y = 0; y < bmp.height; ++y) {
    for (int32_t x = 0; x < c.width; ++x) {
      EXPECT_EQ(picture->Pixel(x, y), bmp.palette[c.rows[y][x]]) << "column " << x << ", row " << y;
    }
  }
  const std::vector<std::string> none, one = {c.warning};
  // The whole list is compared, so a second warning, or one for codes that stay inside their rows,
  // fails the case.
  EXPECT_EQ(picture->Warnings(), *c.warning ? one : none);
}

INSTANTIATE_TEST_SUITE_P(Codes, BitmapRleTest, ::testing::ValuesIn(kRleCases),
                         [](const auto& info) { return info.param.name; });

// The picture's warning comes with the conversion's own, first, where the command line and the
// preview show them.
TEST_F(BitmapFiles, RowsCutShowWithTheConversionsWarnings) {
  Bmp bmp;
  bmp.width = 3;
  bmp.height = 2;
  bmp.bits = 8;
  bmp.compression = kRle8;
  bmp.palette = {kBlack, kGreen};
  // Two runs of four pixels in a picture three wide: the bottom row black, the top row green. Both
  // rows are cut, and the only land lies in the top row, which brings the fourth warning.
  bmp.pixels = {4, 0, 0, 0, 4, 1, 0, 1};
  WriteBytes(dir / "in.bmp", bmp.Build());
  RecordingReporter reporter;
  const Conversion done = Button1Click(dir / "in.bmp", dir / "out.ln2", reporter);
  std::vector<std::string> warnings;
  for (const std::string& e : reporter.events) {
    // The text after the prefix is kept; "warning:" is 8 characters long.
    if (e.rfind("warning:", 0) == 0) warnings.push_back(e.substr(8));
  }
  // The reporter must have been told exactly the warnings that the conversion returns, in the same
  // order.
  EXPECT_EQ(warnings, done.warnings);
  // The lines below index up to warnings[3], so a shorter list has to stop the test here.
  ASSERT_EQ(warnings.size(), 4u) << ::testing::PrintToString(warnings);
  EXPECT_EQ(warnings[0],
            "The picture's run-length codes run past the right edge of 2 rows, from row 1 up: the "
            "pixels past column 2 are left out.");
  EXPECT_EQ(warnings[1].rfind("The picture is 3 columns wide", 0), 0u) << warnings[1];
  EXPECT_EQ(warnings[2].rfind("The picture is 2 rows high", 0), 0u) << warnings[2];
  // Land in the top row is stored as none found.
  EXPECT_EQ(warnings[3].rfind("No land found below the top row in columns 0-2:", 0), 0u)
      << warnings[3];
  EXPECT_EQ(reporter.events.back(), "message:All done!");
  ASSERT_EQ(done.columns.size(), 3u);
  for (const ColumnRows& c : done.columns) EXPECT_EQ(c.LandRow, 0) << "land in the top row";
}

// --- damaged and unread files

struct DamagedCase {
  // `bytes` is a whole file, and `reason` the whole text after the path in the error message, as
  // Refusal returns it.
  const char* name;
  Bytes bytes;
  const char* reason;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

Bmp Rgb24(int32_t width, int32_t height) {
  Bmp b;
  b.width = width;
  b.height = height;
  // Rows are padded to a multiple of four bytes: 4 pixels take 12 bytes, so a 4 x 4 picture has
  // 48. The absolute value allows for top-down heights, and a side of 0 gives no pixels.
  b.pixels = Bytes(static_cast<size_t>((width * 3 + 3) / 4 * 4) * std::abs(height), 0x40);
  return b;
}

// The bitmap is taken by value, so a change made for one case does not reach the next one built
// from the same picture.
Bytes With(Bmp b, const std::function<void(Bmp&)>& change) {
  change(b);
  return b.Build();
}

// A 4 x 3 RLE8 (or RLE4) picture of 16 colours with the given codes.
Bytes Rle8(const Bytes& codes, uint32_t compression = kRle8) {
  // A run that overshoots leaves the column at the row's end, not beyond it.
  // RleDeltaAfterRunPastRow shows this: after a run of 6 in a row of 4, a move by 1 is reported at
  // column 5, not 7.
  Bmp b;
  b.width = 4;
  b.height = 3;
  b.bits = compression == kRle8 ? 8 : 4;
  b.compression = compression;
  b.palette.assign(16, Rgb(1, 2, 3));
  b.colorsUsed = 16;
  b.pixels = codes;
  return b.Build();
}
// In both depths the position may reach stored row 3, one above the last, but only the end code
// may follow there. Another run, literal indexes or an end of line is refused.
Bytes Rle4(const Bytes& codes) { return Rle8(codes, kRle4); }

Bytes Cut(Bytes b, size_t size) {
  // Meant for shortening: with a size above the current one, resize would append zeros instead.
  b.resize(size);
  return b;
}

const char* const kNoBitmap = "the file is not a Windows bitmap (it does not begin with \"BM\")";

std::vector<DamagedCase> DamagedCases() {
  // The file is 14 + 40 bytes of headers and 48 of pixels, 102 in all. The expected messages quote
  // these numbers, so another size here would mean changing them too.
  const Bmp good = Rgb24(4, 4);
  auto fields = [](uint16_t bits, std::vector<uint32_t> masks, uint32_t compression = 3) {
    Bmp b = Rgb24(2, 2);
    b.bits = bits;
    b.compression = compression;
    b.masks = std::move(masks);
    // 16 bytes are enough for 2 x 2 pixels at each depth used: two rows of 8 bytes at 24 and 32
    // bits, of 4 bytes at 16. A refusal therefore comes from the masks or the depth, not from a
    // lack of pixels.
    b.pixels.assign(16, 0);
    return b.Build();
  };
  // The cuts fall just short of what is needed. MasksCut keeps two of the three masks that follow
  // the 40-byte header, and PixelsCut leaves 54 + 36 + 11 = 101 bytes, one less than the whole
  // file.
  return {
      {"NotABitmap", {'h', 'e', 'l', 'l', 'o'}, kNoBitmap},
      {"Empty", {}, kNoBitmap},
      {"TwoBytes", {'B', 'M'}, "the file ends inside its header"},
      {"FileHeaderAlone",
       {0x42, 0x4d, 0x1a, 0, 0, 0, 0, 0, 0, 0, 0x1a, 0, 0, 0},
       "the file ends inside its header"},
      // The core header claiming 30802 x 65360 pixels, cut inside its bits-per-pixel field.
      {"CoreHeaderCut",
       {0x42, 0x4d, 0x9a, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
        0x00, 0x0c, 0x00, 0x00, 0x00, 0x52, 0x78, 0x50, 0xff, 0xff, 0x00, 0x0f},
       "the file ends inside its header"},
      {"InfoHeaderCut", Cut(good.Build(), 40), "the file ends inside its header"},
      {"UnknownInfoHeader", With(good, [](Bmp& b) { b.infoSize = 20; }),
       "its info header of 20 bytes is of no kind known (12, 16, 40, 52, 56, 64, 108 or 124 "
       "bytes)"},
      {"ZeroWidth", Rgb24(0, 4).Build(), "the picture is 0 x 4 pixels, so it has no pixels"},
      {"ZeroHeight", Rgb24(4, 0).Build(), "the picture is 4 x 0 pixels, so it has no pixels"},
      {"NegativeWidth", With(good, [](Bmp& b) { b.width = -4; }),
       "the picture is -4 x 4 pixels, so it has no pixels"},
      {"TooWide", With(good, [](Bmp& b) { b.width = 65536; }),
       "the picture is 65536 x 4 pixels, more than 65535 on a side"},
      {"TooTallTopDown", With(good, [](Bmp& b) { b.height = -65536; }),
       "the picture is 4 x 65536 pixels, more than 65535 on a side"},
      {"TooManyPixels",
       With(good,
            [](Bmp& b) {
              // Each side is within 65535, but the product, 67173375, is above 67108864. The file
              // still has only 48 bytes of pixels, so the size must be judged before the file's
              // length for this reason to appear.
              b.width = 65535;
              b.height = 1025;
            }),
       "the picture is 65535 x 1025 pixels, more than 67108864 in all"},
      {"ThreeBits", With(good, [](Bmp& b) { b.bits = 3; }),
       "3 bits per pixel are not possible with uncompressed pixels"},
      {"ZeroBits", With(good, [](Bmp& b) { b.bits = 0; }),
       "0 bits per pixel are not possible with uncompressed pixels"},
      {"Rle8WithFourBits",
       With(good,
            [](Bmp& b) {
              b.bits = 4;
              b.compression = kRle8;
            }),
       "4 bits per pixel are not possible with RLE8 compression"},
      {"Rle4WithEightBits",
       With(good,
            [](Bmp& b) {
              b.bits = 8;
              b.compression = kRle4;
            }),
       "8 bits per pixel are not possible with RLE4 compression"},
      {"BitFieldsWith24Bits", fields(24, {0xFF0000, 0xFF00, 0xFF}),
       "24 bits per pixel are not possible with bit fields"},
      {"EmbeddedJpeg", With(good, [](Bmp& b) { b.compression = 4; }),
       "its pixels are an embedded JPEG picture, not read here"},
      {"EmbeddedPng", With(good, [](Bmp& b) { b.compression = 5; }),
       "its pixels are an embedded PNG picture, not read here"},
      {"UnknownCompression", With(good, [](Bmp& b) { b.compression = 11; }),
       "its compression 11 is unknown"},
      {"Os2Huffman",
       With(good,
            [](Bmp& b) {
              // With another header code 3 would be read as bit fields, and one bit per pixel
              // would be refused for that instead.
              b.infoSize = 64;
              b.bits = 1;
              b.compression = 3;
            }),
       "its pixels are Huffman-coded (OS/2), not read here"},
      {"Os2Rle24",
       With(good,
            [](Bmp& b) {
              // The same code 4 in a 40-byte header is an embedded JPEG, as in EmbeddedJpeg above;
              // only the header size tells them apart.
              b.infoSize = 64;
              b.compression = 4;
            }),
       "its pixels are RLE24-coded (OS/2), not read here"},
      {"RleTopDown",
       With(Bmp{},
            [](Bmp& b) {
              b.bits = 8;
              b.compression = kRle8;
              b.height = -1;
            }),
       "its run-length coded rows are marked top-down"},
      {"MaskWithGap", fields(32, {0x00F0F000, 0xFF, 0}),
       "the red mask 0x00F0F000 is not one run of bits"},
      {"MasksShareBits", fields(16, {0xFF00, 0x0FF0, 0x000F}),
       "the red mask 0x0000FF00 and the green mask 0x00000FF0 share bits"},
      {"AlphaMaskSharesBits", fields(32, {0xFF0000, 0xFF00, 0xFF, 0x000000F0}, kAlphaBitFields),
       "the blue mask 0x000000FF and the alpha mask 0x000000F0 share bits"},
      {"MaskPast16Bits", fields(16, {0x1F, 0x3E0, 0x1FC00}),
       "the blue mask 0x0001FC00 reaches past the 16 bits of a pixel"},
      {"MasksCut", Cut(fields(16, {0xF800, 0x07E0, 0x001F}), 14 + 40 + 8),
       "the file ends inside its header"},
      {"PixelsInsideHeader", With(good, [](Bmp& b) { b.offset = 40; }),
       "its pixels would begin at byte 40, inside its header of 54 bytes"},
      {"PixelsPastEnd", With(good, [](Bmp& b) { b.offset = 100000; }),
       "its pixels would begin at byte 100000, past the end of the file of 102 bytes"},
      {"PixelsCut", Cut(good.Build(), 54 + 3 * 12 + 11),
       "the file is shorter than its picture: its 48 bytes of pixels from byte 54 end past its "
       "101 bytes"},
      {"IndexBeyondColourTable",
       With(good,
            [](Bmp& b) {
              b.bits = 8;
              b.palette = {Rgb(1, 1, 1), Rgb(2, 2, 2)};
              b.colorsUsed = 2;
              // The rows are given from the top, so the bad index is in the third list. Messages
              // about pixels count rows from the top as well, while those about deltas count
              // stored rows from the bottom.
              b.pixels =
                  PackRows(8, {{0, 1, 0, 1}, {1, 1, 1, 1}, {0, 0, 2, 0}, {0, 0, 0, 0}}, false);
            }),
       "the pixel in column 2 of row 2 has colour index 2, beyond the 2 colours of its colour "
       "table"},
      // The table would have 16 entries, but the pixels begin after 3 of them.
      {"ColourTableCutByPixels",
       With(good,
            [](Bmp& b) {
              b.bits = 4;
              b.palette = {1, 2, 3};
              b.pixels =
                  PackRows(4, {{0, 1, 2, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, false);
            }),
       "the pixel in column 3 of row 0 has colour index 3, beyond the 3 colours of its colour "
       "table"},
      // Only runs past a row's end are cut; codes that move past the picture are refused.
      {"RleDeltaPastRow", Rle8({0, 2, 5, 0, 0, 1}),
       "a delta of its run-length codes moves past the picture, to column 5 of stored row 0"},
      {"RleDeltaAfterRunPastRow", Rle8({6, 1, 0, 2, 1, 0, 0, 1}),
       "a delta of its run-length codes moves past the picture, to column 5 of stored row 0"},
      {"RleDeltaPastTop", Rle8({0, 2, 0, 4, 0, 1}),
       "a delta of its run-length codes moves past the picture, to column 0 of stored row 4"},
      {"RleDeltaToTopThenEndOfLine", Rle8({0, 2, 0, 3, 0, 0, 0, 1}),
       "its run-length codes go on past the top of the picture"},
      {"RleEndsOfLinePastTop", Rle8({0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
       "its run-length codes go on past the top of the picture"},
      {"RleRunAfterLastRow", Rle8({0, 0, 0, 0, 0, 0, 1, 1, 0, 1}),
       "its run-length codes go on past the top of the picture"},
      {"RleLongRunAfterLastRow", Rle8({0, 0, 0, 0, 0, 0, 9, 1, 0, 1}),
       "its run-length codes go on past the top of the picture"},
      {"RleAbsoluteAfterLastRow", Rle8({0, 0, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1}),
       "its run-length codes go on past the top of the picture"},
      {"Rle4DeltaPastRow", Rle4({0, 2, 5, 0, 0, 1}),
       "a delta of its run-length codes moves past the picture, to column 5 of stored row 0"},
      {"Rle4EndsOfLinePastTop", Rle4({0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
       "its run-length codes go on past the top of the picture"},
      {"Rle4LongRunAfterLastRow", Rle4({0, 0, 0, 0, 0, 0, 9, 0x12, 0, 1}),
       "its run-length codes go on past the top of the picture"},
      {"RleWithoutEnd", Rle8({4, 1, 0, 0}),
       "its run-length codes end without the code that ends the picture"},
      {"RleCutInsideAbsolute", Rle8({0, 4, 1, 2}),
       "its run-length codes end without the code that ends the picture"},
      {"RleCutInsideDelta", Rle8({0, 2, 1}),
       "its run-length codes end without the code that ends the picture"},
      {"RleIndexBeyondColourTable", Rle8({1, 3, 1, 16, 0, 1}),
       "the pixel in column 1 of row 2 has colour index 16, beyond the 16 colours of its colour "
       "table"},
      {"Rle4IndexBeyondColourTable",
       With(Bmp{},
            [](Bmp& b) {
              b.width = 4;
              b.bits = 4;
              b.compression = kRle4;
              b.palette = {1, 2};
              b.colorsUsed = 2;
              // Three literal indexes in two bytes: 1 and 0 from 0x10, then 2 from the high half
              // of 0x20. The low half of the second byte is filler and is not checked.
              b.pixels = {0, 3, 0x10, 0x20, 0, 1};
            }),
       "the pixel in column 2 of row 0 has colour index 2, beyond the 2 colours of its colour "
       "table"},
  };
}

class DamagedBitmapTest : public BitmapFiles, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedBitmapTest, RefusedWithReason) {
  // The whole text is compared, so a change of wording or of a number in a message needs the same
  // change in the cases.
  EXPECT_EQ(Refusal(GetParam().bytes), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedBitmapTest, ::testing::ValuesIn(DamagedCases()),
                         [](const auto& info) { return info.param.name; });

// The limits hold before the pixels are allocated: a header alone claiming the largest
// picture allowed is refused for want of pixels, even under run-length codes, which can
// describe it in a few bytes.
TEST_F(BitmapFiles, LargestPictureNeedsItsPixels) {
  // 65535 x 1024 is 67107840 pixels, just within the limit of 67108864, so the size itself is no
  // ground for a refusal.
  Bmp plain = Rgb24(65535, 1024);
  plain.pixels.clear();
  EXPECT_EQ(Refusal(plain.Build()).rfind("the file is shorter than its picture", 0), 0u);

  // Copied after the pixels were cleared; only the depth, the compression, the table and a few
  // codes are changed, and the same size now loads.
  Bmp rle = plain;
  rle.bits = 8;
  rle.compression = kRle8;
  rle.palette = {Rgb(9, 9, 9), Rgb(0, 0, 200)};
  rle.pixels = {0, 2, 0, 255, 2, 1, 0, 1};  // up 255 rows, two pixels of water, the end
  const std::unique_ptr<Picture> picture = Load(rle.Build());
  ASSERT_EQ(picture->Width(), 65535);
  ASSERT_EQ(picture->Height(), 1024);
  // Row 1023 is the bottom one, so a move up by 255, the most one delta can hold, ends in row 768.
  // The run of two covers columns 0 and 1, and column 2 is the first pixel after it.
  EXPECT_EQ(picture->Pixel(1, 1023 - 255), Rgb(0, 0, 200));
  EXPECT_EQ(picture->Pixel(2, 1023 - 255), Rgb(9, 9, 9));  // passed over: colour 0
  EXPECT_EQ(picture->Pixel(65534, 0), Rgb(9, 9, 9));
}

// --- bitmaps that SDL writes

class SdlBitmapTest : public TempDirTest, public ::testing::WithParamInterface<uint32_t> {};

// Red must come out in the low byte: pure blue is water and pure red land, so swapped
// channels would change the landscape.
TEST_P(SdlBitmapTest, ColoursRedInLowByte) {
  ArrayPicture picture(5, 3);
  // The set has pure red, green and blue, a mixed colour whose blue differs from its red, and
  // black, so an exchange of red and blue changes the picture.
  const uint32_t colours[5] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(100, 100, 121),
                               kBlack};
  for (int32_t x = 0; x < 5; ++x) {
    picture.Set(x, 0, colours[x]);
    // The bottom row is the top one reversed, and the middle row is left unpainted. Rows stored in
    // the wrong order or out of step would therefore not match.
    picture.Set(x, 2, colours[4 - x]);
  }
  // The parameter is the SDL pixel format the file is written in; whichever it is, the decoded
  // colours must be the same.
  SaveBitmap(picture, dir / "in.bmp", GetParam());
  const std::unique_ptr<Picture> loaded = LoadBitmap(dir / "in.bmp");
  ASSERT_EQ(loaded->Width(), 5);
  ASSERT_EQ(loaded->Height(), 3);
  for (int32_t x = 0; x < 5; ++x) {
    EXPECT_EQ(loaded->Pixel(x, 0), colours[x]) << x;
    EXPECT_EQ(loaded->Pixel(x, 1), kBlack) << x;
    EXPECT_EQ(loaded->Pixel(x, 2), colours[4 - x]) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, SdlBitmapTest,
                         ::testing::Values(SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_INDEX8),
                         [](const auto& info) {
                           std::string name = SDL_GetPixelFormatName(info.param);
                           // Keeps what follows the last underscore: SDL_PIXELFORMAT_BGR24 becomes
                           // BGR24.
                           return name.substr(name.rfind('_') + 1);
                         });

// Rows stored top-down (negative height) keep their order.
TEST_F(SdlBitmapTest, TopDownRows) {
  // As a TEST_F this runs once, outside the list of depths, so it has no parameter and must not
  // call GetParam.
  ArrayPicture picture(3, 2);
  picture.Set(0, 0, Rgb(10, 20, 30));
  picture.Set(2, 1, Rgb(200, 0, 0));
  SaveBitmap(picture, dir / "up.bmp");
  std::vector<uint8_t> bytes = ReadBytes(dir / "up.bmp");
  // In a bitmap file the offset of the pixels stands at byte 10 and the height at byte 22, both
  // little-endian.
  const int32_t offset = Le32At(bytes, 10);
  const size_t rowBytes = 12;  // 3 pixels of 3 bytes, padded to 4
  // The file must start out with a positive height, its rows bottom-up; otherwise the changes
  // below would not turn it into a top-down one.
  ASSERT_EQ(Le32At(bytes, 22), 2);
  std::vector<uint8_t> flipped = bytes;
  const int32_t minusTwo = -2;
  std::memcpy(&flipped[22], &minusTwo, 4);
  for (size_t row = 0; row < 2; ++row) {
    // The two rows change places along with the sign of the height, so the file still describes
    // the same picture. With the sign alone changed it would load upside down.
    std::copy_n(bytes.begin() + offset + row * rowBytes, rowBytes,
                flipped.begin() + offset + (1 - row) * rowBytes);
  }
  WriteBytes(dir / "down.bmp", flipped);
  const std::unique_ptr<Picture> loaded = LoadBitmap(dir / "down.bmp");
  ASSERT_EQ(loaded->Height(), 2);
  EXPECT_EQ(loaded->Pixel(0, 0), Rgb(10, 20, 30));
  EXPECT_EQ(loaded->Pixel(2, 1), Rgb(200, 0, 0));
  EXPECT_EQ(loaded->Pixel(2, 0), kBlack);
}

// --- bitmaps that ImageMagick writes

// Where an RLE8 bitmap's codes first put pixels past a row's end, and in how many rows they do;
// read here on their own, without the decoder.
struct Spill {
  std::string first;     // the code and where it stands; empty when none runs past
  int32_t firstRow = 0;  // counted from the top
  int32_t rows = 0;
};

// Walks the codes as a decoder would, but only counts columns and rows. The file must be a
// bottom-up RLE8 bitmap with a full header, which the caller asserts first. For a picture of 3 x 3
// whose rows are each one run of 4, it finds 3 rows, the first of them row 2.
Spill FindSpill(const Bytes& file) {
  const size_t offset = static_cast<size_t>(Le32At(file, 10));
  const int32_t width = Le32At(file, 18), height = Le32At(file, 22);
  Spill s;
  // `x` is the column and `r` the stored row, counted from the bottom. `lastRow` starts at -1 so
  // that a spill in stored row 0 is counted.
  int32_t x = 0, r = 0, lastRow = -1;
  // Must be called before `x` moves on, since it judges where the code begins.
  auto note = [&](size_t at, size_t length, const char* what, uint32_t count) {
    if (x + static_cast<int32_t>(count) <= width) return;
    // Several codes past the end of one row count as one row, the way the decoder's warning counts
    // them.
    if (r != lastRow) ++s.rows;
    lastRow = r;
    // Only the first code is described; later ones just add to the number of rows.
    if (!s.first.empty()) return;
    // Turns the stored row into one counted from the top: in a picture 3 rows high, stored row 0
    // is row 2.
    s.firstRow = height - 1 - r;
    s.first = std::string(what) + " of " + std::to_string(count) + " pixels from column " +
              std::to_string(x) + " of row " + std::to_string(s.firstRow) + " (of " +
              std::to_string(width) + "), bytes";
    for (size_t i = at; i < at + length && i < file.size(); ++i) {
      s.first += " " + std::to_string(file[i]);
    }
    s.first += " at byte " + std::to_string(at);
  };
  for (size_t at = offset; at + 1 < file.size();) {
    const uint32_t count = file[at], code = file[at + 1];
    if (count > 0) {
      note(at, 2, "a run", count);
      // The column is not held at the row's end, so it stays beyond the width until an end of line
      // sets it back to 0.
      x += static_cast<int32_t>(count);
      at += 2;
    } else if (code == 0) {
      x = 0;
      ++r;
      at += 2;
    } else if (code == 1) {
      break;
    } else if (code == 2) {
      // at() throws if the file ends inside a delta, where plain indexing would read past the
      // vector.
      x += file.at(at + 2);
      r += file.at(at + 3);
      at += 4;
    } else {
      note(at, 2 + code, "absolute codes", code);
      x += static_cast<int32_t>(code);
      // Literal indexes are padded to an even number: 3 of them take 2 + 3 + 1 = 6 bytes, 4 take 2
      // + 4 = 6. Without the padding every later pair would be read one byte off.
      at += 2 + code + code % 2;
    }
  }
  return s;
}

// ImageMagick's RLE8 bitmap of a world of odd width lets each row's runs cover the row's
// padding. It converts to the landscape of the same picture stored uncompressed, with the
// warning that names the rows.
class ImageMagickBitmapTest : public TempDirTest {};

TEST_F(ImageMagickBitmapTest, Rle8OfOddWidthConvertsLikeItsUncompressedPicture) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  }
  // The paths are put between single quotes in the shell command, so an apostrophe in the folder's
  // name would end the quoting early.
  ASSERT_EQ(dir.string().find('\''), std::string::npos);
  // Sky, hills of two colours, a lake, and a stretch of sky without land.
  ArrayPicture painted(kWorldWidth, kWorldHeight);
  for (int32_t x = 0; x < kWorldWidth; ++x) {
    if (x >= 2000 && x < 2010) continue;
    // The ground lies between rows 120 and 179 and changes from column to column, so a shift by
    // even one column would move the land.
    const int32_t ground = 120 + (x * 7) % 60;
    painted.Fill(x, ground, x % 2 ? kGreen : Rgb(120, 90, 60));
    if (x >= 100 && x < 300) {
      // The water reaches from row 110 down to just above the ground, in columns 100 to 299.
      for (int32_t y = 110; y < ground; ++y) painted.Set(x, y, kBlue);
    }
  }
  SaveBitmap(painted, dir / "painted.bmp");
  // Returns the command's exit status, 0 on success. Both outputs are made from the same painted
  // file with the same palette option and differ only in the compression.
  auto magick = [&](const char* compression, const char* out) {
    const std::string command = "convert '" + (dir / "painted.bmp").string() +
                                "' -type palette -compress " + compression +
                                " 'BMP3:" + (dir / out).string() + "'";
    return std::system(command.c_str());
  };
  ASSERT_EQ(magick("RLE", "rle8.bmp"), 0);
  ASSERT_EQ(magick("None", "plain.bmp"), 0);

  const Bytes rle8 = ReadBytes(dir / "rle8.bmp");
  // The fields read next lie within the first 54 bytes, so a shorter file must stop the test
  // before they are indexed.
  ASSERT_GE(rle8.size(), 54u);
  ASSERT_EQ(Le32At(rle8, 18), kWorldWidth);
  // FindSpill understands only the one-byte indexes of RLE8, so the depth and the compression have
  // to be confirmed before it runs.
  ASSERT_EQ(rle8[28], 8) << "bits per pixel";
  ASSERT_EQ(Le32At(rle8, 30), static_cast<int32_t>(kRle8)) << "compression";
  const Spill spill = FindSpill(rle8);
  // If no code ran past a row's end, there would be nothing to cut and the comparison below would
  // say nothing about cutting.
  ASSERT_FALSE(spill.first.empty()) << "ImageMagick's codes stay inside their rows";
  std::cout << "ImageMagick's first code past a row's end: " << spill.first << "; in " << spill.rows
            << " rows" << std::endl;

  const std::unique_ptr<Picture> fromRle = LoadBitmap(dir / "rle8.bmp");
  const std::unique_ptr<Picture> fromPlain = LoadBitmap(dir / "plain.bmp");
  ASSERT_EQ(fromRle->Width(), fromPlain->Width());
  ASSERT_EQ(fromRle->Height(), fromPlain->Height());
  for (int32_t y = 0; y < fromRle->Height(); ++y) {
    for (int32_t x = 0; x < fromRle->Width(); ++x) {
      // An assertion, so a mismatch stops at the first wrong pixel instead of reporting every one
      // in a large picture.
      ASSERT_EQ(fromRle->Pixel(x, y), fromPlain->Pixel(x, y)) << "column " << x << ", row " << y;
    }
  }

  // Follows the two wordings of the decoder's warning, one for a single row and one for several,
  // with numbers from FindSpill, so the decoder is compared with a separate count.
  const std::string rows = spill.rows == 1 ? "row " + std::to_string(spill.firstRow)
                                           : std::to_string(spill.rows) + " rows, from row " +
                                                 std::to_string(spill.firstRow) + " up";
  const std::string warning = "The picture's run-length codes run past the right edge of " + rows +
                              ": the pixels past column 2598 are left out.";
  RecordingReporter rleReporter, plainReporter;
  const Conversion done = Button1Click(dir / "rle8.bmp", dir / "rle8.ln2", rleReporter);
  const Conversion plain = Button1Click(dir / "plain.bmp", dir / "plain.ln2", plainReporter);
  // The same world's warnings both ways (its stretch of sky, the buildings in its lake), and
  // the cut rows' before them.
  std::vector<std::string> expected = {warning};
  expected.insert(expected.end(), plain.warnings.begin(), plain.warnings.end());
  EXPECT_EQ(done.warnings, expected);
  // The warning must reach the reporter exactly once, not once for each row.
  EXPECT_EQ(std::count(rleReporter.events.begin(), rleReporter.events.end(), "warning:" + warning),
            1);
  // The uncompressed picture has only the warnings that follow from its columns, so none comes
  // from reading the bitmap.
  EXPECT_EQ(plain.warnings, ColumnWarnings(WorldAsLoaded(plain.columns)));
  EXPECT_EQ(ReadBytes(dir / "rle8.ln2"), ReadBytes(dir / "plain.ln2"));
  // The palette kept sky, water and land apart: the lake, the hills and the stretch of sky.
  ASSERT_EQ(done.columns.size(), static_cast<size_t>(kWorldWidth));
  EXPECT_EQ(done.columns[150].WaterRow, 110);
  // 150 * 7 = 1050, which leaves 30 when divided by 60, so the ground is at row 150, under water
  // from row 110.
  EXPECT_EQ(done.columns[150].LandRow, 120 + (150 * 7) % 60);
  // A column without water has its water row equal to its land row. Column 1001 is dry, and with
  // 7007 % 60 = 47 its ground is at row 167.
  EXPECT_EQ(done.columns[1001].WaterRow, done.columns[1001].LandRow);
  EXPECT_EQ(done.columns[1001].LandRow, 120 + (1001 * 7) % 60);
  // Column 2005 lies in the unpainted stretch from 2000 to 2009; a column without land is stored
  // with land row 0.
  EXPECT_EQ(done.columns[2005].LandRow, 0);
}

}  // namespace
}  // namespace dromland2::test
