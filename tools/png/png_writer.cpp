#include "png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace qav {

namespace {

// `channels` bytes a pixel in libpng's `format`.
bool WriteImage(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height,
                size_t channels, png_uint_32 format, std::string& error) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * channels) {
    error = "cannot write \"" + path + "\": the picture's size does not match its pixels";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  // When the system refuses a write libpng says only "Write Error"; the system's reason is told.
  errno = 0;
  bool ok = png_image_write_to_stdio(&image, file, 0, pixels.data(), 0, nullptr) != 0 &&
            std::fflush(file) == 0;
  int reason = std::ferror(file) ? errno : 0;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (ok) return true;
  error = "cannot write \"" + path +
          "\": " + (reason != 0 ? std::strerror(reason) : std::string(image.message));
  png_image_free(&image);
  // No half picture is left behind; a device or a link named as the file stays.
  std::error_code ec;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) {
    std::filesystem::remove(path, ec);
  }
  return false;
}

}  // namespace

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              std::string& error) {
  return WriteImage(path, rgb, width, height, 3, PNG_FORMAT_RGB, error);
}

bool WritePngRgba(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                  std::string& error) {
  return WriteImage(path, rgba, width, height, 4, PNG_FORMAT_RGBA, error);
}

}  // namespace qav
