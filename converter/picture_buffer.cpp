/*
 * Both functions end in the same ConvertError naming the file, so a size that CheckPictureSize
 * returns from is within the limits.
 */
#include "picture_buffer.h"

namespace dromland2 {

void FailLoad(const std::string& path, const std::string& reason) {
  throw ConvertError("Cannot load picture \"" + path + "\": " + reason);
}

void CheckPictureSize(const std::string& path, int64_t width, int64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width <= 0 || height <= 0) FailLoad(path, "the picture is " + size + ", so it has no pixels");
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    FailLoad(path, "the picture is " + size + ", more than " + std::to_string(kMaxPictureSide) +
                       " on a side");
  }
  // The sides are checked first, which bounds both factors of this product. 8192 x 8192 is exactly
  // the limit and passes.
  if (width * height > kMaxPicturePixels) {
    FailLoad(path, "the picture is " + size + ", more than " + std::to_string(kMaxPicturePixels) +
                       " in all");
  }
}

}  // namespace dromland2
