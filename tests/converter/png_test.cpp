// PNG files decode to the colour values of their stored samples, and damaged ones are refused.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap.h"
#include "picture_file.h"
#include "png_picture.h"
#include "support.h"
#include "test_data.h"

namespace dromland2::test {
namespace {

using Bytes = std::vector<uint8_t>;

// What a PNG fixture holds: rows packed as the format stores them, top row first.
struct PngImage {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int colorType = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  bool interlaced = false;
  std::vector<Bytes> rows;
  std::vector<png_color> palette;
  Bytes alphas;                               // tRNS of a palette picture
  const png_color_16* transparent = nullptr;  // tRNS of a gray or RGB picture
  bool gamma = false;                         // a gAMA chunk of 1/2.2
};

// libpng's writer; the jump target holds no object with a destructor.
bool WritePngFile(FILE* file, const PngImage& image, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_check_for_invalid_index(png, 0);  // a fixture may hold indexes beyond its palette
  png_set_IHDR(png, info, image.width, image.height, image.depth, image.colorType,
               image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!image.palette.empty()) {
    png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
  }
  if (!image.alphas.empty() || image.transparent) {
    png_set_tRNS(png, info, image.alphas.empty() ? nullptr : image.alphas.data(),
                 static_cast<int>(image.alphas.size()), image.transparent);
  }
  if (image.gamma) png_set_gAMA(png, info, 1 / 2.2);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

Bytes PngBytes(const PngImage& image) {
  std::vector<png_bytep> rows;
  for (const Bytes& row : image.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (!file) return {};
  const bool written = WritePngFile(file, image, rows.data());
  EXPECT_TRUE(written);
  Bytes bytes(static_cast<size_t>(std::ftell(file)));
  std::rewind(file);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  return bytes;
}

// Packs samples of `depth` bits into a row: high bits first, 16-bit ones big-endian.
Bytes PackSamples(const std::vector<uint32_t>& samples, int depth) {
  Bytes row;
  uint32_t acc = 0;
  int used = 0;
  for (uint32_t s : samples) {
    if (depth == 16) {
      row.insert(row.end(), {static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s)});
    } else {
      acc = acc << depth | s;
      used += depth;
      if (used == 8) {
        row.push_back(static_cast<uint8_t>(acc));
        acc = 0;
        used = 0;
      }
    }
  }
  if (used > 0) row.push_back(static_cast<uint8_t>(acc << (8 - used)));
  return row;
}

// The 8 bits a sample of `depth` bits shows: 1, 2 and 4 bits repeated (1 -> 255, 2-bit 1 ->
// 0x55, 4-bit 1 -> 0x11), 16 bits cut to their top byte.
uint32_t Eight(uint32_t sample, int depth) {
  if (depth == 16) return sample >> 8;
  return sample * (255 / ((1u << depth) - 1));
}

struct PngCase {
  const char* name;
  int colorType;
  int depth;
  bool interlaced;
};

void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

const PngCase kPngCases[] = {
    {"Gray1", PNG_COLOR_TYPE_GRAY, 1, false},
    {"Gray2", PNG_COLOR_TYPE_GRAY, 2, false},
    {"Gray4", PNG_COLOR_TYPE_GRAY, 4, false},
    {"Gray8", PNG_COLOR_TYPE_GRAY, 8, false},
    {"Gray16", PNG_COLOR_TYPE_GRAY, 16, false},
    {"GrayAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    {"GrayAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
    {"Palette1", PNG_COLOR_TYPE_PALETTE, 1, false},
    {"Palette2", PNG_COLOR_TYPE_PALETTE, 2, false},
    {"Palette4", PNG_COLOR_TYPE_PALETTE, 4, false},
    {"Palette8", PNG_COLOR_TYPE_PALETTE, 8, false},
    {"Rgb8", PNG_COLOR_TYPE_RGB, 8, false},
    {"Rgb16", PNG_COLOR_TYPE_RGB, 16, false},
    {"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {"Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
    {"Gray2Interlaced", PNG_COLOR_TYPE_GRAY, 2, true},
    {"Gray16Interlaced", PNG_COLOR_TYPE_GRAY, 16, true},
    {"Palette4Interlaced", PNG_COLOR_TYPE_PALETTE, 4, true},
    {"Rgb8Interlaced", PNG_COLOR_TYPE_RGB, 8, true},
    {"Rgba16Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
};

// Odd sizes: the interlace passes end in blocks cut short.
constexpr png_uint_32 kWidth = 13;
constexpr png_uint_32 kHeight = 9;

// A picture of the case's kind whose samples vary from pixel to pixel and channel to channel,
// with transparency (ignored) on every kind that can have it and a gamma chunk (ignored); and
// the colours it should decode to.
PngImage Fixture(const PngCase& c, std::vector<uint32_t>& colours) {
  PngImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.colorType = c.colorType;
  image.depth = c.depth;
  image.interlaced = c.interlaced;
  image.gamma = true;
  const bool palette = c.colorType == PNG_COLOR_TYPE_PALETTE;
  const int channels = palette                                    ? 1
                       : c.colorType == PNG_COLOR_TYPE_GRAY       ? 1
                       : c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                       : c.colorType == PNG_COLOR_TYPE_RGB        ? 3
                                                                  : 4;
  const uint32_t top = (1u << c.depth) - 1;
  if (palette) {
    for (uint32_t i = 0; i <= top; ++i) {
      image.palette.push_back(
          {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)});
      image.alphas.push_back(static_cast<png_byte>(i % 2 ? 0 : 128));
    }
  }
  static const png_color_16 kTransparent = {0, 1, 1, 1, 1};
  if (c.colorType == PNG_COLOR_TYPE_GRAY || c.colorType == PNG_COLOR_TYPE_RGB) {
    image.transparent = &kTransparent;
  }
  for (png_uint_32 y = 0; y < kHeight; ++y) {
    std::vector<uint32_t> samples;
    for (png_uint_32 x = 0; x < kWidth; ++x) {
      uint32_t s[4];
      for (int ch = 0; ch < channels; ++ch) {
        s[ch] = ((x * 37 + y * 91 + ch * 53) * 263 + x * y) % (top + 1);
        samples.push_back(s[ch]);
      }
      if (palette) {
        const png_color& p = image.palette[s[0]];
        colours.push_back(Rgb(p.red, p.green, p.blue));
      } else if (channels <= 2) {
        const uint32_t g = Eight(s[0], c.depth);
        colours.push_back(Rgb(g, g, g));
      } else {
        colours.push_back(Rgb(Eight(s[0], c.depth), Eight(s[1], c.depth), Eight(s[2], c.depth)));
      }
    }
    image.rows.push_back(PackSamples(samples, c.depth));
  }
  return image;
}

class PngFiles : public TempDirTest {
 protected:
  // The reason a load of `bytes` was refused with; empty when it loaded.
  std::string Refusal(const Bytes& bytes) {
    WriteBytes(dir / "bad.png", bytes);
    try {
      LoadPng(dir / "bad.png");
    } catch (const ConvertError& e) {
      const std::string start = "Cannot load picture \"" + (dir / "bad.png").string() + "\": ";
      const std::string text = e.what();
      EXPECT_EQ(text.rfind(start, 0), 0u) << text;
      return text.substr(std::min(text.size(), start.size()));
    }
    return "";
  }
};

class PngKindTest : public PngFiles, public ::testing::WithParamInterface<PngCase> {};

TEST_P(PngKindTest, DecodesStoredSamples) {
  std::vector<uint32_t> colours;
  WriteBytes(dir / "in.png", PngBytes(Fixture(GetParam(), colours)));
  // Through the dispatch on the file's first bytes, whatever the name says.
  std::filesystem::rename(dir / "in.png", dir / "in.bmp");
  const std::unique_ptr<Picture> picture = LoadPicture(dir / "in.bmp");
  ASSERT_EQ(picture->Width(), static_cast<int32_t>(kWidth));
  ASSERT_EQ(picture->Height(), static_cast<int32_t>(kHeight));
  for (int32_t y = 0; y < picture->Height(); ++y) {
    for (int32_t x = 0; x < picture->Width(); ++x) {
      EXPECT_EQ(picture->Pixel(x, y), colours[static_cast<size_t>(y) * kWidth + x])
          << "column " << x << ", row " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngKindTest, ::testing::ValuesIn(kPngCases),
                         [](const auto& info) { return info.param.name; });

// --- damaged files

void PutBe32(Bytes& b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Where the chunk `type` begins (its length field).
size_t ChunkAt(const Bytes& png, const char* type) {
  for (size_t at = 8; at + 8 <= png.size();) {
    const uint32_t length =
        static_cast<uint32_t>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
    if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
    at += 12 + length;
  }
  ADD_FAILURE() << "no " << type;
  return 0;
}

// Sets byte `offset` of the chunk's data and mends its CRC, so that only the value is wrong.
Bytes Patched(Bytes png, const char* type, size_t offset, uint8_t value) {
  const size_t at = ChunkAt(png, type);
  const uint32_t length =
      static_cast<uint32_t>(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
  png.at(at + 8 + offset) = value;
  PutBe32(png, at + 8 + length, qav::testdata::Crc32(&png[at + 4], 4 + length));
  return png;
}

// IHDR's width and height, CRC mended.
Bytes Sized(Bytes png, uint32_t width, uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png = Patched(png, "IHDR", i, static_cast<uint8_t>(width >> (24 - 8 * i)));
    png = Patched(png, "IHDR", 4 + i, static_cast<uint8_t>(height >> (24 - 8 * i)));
  }
  return png;
}

struct DamagedPng {
  const char* name;
  Bytes bytes;
  const char* reason;
};

void PrintTo(const DamagedPng& c, std::ostream* os) { *os << c.name; }

std::vector<DamagedPng> DamagedPngs() {
  std::vector<uint32_t> colours;
  const Bytes good = PngBytes(Fixture({"Rgb8", PNG_COLOR_TYPE_RGB, 8, false}, colours));
  const size_t idat = ChunkAt(good, "IDAT");
  const uint32_t idatLength = static_cast<uint32_t>(good[idat] << 24 | good[idat + 1] << 16 |
                                                    good[idat + 2] << 8 | good[idat + 3]);
  Bytes crc = good;  // the pixels intact, their checksum wrong
  crc.at(idat + 8 + idatLength) ^= 0x40;
  Bytes flipped = good;  // a bit of the compressed pixels flipped
  flipped.at(idat + 10) ^= 0x40;

  // A palette of two colours, a pixel of index 2.
  PngImage twoColours;
  twoColours.width = 3;
  twoColours.height = 1;
  twoColours.colorType = PNG_COLOR_TYPE_PALETTE;
  twoColours.palette = {{1, 2, 3}, {4, 5, 6}};
  twoColours.rows = {{0, 1, 2}};
  PngImage twoColours4Bit = twoColours;
  twoColours4Bit.depth = 4;
  twoColours4Bit.rows = {{0x01, 0x20}};

  const Bytes signature(good.begin(), good.begin() + 8);
  Bytes headless = signature;
  headless.insert(headless.end(), good.begin() + static_cast<ptrdiff_t>(idat), good.end());
  return {
      {"CrcError", crc, "IDAT: CRC error"},
      {"BitFlipped", flipped, "IDAT: invalid distance too far back"},
      {"CutInsidePixels", Bytes(good.begin(), good.begin() + idat + 30), "the file ends too early"},
      {"CutBeforeEnd", Bytes(good.begin(), good.end() - 12), "the file ends too early"},
      {"SignatureOnly", signature, "the file ends too early"},
      {"BitDepth3", Patched(good, "IHDR", 8, 3), "Invalid IHDR data (Invalid bit depth in IHDR)"},
      {"ColourType5", Patched(good, "IHDR", 9, 5),
       "Invalid IHDR data (Invalid color type in IHDR)"},
      {"BadDeflateData", Patched(good, "IDAT", 0, 0xFF), "IDAT: invalid window size (libpng)"},
      {"IndexBeyondPalette4Bit", PngBytes(twoColours4Bit),
       "the pixel in column 2 of row 0 has colour index 2, beyond the 2 colours of its palette"},
      {"IndexBeyondPalette", PngBytes(twoColours),
       "the pixel in column 2 of row 0 has colour index 2, beyond the 2 colours of its palette"},
      {"ZeroWidth", Sized(good, 0, 9), "the picture is 0 x 9 pixels, so it has no pixels"},
      {"TooWide", Sized(good, 65536, 9),
       "the picture is 65536 x 9 pixels, more than 65535 on a side"},
      {"TooManyPixels", Sized(good, 65535, 1025),
       "the picture is 65535 x 1025 pixels, more than 67108864 in all"},
      {"NoHeaderChunk", headless, "IDAT: Missing IHDR before IDAT"},
  };
}

class DamagedPngTest : public PngFiles, public ::testing::WithParamInterface<DamagedPng> {};

TEST_P(DamagedPngTest, RefusedWithReason) {
  EXPECT_EQ(Refusal(GetParam().bytes), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPngTest, ::testing::ValuesIn(DamagedPngs()),
                         [](const auto& info) { return info.param.name; });

// A file that is not there, or not a file, is refused with the system's reason.
TEST_F(PngFiles, UnreadableFiles) {
  EXPECT_NE(Refusal({}).find("the file ends too early"), std::string::npos);
  try {
    LoadPng(dir / "none.png");
    ADD_FAILURE() << "loaded";
  } catch (const ConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace dromland2::test
