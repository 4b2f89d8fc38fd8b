/*
 * Checks a picture's size and turns RGBA bytes decoded elsewhere into a picture owning its pixels,
 * with each refusal going through one function that throws an error naming the picture.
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
  // Multiplied as int64_t, after the sides are bounded: 65535 x 1024 is 67107840, just under the
  // limit of 67108864.
  if (width * height > kMaxPicturePixels) {
    FailLoad(path, "the picture is " + size + ", more than " + std::to_string(kMaxPicturePixels) +
                       " in all");
  }
}

std::unique_ptr<Picture> PictureFromRgba(const std::string& path, int64_t width, int64_t height,
                                         const uint8_t* rgba, size_t size) {
  CheckPictureSize(path, width, height);
  const size_t pixels = static_cast<size_t>(width * height);
  // Dividing avoids overflowing pixels * 4; the remainder catches 9 bytes for 2 pixels, where 9 /
  // 4 is still 2.
  if (size / 4 != pixels || size % 4 != 0) {
    FailLoad(path, std::to_string(size) + " bytes of pixels for a picture of " +
                       std::to_string(width) + " x " + std::to_string(height));
  }
  auto out = std::make_unique<uint32_t[]>(pixels);
  for (size_t i = 0; i < pixels; ++i, rgba += 4) {
    // Red lands in the lowest byte: 1, 2, 3 become 0x030201. The fourth byte is skipped, leaving
    // the top byte zero.
    out[i] = rgba[0] | (rgba[1] << 8) | (static_cast<uint32_t>(rgba[2]) << 16);
  }
  return std::make_unique<BufferPicture>(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                         std::move(out));
}

}  // namespace dromland2
