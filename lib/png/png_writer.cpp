/*
 * Turns 8-bit pixels into PNG files through libpng's simplified API. A picture is encoded wholly
 * in memory first, and only a finished encoding is handed on to be written, so pixels that cannot
 * be encoded never touch the disk. The exported functions differ in the channel count and format
 * they pass, and these must agree: 3 with RGB, 4 with RGBA.
 */
#include "png_writer.h"

#include <png.h>

#include <cstring>

#include "output_file.h"

namespace qav {

namespace {

// The file of `channels` bytes a pixel in libpng's `format`, in `png`; false with `error` when
// it cannot be made.
bool Encode(const std::vector<uint8_t>& pixels, int width, int height, size_t channels,
            png_uint_32 format, std::vector<uint8_t>& png, std::string& error) {
  // libpng is given no buffer length and would read past a short one, so the size must match
  // exactly: a 2 x 2 RGB picture needs 12 bytes. The signs are tested first because a negative int
  // cast to size_t becomes huge.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * channels) {
    error = "the picture's size does not match its pixels";
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // Room for the largest file the picture can make, cut to what it did make.
  png.resize(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = png.size();
  // `size` goes in as the room available and comes back as the bytes written. A row stride of 0
  // means rows packed without padding.
  if (png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr) == 0) {
    error = image.message;
    png_image_free(&image);
    png.clear();
    return false;
  }
  png.resize(size);
  return true;
}

bool WriteImage(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height,
                size_t channels, png_uint_32 format, std::string& error) {
  std::vector<uint8_t> png;
  if (!Encode(pixels, width, height, channels, format, png, error)) {
    error = "cannot write \"" + path + "\": " + error;
    return false;
  }
  try {
    qavlib::WriteFile(path, png);
    return true;
  } catch (const qavlib::WriteError& e) {
    error = e.what();
    return false;
  }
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

bool EncodePng(const std::vector<uint8_t>& rgb, int width, int height, std::vector<uint8_t>& png,
               std::string& error) {
  return Encode(rgb, width, height, 3, PNG_FORMAT_RGB, png, error);
}

}  // namespace qav
