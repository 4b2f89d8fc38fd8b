// The landscape file's records: their bytes as the file holds them, on any host.
#include "landscape_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace qav {
namespace {

struct HeaderCase {
  int32_t width, height;
  std::array<uint8_t, 16> bytes;
};

TEST(LandFileHeader, WidthAndHeightAreLittleEndianWithZeroReservedBytes) {
  const HeaderCase cases[] = {
      {2599, 200, {0x27, 0x0A, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0x01020304, -2, {4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
      {65535, 1, {0xFF, 0xFF, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {INT32_MIN, INT32_MAX, {0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const HeaderCase& c : cases) {
    const tLandFileHeader h = MakeLandFileHeader(c.width, c.height);
    EXPECT_EQ(h.Bytes, c.bytes) << c.width << " x " << c.height;
    tLandFileHeader read;
    read.Bytes = c.bytes;
    EXPECT_EQ(read.Width(), c.width);
    EXPECT_EQ(read.Height(), c.height);
  }
}

TEST(LandFileHeader, ReservedBytesDoNotReachTheNumbers) {
  tLandFileHeader h = MakeLandFileHeader(7, 9);
  for (size_t i = 8; i < 16; ++i) h.Bytes[i] = 0xFF;
  EXPECT_EQ(h.Width(), 7);
  EXPECT_EQ(h.Height(), 9);
  h.SetWidth(-1);
  EXPECT_EQ(h.Height(), 9) << "Width stays in its own four bytes";
}

TEST(LandFileElement, LandThenWaterThenSixReservedBytes) {
  tLandFileElement e;
  e.SetLandHeight(150);
  e.SetWaterHeight(120);
  EXPECT_EQ(e.Bytes, (std::array<uint8_t, 8>{150, 120, 0, 0, 0, 0, 0, 0}));
  e.Bytes = {7, 255, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(e.LandHeight(), 7);
  EXPECT_EQ(e.WaterHeight(), 255);
}

// The game reads the low 16 bits of Width as a signed count, at most the world's width; zero or
// a negative count reads no column.
TEST(LandFileColumns, TheLow16BitsAsASignedCountUpToTheWorldsWidth) {
  struct Case {
    int32_t width;
    int16_t read;
  };
  const Case cases[] = {
      {0, 0},        {1, 1},          {2598, 2598},   {2599, 2599},   {2600, 2599},
      {32767, 2599}, {32768, 0},      {65535, 0},     {65536, 0},     {65536 + 5, 5},
      {-1, 0},       {-65536 + 7, 7}, {INT32_MAX, 0}, {INT32_MIN, 0}, {0x12340A27, 2599},
  };
  for (const Case& c : cases) EXPECT_EQ(ColumnsRead(c.width), c.read) << c.width;
  EXPECT_EQ(WORLDWIDTH, 2599);
  EXPECT_EQ(WORLDHEIGHT, 200);
}

}  // namespace
}  // namespace qav
