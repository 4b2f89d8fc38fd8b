// Bitmap files decode to the colour values the scan expects.
#include "bitmap.h"

#include <gtest/gtest.h>

#include "support.h"

namespace dromland2::test {
namespace {

class BitmapTest : public TempDirTest, public ::testing::WithParamInterface<uint32_t> {};

// Red must come out in the low byte: pure blue is water and pure red land, so swapped
// channels would change the landscape.
TEST_P(BitmapTest, ColoursRedInLowByte) {
  ArrayPicture picture(5, 3);
  const uint32_t colours[5] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(100, 100, 121),
                               kBlack};
  for (int32_t x = 0; x < 5; ++x) {
    picture.Set(x, 0, colours[x]);
    picture.Set(x, 2, colours[4 - x]);
  }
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

INSTANTIATE_TEST_SUITE_P(Depths, BitmapTest,
                         ::testing::Values(SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_PIXELFORMAT_XRGB8888, SDL_PIXELFORMAT_INDEX8),
                         [](const auto& info) {
                           std::string name = SDL_GetPixelFormatName(info.param);
                           return name.substr(name.rfind('_') + 1);
                         });

// Rows stored top-down (negative height) pass the size check and keep their order.
TEST_F(BitmapTest, TopDownRows) {
  ArrayPicture picture(3, 2);
  picture.Set(0, 0, Rgb(10, 20, 30));
  picture.Set(2, 1, Rgb(200, 0, 0));
  SaveBitmap(picture, dir / "up.bmp");
  std::vector<uint8_t> bytes = ReadBytes(dir / "up.bmp");
  const int32_t offset = Le32At(bytes, 10);
  const size_t rowBytes = 12;  // 3 pixels of 3 bytes, padded to 4
  ASSERT_EQ(Le32At(bytes, 22), 2);
  std::vector<uint8_t> flipped = bytes;
  const int32_t minusTwo = -2;
  std::memcpy(&flipped[22], &minusTwo, 4);
  for (size_t row = 0; row < 2; ++row) {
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

// Headers that cannot be right are refused before decoding, with the reason, and at once: the
// decoder would first take the whole claimed picture from the heap.
TEST_F(BitmapTest, ImpossibleHeadersAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      // The old core header claiming 30802 x 65360 pixels, cut inside its bits-per-pixel field.
      {"core header cut at byte 25",
       {0x42, 0x4d, 0x9a, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
        0x00, 0x0c, 0x00, 0x00, 0x00, 0x52, 0x78, 0x50, 0xff, 0xff, 0x00, 0x0f},
       "the file ends inside its header"},
      {"file header alone",
       {0x42, 0x4d, 0x1a, 0, 0, 0, 0, 0, 0, 0, 0x1a, 0, 0, 0},
       "the file ends inside its header"},
      {"two bytes", {0x42, 0x4d}, "the file ends inside its header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir / "bad.bmp", c.bytes);
    try {
      LoadBitmap(dir / "bad.bmp");
      ADD_FAILURE() << "loaded";
    } catch (const ConvertError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace dromland2::test
