/*
 * Assembles bitmap files as bytes in memory, without checking that the fields agree with each
 * other. Build fills a zeroed info header in place, gathers masks and colours behind it, and only
 * then knows where the pixels start, which the file header needs. PackRows makes stored rows that
 * can serve as the pixels field, which Build copies unchanged.
 */
#include "bitmap_bytes.h"

#include <utility>

#include "test_data.h"

namespace qav::testdata {

std::vector<uint8_t> BitmapFile::Build() const {
  std::vector<uint8_t> info(infoSize, 0);
  SetLE32(info, 0, infoSize);
  if (infoSize == 12) {
    SetLE16(info, 4, static_cast<uint32_t>(width));
    SetLE16(info, 6, static_cast<uint32_t>(height));
    SetLE16(info, 8, 1);
    SetLE16(info, 10, bits);
  } else {
    SetLE32(info, 4, static_cast<uint32_t>(width));
    SetLE32(info, 8, static_cast<uint32_t>(height));
    SetLE16(info, 12, 1);
    SetLE16(info, 14, bits);
    // The fields a header of this size has.
    const std::pair<size_t, uint32_t> fields[] = {{16, compression},
                                                  {20, static_cast<uint32_t>(pixels.size())},
                                                  {24, 2835},
                                                  {28, 2835},
                                                  {32, colorsUsed}};
    for (const auto& [at, value] : fields) {
      // A field is written only if it fits whole: a 16-byte header gets none of these, a 40-byte
      // one all five.
      if (at + 4 <= infoSize) SetLE32(info, at, value);
    }
  }
  std::vector<uint8_t> extra;
  for (size_t i = 0; i < masks.size(); ++i) {
    if (infoSize == 40) {
      PutLE32(extra, masks[i]);
    } else if (44 + 4 * i <= infoSize) {
      SetLE32(info, 40 + 4 * i, masks[i]);
    }
  }
  for (uint32_t c : palette) {
    extra.insert(extra.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                               static_cast<uint8_t>(c)});
    if (infoSize != 12) extra.push_back(0);
  }
  // With a 40-byte header and two colours this is 14 + 40 + 8 = 62. A set offset changes only the
  // stored field, not where the pixels really go.
  const uint32_t start = static_cast<uint32_t>(14 + info.size() + extra.size());
  std::vector<uint8_t> file = {'B', 'M'};
  PutLE32(file, static_cast<uint32_t>(start + pixels.size()));
  PutLE32(file, 0);
  PutLE32(file, offset < 0 ? start : static_cast<uint32_t>(offset));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), extra.begin(), extra.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

std::vector<uint8_t> PackRows(uint32_t bits, const std::vector<std::vector<uint32_t>>& rows,
                              bool topDown) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::vector<uint32_t>& row = rows[topDown ? i : rows.size() - 1 - i];
    std::vector<uint8_t> line;
    uint32_t acc = 0, used = 0;
    for (uint32_t v : row) {
      if (bits < 8) {
        // Values are not masked, so each must fit in its bits. At 4 bits, 1, 2, 3 become 0x12,
        // 0x30 and two padding bytes.
        acc = acc << bits | v;
        used += bits;
        if (used == 8) {
          line.push_back(static_cast<uint8_t>(acc));
          acc = used = 0;
        }
      } else {
        for (uint32_t b = 0; b < bits; b += 8) line.push_back(static_cast<uint8_t>(v >> b));
      }
    }
    if (used > 0) line.push_back(static_cast<uint8_t>(acc << (8 - used)));
    while (line.size() % 4 != 0) line.push_back(0);
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

}  // namespace qav::testdata
