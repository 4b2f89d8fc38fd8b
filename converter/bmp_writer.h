// Pictures written as Windows bitmaps, for a painter to edit.
#pragma once

#include <cstdint>
#include <vector>

#include "convert.h"
#include "destination.h"

namespace dromland2 {

// The 54 bytes before the pixels of a 24-bit bottom-up bitmap of width x height pixels: the
// file header and a BITMAPINFOHEADER, uncompressed, 72 dots per inch. Throws ConvertError when
// the picture is empty or its file would exceed the format's 4 GiB.
std::vector<uint8_t> BitmapHeader(int32_t width, int32_t height);

// Writes `picture` to `file` as a 24-bit bottom-up Windows bitmap, the layout every painter
// reads: the header, then the rows from the bottom one up, 3 bytes (blue, green, red) per pixel,
// each row padded to a multiple of 4 bytes. Throws as BitmapHeader and Destination::Write do.
void WriteBitmap(const Picture& picture, Destination& file);

}  // namespace dromland2
