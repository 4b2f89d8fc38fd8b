/*
 * Turns a picture into the bytes of a bitmap file and streams them to a destination. BitmapHeader
 * checks the size and builds the fixed leading bytes; WriteBitmap sends those, then every row
 * through one reused buffer. Both take the row length from RowBytes, so the sizes stated in the
 * header agree with the pixel bytes that follow. Committing the destination is left to the caller.
 */
#include "bmp_writer.h"

#include <string>

namespace dromland2 {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
constexpr int32_t kDotsPerMetre = 2835;  // 72 dots per inch

// Least significant byte first, whatever the machine's own order: 0x1234 becomes 34 12.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 2; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// Rounds up to a multiple of 4: width 5 gives 15 + 3 = 18, and 18 / 4 * 4 = 16.
int64_t RowBytes(int32_t width) { return (static_cast<int64_t>(width) * 3 + 3) / 4 * 4; }

}  // namespace

std::vector<uint8_t> BitmapHeader(int32_t width, int32_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width <= 0 || height <= 0) {
    throw ConvertError("Cannot make a bitmap of " + size + ": it needs at least one pixel");
  }
  const int64_t imageBytes = RowBytes(width) * height;
  // The limit covers header and pixels together, and is tested before the casts to 32 bits below.
  if (kPixelOffset + imageBytes > INT64_C(0xFFFFFFFF)) {
    throw ConvertError("Cannot make a bitmap of " + size + ": its file would exceed 4 GiB");
  }
  std::vector<uint8_t> v;
  v.reserve(kPixelOffset);
  v.push_back('B');
  v.push_back('M');
  Put32(v, static_cast<uint32_t>(kPixelOffset + imageBytes));
  Put32(v, 0);  // reserved
  Put32(v, kPixelOffset);
  Put32(v, kInfoHeaderSize);
  Put32(v, static_cast<uint32_t>(width));
  Put32(v, static_cast<uint32_t>(height));  // positive: the bottom row comes first
  Put16(v, 1);                              // planes
  Put16(v, 24);                             // bits per pixel
  Put32(v, 0);                              // uncompressed
  Put32(v, static_cast<uint32_t>(imageBytes));
  Put32(v, kDotsPerMetre);
  Put32(v, kDotsPerMetre);
  Put32(v, 0);  // no palette
  Put32(v, 0);
  return v;
}

void WriteBitmap(const Picture& picture, Destination& file) {
  const std::vector<uint8_t> header = BitmapHeader(picture.Width(), picture.Height());
  file.Write(header.data(), header.size());
  // One row at a time, so the picture is never held twice.
  std::vector<uint8_t> row(static_cast<size_t>(RowBytes(picture.Width())), 0);
  for (int32_t y = picture.Height() - 1; y >= 0; --y) {
    uint8_t* p = row.data();
    for (int32_t x = 0; x < picture.Width(); ++x) {
      // Red sits in the lowest byte, so 0xFF8000 goes out as FF 80 00.
      const uint32_t c = picture.Pixel(x, y);
      *p++ = static_cast<uint8_t>(c >> 16);  // blue
      *p++ = static_cast<uint8_t>(c >> 8);   // green
      *p++ = static_cast<uint8_t>(c);        // red
    }
    // Padding bytes keep the zeros the buffer was created with, as the loop stores only 3 * width
    // bytes.
    file.Write(row.data(), row.size());
  }
}

}  // namespace dromland2
