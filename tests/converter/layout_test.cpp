// The landscape file records as the converter writes them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "landscape.h"

namespace {

// The header is two 4-byte sizes and 8 reserved bytes, an element two 1-byte heights and 6
// reserved ones; a changed type or added padding would shift the fields that follow it.
TEST(LandFileRecords, SizesAndOffsets) {
  EXPECT_EQ(sizeof(qav::tLandFileHeader), 16u);
  EXPECT_EQ(sizeof(qav::tLandFileElement), 8u);
  EXPECT_EQ(offsetof(qav::tLandFileHeader, f.Width), 0u);
  EXPECT_EQ(offsetof(qav::tLandFileHeader, f.Height), 4u);
  EXPECT_EQ(offsetof(qav::tLandFileHeader, f.Reserved), 8u);
  EXPECT_EQ(offsetof(qav::tLandFileElement, f.LandHeight), 0u);
  EXPECT_EQ(offsetof(qav::tLandFileElement, f.WaterHeight), 1u);
  EXPECT_EQ(offsetof(qav::tLandFileElement, f.Reserved), 2u);
}

struct HeaderCase {
  int32_t width, height;
  uint8_t bytes[16];
};

TEST(LandFileRecords, HeaderBytesLittleEndian) {
  // 2599 is 0x0A27, so 0x27 comes first. 0x01020304 has a different value in each byte, which
  // shows up a swap, and 65535 would read back as -1 through a signed 16-bit field.
  const HeaderCase cases[] = {
      {2599, 200, {0x27, 0x0A, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0x01020304, -2, {4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
      {65535, 1, {0xFF, 0xFF, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const HeaderCase& c : cases) {
    const qav::tLandFileHeader h = qav::MakeLandFileHeader(c.width, c.height);
    EXPECT_EQ(std::vector<uint8_t>(h.Bytes, h.Bytes + 16), std::vector<uint8_t>(c.bytes, c.bytes + 16))
        << c.width << " x " << c.height;
    EXPECT_EQ(qav::HeaderWidth(h), c.width);
    EXPECT_EQ(qav::HeaderHeight(h), c.height);
  }
}

TEST(LandFileRecords, ElementBytesView) {
  qav::tLandFileElement e;
  // The two assignments below set only two of the 8 bytes compared, so the rest must be zeroed
  // first.
  std::memset(e.Bytes, 0, sizeof e.Bytes);
  e.f.LandHeight = 150;
  e.f.WaterHeight = 120;
  EXPECT_EQ(std::vector<uint8_t>(e.Bytes, e.Bytes + 8), (std::vector<uint8_t>{150, 120, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
