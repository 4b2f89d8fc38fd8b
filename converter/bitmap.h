// Windows bitmap files as pictures for the conversion, decoded here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "convert.h"
#include "picture_buffer.h"

namespace dromland2 {

// Loads a Windows bitmap file: the core, OS/2 2.x, INFO and V2 to V5 headers; 1, 2, 4, 8, 16,
// 24 and 32 bits per pixel; uncompressed, RLE8, RLE4 and bit fields, rows bottom-up or top-down.
// A pixel's colour is its stored colour without alpha: a channel of fewer than 8 bits is
// widened by repeating its bits, a wider one keeps its top 8 bits. Throws ConvertError naming
// the file and the reason when the file cannot be read, is no bitmap, is of a kind not read
// (an embedded JPEG or PNG), is damaged (cut short, a colour index beyond the colour table,
// run-length codes that move past the picture or lack their end, bad bit masks) or is too
// large (more than kMaxPictureSide on a side or kMaxPicturePixels in all); nothing of the
// picture is allocated before its size is known to be within those limits. Run-length codes
// that run past a row's end are cut there, with a warning on the picture.
std::unique_ptr<Picture> LoadBitmap(const std::string& path);

}  // namespace dromland2
