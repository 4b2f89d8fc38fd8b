/*
 * Packs one picture into a byte record whose 16-bit header fields are stored low byte first.
 */
#include "picfile.h"

namespace mkdata {

std::vector<uint8_t> PictureRecord(const Image& image, int16_t headerHeight, int rows) {
  std::vector<uint8_t> rec;
  auto put16 = [&rec](int16_t v) {
    rec.push_back(static_cast<uint8_t>(v & 0xFF));
    rec.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
  };
  put16(static_cast<int16_t>(image.w - 1));
  put16(headerHeight);
  // Counts to the caller's `rows`, not the image height, so padding rows can follow the drawing.
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < image.w; ++x) rec.push_back(image.at(x, y));
  rec.push_back(0);
  rec.push_back(0);
  return rec;
}

}  // namespace mkdata
