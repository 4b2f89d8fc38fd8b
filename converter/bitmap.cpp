#include "bitmap.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace dromland2 {

namespace {

[[noreturn]] void FailLoad(const std::string& path, const std::string& reason) {
  throw ConvertError("Cannot load picture \"" + path + "\": " + reason);
}

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// SDL allocates the whole picture (and the conversion a second copy) before it reads a
// pixel, so a header claiming a huge picture, or more pixels than an uncompressed file
// holds, is refused from the size fields first. Everything else about the file is for
// SDL_LoadBMP to judge.
void CheckBitmapSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) FailLoad(path, std::strerror(errno));
  uint8_t h[34] = {};
  const size_t got = std::fread(h, 1, sizeof h, f);
  struct stat st;
  const bool sized = fstat(fileno(f), &st) == 0;
  std::fclose(f);
  if (!sized || h[0] != 'B' || h[1] != 'M') return;
  // Every bitmap holds at least its file header and the old 12-byte core header. A shorter one
  // would leave the size unchecked here, and the decoder takes the whole claimed picture from
  // the heap before it sees the end of the file.
  if (got < 26) FailLoad(path, "the file ends inside its header");

  const uint32_t infoSize = Le32(h + 14);
  int64_t width, height;
  uint32_t bits = 0, compression = 0;
  if (infoSize == 12) {  // the old core header: 16-bit sizes
    width = Le16(h + 18);
    height = Le16(h + 20);
    bits = Le16(h + 24);
  } else if (infoSize >= 16) {
    width = static_cast<int32_t>(Le32(h + 18));
    height = static_cast<int32_t>(Le32(h + 22));  // negative: stored top-down
    if (height < 0) height = -height;
    if (got >= 30) bits = Le16(h + 28);
    if (infoSize >= 20 && got >= 34) compression = Le32(h + 30);
  } else {
    return;
  }
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    FailLoad(path, "the picture is " + size + ", more than " + std::to_string(kMaxPictureSide) +
                       " on a side");
  }
  if (width > 0 && width * height > kMaxPicturePixels) {
    FailLoad(path, "the picture is " + size + ", more than " + std::to_string(kMaxPicturePixels) +
                       " in all");
  }
  // Uncompressed rows (plain or with bit fields) have a known size; the file must hold them,
  // the last one without its padding.
  const bool plain = compression == 0 || compression == 3 || compression == 6;
  const bool knownBits =
      bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  if (plain && knownBits && width > 0 && height > 0) {
    const int64_t rowBytes = (width * bits + 31) / 32 * 4;
    const int64_t need = rowBytes * (height - 1) + (width * bits + 7) / 8;
    const int64_t offset = Le32(h + 10);
    if (offset + need > st.st_size) FailLoad(path, "the file is shorter than its picture");
  }
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A picture held as 32-bit pixels laid out as 0xXXBBGGRR, which is the colour value.
class SurfacePicture : public Picture {
 public:
  explicit SurfacePicture(SurfacePtr surface) : surface_(std::move(surface)) {
    Attach(surface_->w, surface_->h, static_cast<const uint32_t*>(surface_->pixels),
           surface_->pitch / 4);
  }

 private:
  SurfacePtr surface_;
};

}  // namespace

std::unique_ptr<Picture> LoadBitmap(const std::string& path) {
  CheckBitmapSize(path);
  SurfacePtr loaded(SDL_LoadBMP(path.c_str()));
  if (!loaded) FailLoad(path, SDL_GetError());
  if (loaded->w > kMaxPictureSide || loaded->h > kMaxPictureSide ||
      static_cast<int64_t>(loaded->w) * loaded->h > kMaxPicturePixels) {
    FailLoad(path, "the picture is too large");
  }
  // One layout for every bitmap depth; XBGR8888 puts red in the low byte.
  SurfacePtr converted(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_XBGR8888, 0));
  if (!converted) FailLoad(path, SDL_GetError());
  loaded.reset();
  if (SDL_MUSTLOCK(converted.get()) || converted->pitch % 4 != 0) {
    FailLoad(path, "the decoded picture cannot be read directly");
  }
  return std::make_unique<SurfacePicture>(std::move(converted));
}

}  // namespace dromland2
