/*
 * Serialises a picture into one byte vector in memory: a 14-byte file header, a 40-byte info
 * header, then the pixels, with multi-byte fields least significant byte first.
 */
#include "bmp.h"

namespace mkdata {

std::vector<uint8_t> EncodeBmp(const Picture24& pic) {
  // Adding 3 and clearing the low two bits rounds up to a multiple of 4: 5 pixels need 15 bytes
  // and get 16, 4 pixels need 12 and stay at 12.
  const uint32_t rowBytes = (static_cast<uint32_t>(pic.w) * 3 + 3) & ~3u;
  const uint32_t dataSize = rowBytes * static_cast<uint32_t>(pic.h);
  const uint32_t offset = 14 + 40;
  std::vector<uint8_t> out;
  out.reserve(offset + dataSize);
  auto put16 = [&out](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  out.push_back('B');
  out.push_back('M');
  put32(offset + dataSize);
  put32(0);
  put32(offset);
  put32(40);  // BITMAPINFOHEADER
  put32(static_cast<uint32_t>(pic.w));
  put32(static_cast<uint32_t>(pic.h));  // positive: bottom-up
  put16(1);
  put16(24);
  put32(0);  // no compression
  put32(dataSize);
  put32(2835);  // 72 dpi
  put32(2835);
  put32(0);
  put32(0);
  // The positive height in the header promises the lowest row first.
  for (int y = pic.h - 1; y >= 0; --y) {
    for (int x = 0; x < pic.w; ++x) {
      const Rgb8& c = pic.at(x, y);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (uint32_t p = static_cast<uint32_t>(pic.w) * 3; p < rowBytes; ++p) out.push_back(0);
  }
  return out;
}

}  // namespace mkdata
