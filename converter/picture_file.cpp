/*
 * Chooses the decoder by the file's first eight bytes, whatever its extension, and closes the file
 * before a loader opens the path afresh.
 */
#include "picture_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bitmap.h"
#include "picture_buffer.h"
#include "png_picture.h"

namespace dromland2 {

std::unique_ptr<Picture> LoadPicture(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) FailLoad(path, std::strerror(errno));
  uint8_t magic[8] = {};
  const size_t got = std::fread(magic, 1, sizeof magic, f);
  std::fclose(f);
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // A file shorter than eight bytes goes to LoadBitmap.
  if (got == sizeof magic && std::memcmp(magic, kPng, sizeof kPng) == 0) return LoadPng(path);
  return LoadBitmap(path);
}

}  // namespace dromland2
