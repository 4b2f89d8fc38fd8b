#include "png_writer.h"

#include <png.h>

#include <cstring>

namespace qav {

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              std::string& error) {
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    error = "cannot write \"" + path + "\": the picture's size does not match its pixels";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) return true;
  // libpng's message already holds the system's reason when a file step failed.
  error = "cannot write \"" + path + "\": " + image.message;
  png_image_free(&image);
  return false;
}

}  // namespace qav
