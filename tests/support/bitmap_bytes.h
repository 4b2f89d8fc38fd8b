// Windows bitmap files for tests, put together field by field: the converter's tests and the
// fuzz targets' seeds.
#pragma once

#include <cstdint>
#include <vector>

namespace qav::testdata {

struct BitmapFile {
  uint32_t infoSize = 40;  // 12 (core), 16 and 64 (OS/2), 40, 52, 56, 108, 124
  int32_t width = 1;
  int32_t height = 1;  // negative: rows top-down
  uint16_t bits = 24;
  uint32_t compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, 6 with alpha
  // Red, green, blue (and alpha) bit masks: inside headers from V2 on, after a 40-byte one.
  std::vector<uint32_t> masks;
  std::vector<uint32_t> palette;  // colour values r | g << 8 | b << 16, stored as b, g, r (and 0)
  uint32_t colorsUsed = 0;
  std::vector<uint8_t> pixels;  // as stored
  int64_t offset = -1;          // where the pixels begin; -1: right after the colour table

  // The file: its header, the info header with the fields a header of its size has (the
  // pixels' size, 2835 dots a metre), the masks and colour table, and the pixels.
  std::vector<uint8_t> Build() const;
};

// Rows of pixel values (indexes or packed pixels), given from the top, as an uncompressed
// bitmap stores them: bottom row first unless top-down, indexes leftmost in the high bits,
// wider values little-endian, each row padded to 4 bytes.
std::vector<uint8_t> PackRows(uint32_t bits, const std::vector<std::vector<uint32_t>>& rows,
                              bool topDown);

}  // namespace qav::testdata
