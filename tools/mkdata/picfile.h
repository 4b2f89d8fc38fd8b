// Picture files: equal records of Width, Height (last column and row index, int16
// little-endian), the pixel rows, and 2 tail bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprite.h"

namespace mkdata {

// One record: header (w - 1, headerHeight), `rows` rows of w pixels (picture rows beyond
// the image are transparent), then two zero bytes.
std::vector<uint8_t> PictureRecord(const Image& image, int16_t headerHeight, int rows);

}  // namespace mkdata
