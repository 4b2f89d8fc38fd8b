#include "png_picture.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "bitmap.h"
#include "picture_buffer.h"

// The rows are decoded as bytes red, green, blue, 0 straight into the picture's 32-bit pixels.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read as little-endian");

namespace dromland2 {

namespace {

// Everything libpng's callbacks and the two reading steps share. libpng reports errors by
// longjmp, so the steps and the callbacks hold plain data only: nothing there has a destructor
// that a jump could skip.
struct PngRead {
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char error[256] = {};    // libpng's message on an error
  char warning[256] = {};  // its first warning
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int passes = 1;
  size_t rowBytes = 0;
  bool interlaced = false;
  // A palette picture is read as indexes, a byte each, and looked up here.
  bool indexed = false;
  uint32_t palette[256] = {};
  int colours = 0;
};

// Frees libpng's structures on every way out of LoadPng.
struct PngFree {
  PngRead& read;
  ~PngFree() {
    if (read.png) png_destroy_read_struct(&read.png, read.info ? &read.info : nullptr, nullptr);
  }
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
  std::snprintf(read->error, sizeof read->error, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp message) {
  auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
  if (read->warning[0] == 0) std::snprintf(read->warning, sizeof read->warning, "%s", message);
}

void OnRead(png_structp png, png_bytep data, size_t length) {
  auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, read->file) == length) return;
  png_error(png, std::ferror(read->file) ? std::strerror(errno) : "the file ends too early");
}

// Reads the chunks up to the pixels and asks for rows of red, green, blue and a zero byte: the
// stored samples, 16-bit ones cut to their top 8 bits, 1-, 2- and 4-bit gray widened by
// repeating their bits, alpha dropped. Palette pictures give a byte per index instead, looked up
// by LoadPng: libpng would make an index beyond the palette black rather than refuse it. Nothing
// that would change a colour (gamma, colour profiles, the background, transparency) is even
// read. False with the error in `read`.
bool ReadHeader(PngRead& read) {
  if (setjmp(png_jmpbuf(read.png))) return false;
  png_set_read_fn(read.png, &read, OnRead);
  png_set_user_limits(read.png, kMaxPictureSide, kMaxPictureSide);
  // Damage that libpng would only warn about (data after the pixels, a chunk of the wrong
  // length) refuses the picture too.
  png_set_benign_errors(read.png, 0);
  // Indexes beyond the palette are refused below, naming the pixel, whatever the depth.
  png_set_check_for_invalid_index(read.png, 0);
  // Every ancillary chunk is skipped unread, the transparency chunk too.
  png_set_keep_unknown_chunks(read.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static const png_byte kTransparency[] = "tRNS";
  png_set_keep_unknown_chunks(read.png, PNG_HANDLE_CHUNK_NEVER, kTransparency, 1);
  png_read_info(read.png, read.info);

  const png_byte type = png_get_color_type(read.png, read.info);
  read.indexed = type == PNG_COLOR_TYPE_PALETTE;
  if (read.indexed) {
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(read.png, read.info, &palette, &colours);
    read.colours = colours;
    for (int i = 0; i < colours && i < 256; ++i) {
      read.palette[i] =
          palette[i].red | (palette[i].green << 8) | (static_cast<uint32_t>(palette[i].blue) << 16);
    }
    png_set_packing(read.png);
  } else {
    png_set_strip_16(read.png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0) {
      png_set_expand_gray_1_2_4_to_8(read.png);
      png_set_gray_to_rgb(read.png);
    }
    if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(read.png);
    png_set_filler(read.png, 0, PNG_FILLER_AFTER);
  }
  read.passes = png_set_interlace_handling(read.png);
  png_read_update_info(read.png, read.info);

  read.width = png_get_image_width(read.png, read.info);
  read.height = png_get_image_height(read.png, read.info);
  read.rowBytes = png_get_rowbytes(read.png, read.info);
  read.interlaced = png_get_interlace_type(read.png, read.info) != PNG_INTERLACE_NONE;
  return true;
}

// Decodes the rows into `rows`, one after the other, each read.rowBytes long, then reads the
// chunks after them (the file must end properly). False with the error in `read`.
bool ReadRows(PngRead& read, png_bytep rows) {
  if (setjmp(png_jmpbuf(read.png))) return false;
  for (int pass = 0; pass < read.passes; ++pass) {
    for (png_uint_32 y = 0; y < read.height; ++y) {
      // An interlaced pass fills in its pixels of the row the earlier passes began.
      png_read_row(read.png, rows + size_t{y} * read.rowBytes, nullptr);
    }
  }
  png_read_end(read.png, nullptr);
  return true;
}

// libpng's message; a bad IHDR chunk has its reason in the warning before it.
std::string Reason(const PngRead& read) {
  std::string reason = read.error;
  if (read.warning[0] != 0 && std::strstr(read.error, "IHDR") != nullptr) {
    reason += std::string(" (") + read.warning + ")";
  }
  return reason;
}

uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The size in the header chunk, checked against the limits before libpng allocates anything
// (its own limit would refuse a side with a less telling message).
void CheckSize(const std::string& path, FILE* f) {
  uint8_t head[24];
  if (std::fread(head, 1, sizeof head, f) != sizeof head) return;  // for libpng to report
  if (std::memcmp(head + 12, "IHDR", 4) != 0) return;
  const int64_t width = Be32(head + 16), height = Be32(head + 20);
  CheckPictureSize(path, width, height);
}

struct FileClose {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

std::unique_ptr<Picture> LoadPng(const std::string& path) {
  const std::unique_ptr<FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) FailLoad(path, std::strerror(errno));
  CheckSize(path, file.get());
  std::rewind(file.get());

  PngRead read;
  read.file = file.get();
  const PngFree free{read};
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnError, OnWarning);
  if (read.png) read.info = png_create_info_struct(read.png);
  if (!read.png || !read.info) FailLoad(path, "libpng cannot start: not enough memory");
  if (!ReadHeader(read)) FailLoad(path, Reason(read));

  const int64_t pixelCount = int64_t{read.width} * read.height;
  if (read.width == 0 || read.height == 0 || read.width > kMaxPictureSide ||
      read.height > kMaxPictureSide || pixelCount > kMaxPicturePixels) {
    FailLoad(path, "the picture is " + std::to_string(read.width) + " x " +
                       std::to_string(read.height) + " pixels, beyond the limits");
  }
  // The transforms above always give 4 bytes a pixel, or 1 an index; anything else would
  // overrun the rows.
  if (read.rowBytes != size_t{read.width} * (read.indexed ? 1 : 4)) {
    FailLoad(path, "libpng decodes its rows to " + std::to_string(read.rowBytes) + " bytes, not " +
                       (read.indexed ? "1" : "4") + " a pixel");
  }
  const std::string memory = "there is not enough memory for its " + std::to_string(read.width) +
                             " x " + std::to_string(read.height) + " pixels";
  // Interlaced passes leave the pixels of later passes to them; start from black all the same.
  const size_t count = static_cast<size_t>(pixelCount);
  std::unique_ptr<uint32_t[]> pixels(read.interlaced ? new (std::nothrow) uint32_t[count]()
                                                     : new (std::nothrow) uint32_t[count]);
  if (!pixels) FailLoad(path, memory);
  if (read.indexed) {
    std::unique_ptr<uint8_t[]> indexes(new (std::nothrow) uint8_t[count]());
    if (!indexes) FailLoad(path, memory);
    if (!ReadRows(read, indexes.get())) FailLoad(path, Reason(read));
    for (size_t i = 0; i < count; ++i) {
      const uint8_t index = indexes[i];
      if (index >= read.colours) {
        FailLoad(path, "the pixel in column " + std::to_string(i % read.width) + " of row " +
                           std::to_string(i / read.width) + " has colour index " +
                           std::to_string(index) + ", beyond the " + std::to_string(read.colours) +
                           " colours of its palette");
      }
      pixels[i] = read.palette[index];
    }
  } else if (!ReadRows(read, reinterpret_cast<png_bytep>(pixels.get()))) {
    FailLoad(path, Reason(read));
  }
  return std::make_unique<BufferPicture>(static_cast<int32_t>(read.width),
                                         static_cast<int32_t>(read.height), std::move(pixels));
}

}  // namespace dromland2
