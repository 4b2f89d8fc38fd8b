/*
 * Converts the header's numbers between little-endian bytes and int32_t, and limits the column
 * count the game reads. Working byte by byte gives the same result on machines of either byte
 * order.
 */
#include "landscape_file.h"

#include <algorithm>

namespace qav {

namespace {

int32_t GetLE32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

void PutLE32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

}  // namespace

int32_t tLandFileHeader::Width() const { return GetLE32(&Bytes[0]); }
int32_t tLandFileHeader::Height() const { return GetLE32(&Bytes[4]); }
void tLandFileHeader::SetWidth(int32_t width) { PutLE32(&Bytes[0], width); }
void tLandFileHeader::SetHeight(int32_t height) { PutLE32(&Bytes[4], height); }

tLandFileHeader MakeLandFileHeader(int32_t width, int32_t height) {
  tLandFileHeader h;
  h.SetWidth(width);
  h.SetHeight(height);
  return h;
}

// A width of 70000 keeps 4464 in its low 16 bits and is cut to 2599; 40000 becomes -25536 and
// gives 0.
int16_t ColumnsRead(int32_t width) {
  const int16_t count = static_cast<int16_t>(static_cast<uint16_t>(width & 0xFFFF));
  return count <= 0 ? 0 : std::min(WORLDWIDTH, count);
}

}  // namespace qav
