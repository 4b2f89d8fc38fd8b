// What the picture readers share: their error, their size limits and a picture that owns its
// pixels, and a picture from pixels decoded elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "convert.h"

namespace dromland2 {

// Most pixels a picture may have, so that decoding it cannot exhaust the memory:
// 65535 columns by 1024 rows fit.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;

// Throws the ConvertError of a picture that cannot be loaded.
[[noreturn]] void FailLoad(const std::string& path, const std::string& reason);

// Refuses a picture without pixels or beyond the limits, before anything of it is allocated.
void CheckPictureSize(const std::string& path, int64_t width, int64_t height);

// A decoded picture that owns its pixels, row after row from the top.
class BufferPicture : public Picture {
 public:
  BufferPicture(int32_t width, int32_t height, std::unique_ptr<uint32_t[]> pixels)
      : pixels_(std::move(pixels)) {
    Attach(width, height, pixels_.get(), width);
  }
  // The reader notes what it left out of the file.
  using Picture::AddWarning;

 private:
  std::unique_ptr<uint32_t[]> pixels_;
};

// A picture decoded elsewhere (the page has the browser decode a PNG): `rgba` holds `size`
// bytes, 4 for each of width x height pixels, red, green, blue and alpha, row after row from the
// top. Alpha is ignored, as the readers ignore it. Refused as CheckPictureSize refuses, and when
// `size` does not hold the pixels, naming the picture `path`.
std::unique_ptr<Picture> PictureFromRgba(const std::string& path, int64_t width, int64_t height,
                                         const uint8_t* rgba, size_t size);

}  // namespace dromland2
