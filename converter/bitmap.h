// Windows bitmap files as pictures for the conversion, decoded by SDL2.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "convert.h"

namespace dromland2 {

// Most pixels a picture may have, so that decoding it cannot exhaust the memory:
// 65535 columns by 1024 rows fit.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;

// Loads a Windows bitmap file. Throws ConvertError naming the file and the reason when
// the file cannot be read, is no bitmap, is cut short or is too large (more than
// kMaxPictureSide on a side or kMaxPicturePixels in all).
std::unique_ptr<Picture> LoadBitmap(const std::string& path);

}  // namespace dromland2
