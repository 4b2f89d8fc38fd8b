#include "bitmap.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "picture_buffer.h"

namespace dromland2 {

namespace {

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

struct FileClose {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileClose>;

// Reads exactly `n` bytes; a short read is the end of the file or a read error.
void ReadExactly(const std::string& path, FILE* f, uint8_t* to, size_t n, const char* endReason) {
  if (std::fread(to, 1, n, f) == n) return;
  if (std::ferror(f)) FailLoad(path, std::strerror(errno));
  FailLoad(path, endReason);
}

std::unique_ptr<uint32_t[]> AllocatePixels(const std::string& path, int32_t width, int32_t height) {
  uint32_t* pixels = new (std::nothrow) uint32_t[static_cast<size_t>(width) * height];
  if (!pixels) {
    FailLoad(path, "there is not enough memory for its " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels");
  }
  return std::unique_ptr<uint32_t[]>(pixels);
}

// The compressions a bitmap header names.
enum : uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6,
};

// The OS/2 2.x headers: 16 bytes (sizes, planes and depth only) or 64.
bool IsOs2(uint32_t infoSize) { return infoSize == 16 || infoSize == 64; }

const char* CompressionName(uint32_t compression) {
  switch (compression) {
    case kRgb: return "uncompressed pixels";
    case kRle8: return "RLE8 compression";
    case kRle4: return "RLE4 compression";
    case kBitFields: return "bit fields";
    default: return "alpha bit fields";
  }
}

// One colour channel of bit-field pixels: (pixel >> shift) & mask indexes `widen`, which gives
// the 8-bit value. A narrower channel is widened by repeating its bits from the top (5-bit v
// becomes v << 3 | v >> 2, 1 bit becomes 0 or 255); of a wider one the shift leaves the top
// 8 bits; an empty mask gives 0.
struct Channel {
  uint32_t shift = 0;
  uint32_t mask = 0;
  uint8_t widen[256] = {};
};

Channel MakeChannel(uint32_t bitMask) {
  Channel c;
  if (bitMask == 0) return c;
  const int low = __builtin_ctz(bitMask);
  const int bits = __builtin_popcount(bitMask);
  if (bits >= 8) {
    c.shift = static_cast<uint32_t>(low + bits - 8);
    c.mask = 0xFF;
    for (uint32_t v = 0; v < 256; ++v) c.widen[v] = static_cast<uint8_t>(v);
    return c;
  }
  c.shift = static_cast<uint32_t>(low);
  c.mask = (1u << bits) - 1;
  for (uint32_t v = 0; v <= c.mask; ++v) {
    uint32_t wide = 0;
    for (int at = 8 - bits; at > -bits; at -= bits) wide |= at >= 0 ? v << at : v >> -at;
    c.widen[v] = static_cast<uint8_t>(wide);
  }
  return c;
}

// What the header says about the picture and its pixels.
struct Header {
  int32_t width = 0;
  int32_t height = 0;  // rows, whichever way they are stored
  bool topDown = false;
  uint32_t bits = 0;
  uint32_t compression = kRgb;
  uint32_t masks[4] = {};  // red, green, blue, alpha of 16- and 32-bit pixels
  uint32_t offset = 0;     // where the pixel data begins
  // The colour table of indexed pixels, as colour values; 256 entries, `colours` of them real.
  uint32_t palette[256] = {};
  uint32_t colours = 0;
};

// Checks the bit masks: each one run of bits, within the pixel, no two sharing a bit.
void CheckMasks(const std::string& path, const Header& h) {
  static const char* const kNames[4] = {"red", "green", "blue", "alpha"};
  for (int i = 0; i < 4; ++i) {
    const uint32_t m = h.masks[i];
    if (m == 0) continue;
    const uint32_t run = m >> __builtin_ctz(m);
    if ((run & (run + 1)) != 0) {
      FailLoad(path,
               std::string("the ") + kNames[i] + " mask " + Hex(m) + " is not one run of bits");
    }
    if (h.bits == 16 && m > 0xFFFF) {
      FailLoad(path, std::string("the ") + kNames[i] + " mask " + Hex(m) +
                         " reaches past the 16 bits of a pixel");
    }
    for (int j = 0; j < i; ++j) {
      if ((h.masks[j] & m) != 0) {
        FailLoad(path, std::string("the ") + kNames[j] + " mask " + Hex(h.masks[j]) + " and the " +
                           kNames[i] + " mask " + Hex(m) + " share bits");
      }
    }
  }
}

// Reads the header from the file's first `got` bytes (the whole file when it is shorter than the
// buffer) and checks everything it says before a pixel is touched.
Header ParseHeader(const std::string& path, const uint8_t* bytes, size_t got, uint64_t fileSize) {
  if (got < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
    FailLoad(path, "the file is not a Windows bitmap (it does not begin with \"BM\")");
  }
  const char* const kCut = "the file ends inside its header";
  if (got < 18) FailLoad(path, kCut);
  const uint32_t infoSize = Le32(bytes + 14);
  const bool core = infoSize == 12;
  if (!core && !IsOs2(infoSize) && infoSize != 40 && infoSize != 52 && infoSize != 56 &&
      infoSize != 108 && infoSize != 124) {
    FailLoad(path, "its info header of " + std::to_string(infoSize) +
                       " bytes is of no kind known (12, 16, 40, 52, 56, 64, 108 or 124 bytes)");
  }
  size_t headerEnd = 14 + infoSize;
  if (got < headerEnd) FailLoad(path, kCut);
  const uint8_t* info = bytes + 14;

  Header h;
  int64_t width, height;
  uint32_t colours = 0;
  if (core) {  // 16-bit sizes, rows always bottom-up
    width = Le16(info + 4);
    height = Le16(info + 6);
    h.bits = Le16(info + 10);
  } else {
    width = static_cast<int32_t>(Le32(info + 4));
    height = static_cast<int32_t>(Le32(info + 8));
    h.bits = Le16(info + 14);
    if (infoSize > 16) h.compression = Le32(info + 16);
    if (infoSize > 16) colours = Le32(info + 32);
  }
  if (height < 0) {
    h.topDown = true;
    height = -height;
  }
  CheckPictureSize(path, width, height);
  h.width = static_cast<int32_t>(width);
  h.height = static_cast<int32_t>(height);

  if (IsOs2(infoSize)) {  // OS/2 numbers its compressions beyond RLE4 differently
    if (h.compression == 3) FailLoad(path, "its pixels are Huffman-coded (OS/2), not read here");
    if (h.compression == 4) FailLoad(path, "its pixels are RLE24-coded (OS/2), not read here");
  }
  if (!IsOs2(infoSize) && h.compression == kJpeg) {
    FailLoad(path, "its pixels are an embedded JPEG picture, not read here");
  }
  if (!IsOs2(infoSize) && h.compression == kPng) {
    FailLoad(path, "its pixels are an embedded PNG picture, not read here");
  }
  if (h.compression > (IsOs2(infoSize) ? kRle4 : kAlphaBitFields)) {
    FailLoad(path, "its compression " + std::to_string(h.compression) + " is unknown");
  }
  bool bitsFit;
  switch (h.compression) {
    case kRgb:
      bitsFit = h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8 || h.bits == 16 ||
                h.bits == 24 || h.bits == 32;
      break;
    case kRle8: bitsFit = h.bits == 8; break;
    case kRle4: bitsFit = h.bits == 4; break;
    default: bitsFit = h.bits == 16 || h.bits == 32; break;
  }
  if (!bitsFit) {
    FailLoad(path, std::to_string(h.bits) + " bits per pixel are not possible with " +
                       CompressionName(h.compression));
  }
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  if (rle && h.topDown) FailLoad(path, "its run-length coded rows are marked top-down");

  if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    if (infoSize == 40) {  // the masks follow the header
      const size_t count = h.compression == kAlphaBitFields ? 4 : 3;
      if (got < headerEnd + 4 * count) FailLoad(path, kCut);
      for (size_t i = 0; i < count; ++i) h.masks[i] = Le32(bytes + headerEnd + 4 * i);
      headerEnd += 4 * count;
    } else {  // inside the header: red, green, blue from V2 on, alpha from V3 on
      for (uint32_t i = 0; i < 4 && 44 + 4 * i <= infoSize; ++i) {
        h.masks[i] = Le32(info + 40 + 4 * i);
      }
    }
  } else if (h.bits == 16) {  // 5-5-5
    h.masks[0] = 0x7C00;
    h.masks[1] = 0x03E0;
    h.masks[2] = 0x001F;
  } else if (h.bits == 32) {  // 8-8-8, the top byte unused
    h.masks[0] = 0x00FF0000;
    h.masks[1] = 0x0000FF00;
    h.masks[2] = 0x000000FF;
  }
  CheckMasks(path, h);

  h.offset = Le32(bytes + 10);
  if (h.offset < headerEnd) {
    FailLoad(path, "its pixels would begin at byte " + std::to_string(h.offset) +
                       ", inside its header of " + std::to_string(headerEnd) + " bytes");
  }
  if (h.offset > fileSize) {
    FailLoad(path, "its pixels would begin at byte " + std::to_string(h.offset) +
                       ", past the end of the file of " + std::to_string(fileSize) + " bytes");
  }

  if (h.bits <= 8) {
    // biClrUsed entries, or all that the depth can index; only as many as the room before the
    // pixels holds (the pixels' indexes are checked against what remains).
    const uint32_t reachable = 1u << h.bits;
    if (core || colours == 0 || colours > reachable) colours = reachable;
    const uint32_t entry = core ? 3 : 4;
    colours = std::min<uint32_t>(colours, (h.offset - headerEnd) / entry);
    // The room ends within the file, so only a file cut while read gets here.
    if (got < headerEnd + colours * entry) FailLoad(path, "the file ends inside its colour table");
    for (uint32_t i = 0; i < colours; ++i) {
      const uint8_t* c = bytes + headerEnd + i * entry;
      h.palette[i] = c[2] | (c[1] << 8) | (static_cast<uint32_t>(c[0]) << 16);
    }
    h.colours = colours;
  }
  return h;
}

// The index of pixel x of a packed row of `bits`-bit indexes, leftmost in the high bits.
uint32_t IndexAt(const uint8_t* row, uint32_t bits, int32_t x) {
  const int32_t perByte = 8 / static_cast<int32_t>(bits);
  const int shift = static_cast<int>(8 - bits - bits * static_cast<uint32_t>(x % perByte));
  return (row[x / perByte] >> shift) & ((1u << bits) - 1);
}

// Colours of one row of indexes; returns the first column whose index is beyond the colour
// table, or `width`.
template <uint32_t kBits>
int32_t IndexedRow(const uint8_t* src, int32_t width, const Header& h, uint32_t* out) {
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t i = IndexAt(src, kBits, x);
    if (i >= h.colours) return x;
    out[x] = h.palette[i];
  }
  return width;
}

[[noreturn]] void FailIndex(const std::string& path, const Header& h, int32_t x, int32_t y,
                            uint32_t index) {
  FailLoad(path, "the pixel in column " + std::to_string(x) + " of row " + std::to_string(y) +
                     " has colour index " + std::to_string(index) + ", beyond the " +
                     std::to_string(h.colours) + " colours of its colour table");
}

// Uncompressed and bit-field pixels: rows padded to 4 bytes, the last one perhaps without its
// padding.
std::unique_ptr<Picture> DecodeRows(const std::string& path, FILE* f, uint64_t fileSize,
                                    const Header& h) {
  const uint64_t rowBits = static_cast<uint64_t>(h.width) * h.bits;
  const size_t rowBytes = static_cast<size_t>((rowBits + 31) / 32 * 4);
  const uint64_t need = static_cast<uint64_t>(rowBytes) * (h.height - 1) + (rowBits + 7) / 8;
  if (h.offset + need > fileSize) {
    FailLoad(path, "the file is shorter than its picture: its " + std::to_string(need) +
                       " bytes of pixels from byte " + std::to_string(h.offset) + " end past its " +
                       std::to_string(fileSize) + " bytes");
  }

  Channel red, green, blue;
  std::vector<uint32_t> colour16;  // every 16-bit pixel's colour
  const bool plain32 = h.bits == 32 && h.masks[0] == 0x00FF0000 && h.masks[1] == 0x0000FF00 &&
                       h.masks[2] == 0x000000FF;
  if (h.bits == 16 || h.bits == 32) {
    red = MakeChannel(h.masks[0]);
    green = MakeChannel(h.masks[1]);
    blue = MakeChannel(h.masks[2]);
  }
  if (h.bits == 16) {
    colour16.resize(65536);
    for (uint32_t p = 0; p < 65536; ++p) {
      colour16[p] = red.widen[(p >> red.shift) & red.mask] |
                    (green.widen[(p >> green.shift) & green.mask] << 8) |
                    (static_cast<uint32_t>(blue.widen[(p >> blue.shift) & blue.mask]) << 16);
    }
  }

  std::unique_ptr<uint32_t[]> pixels = AllocatePixels(path, h.width, h.height);
  if (std::fseek(f, static_cast<long>(h.offset), SEEK_SET) != 0) {
    FailLoad(path, std::strerror(errno));
  }
  // Rows are read some hundred kilobytes at a time: a read a row would cost more than decoding.
  const int32_t blockRows =
      static_cast<int32_t>(std::clamp<size_t>((size_t{1} << 18) / rowBytes, 1, h.height));
  const std::unique_ptr<uint8_t[]> block(new uint8_t[static_cast<size_t>(blockRows) * rowBytes]);
  const char* const kCut = "the file ends inside its pixels";
  for (int32_t first = 0; first < h.height; first += blockRows) {
    const int32_t rows = std::min(blockRows, h.height - first);
    const bool last = first + rows == h.height;
    ReadExactly(path, f, block.get(),
                static_cast<size_t>(rows - 1) * rowBytes +
                    (last ? static_cast<size_t>((rowBits + 7) / 8) : rowBytes),
                kCut);
    for (int32_t r = first; r < first + rows; ++r) {
      const int32_t y = h.topDown ? r : h.height - 1 - r;
      uint32_t* out = pixels.get() + static_cast<size_t>(y) * h.width;
      const uint8_t* s = block.get() + static_cast<size_t>(r - first) * rowBytes;
      int32_t good = h.width;
      switch (h.bits) {
        case 1: good = IndexedRow<1>(s, h.width, h, out); break;
        case 2: good = IndexedRow<2>(s, h.width, h, out); break;
        case 4: good = IndexedRow<4>(s, h.width, h, out); break;
        case 8: good = IndexedRow<8>(s, h.width, h, out); break;
        case 16:
          for (int32_t x = 0; x < h.width; ++x) out[x] = colour16[Le16(s + 2 * x)];
          break;
        case 24:  // blue, green, red
          for (int32_t x = 0; x < h.width; ++x) {
            out[x] = s[3 * x + 2] | (s[3 * x + 1] << 8) | (static_cast<uint32_t>(s[3 * x]) << 16);
          }
          break;
        default:
          if (plain32) {  // blue, green, red, unused
            for (int32_t x = 0; x < h.width; ++x) {
              out[x] = s[4 * x + 2] | (s[4 * x + 1] << 8) | (static_cast<uint32_t>(s[4 * x]) << 16);
            }
          } else {
            for (int32_t x = 0; x < h.width; ++x) {
              const uint32_t p = Le32(s + 4 * x);
              out[x] = red.widen[(p >> red.shift) & red.mask] |
                       (green.widen[(p >> green.shift) & green.mask] << 8) |
                       (static_cast<uint32_t>(blue.widen[(p >> blue.shift) & blue.mask]) << 16);
            }
          }
          break;
      }
      if (good < h.width) FailIndex(path, h, good, y, IndexAt(s, h.bits, good));
    }
  }
  return std::make_unique<BufferPicture>(h.width, h.height, std::move(pixels));
}

// The run-length codes from the pixel data's start, read in blocks.
class CodeReader {
 public:
  CodeReader(const std::string& path, FILE* f) : path_(path), f_(f), block_(1 << 16) {}
  uint8_t Next() {
    if (at_ == end_) {
      end_ = std::fread(block_.data(), 1, block_.size(), f_);
      at_ = 0;
      if (end_ == 0) {
        if (std::ferror(f_)) FailLoad(path_, std::strerror(errno));
        FailLoad(path_, "its run-length codes end without the code that ends the picture");
      }
    }
    return block_[at_++];
  }

 private:
  const std::string& path_;
  FILE* f_;
  std::vector<uint8_t> block_;
  size_t at_ = 0;
  size_t end_ = 0;
};

// RLE8 and RLE4 codes, rows bottom-up. Pixels that the codes pass over (a delta, the rest of a
// row at an end of line, the rest of the picture at its end) take colour index 0, as the
// background of the picture; a picture without a colour table leaves them black. Writers that
// let a row's runs cover its padding put pixels past its end: those are left out, as other
// readers do, with one warning for the picture.
std::unique_ptr<Picture> DecodeRle(const std::string& path, FILE* f, const Header& h) {
  const bool four = h.compression == kRle4;
  std::unique_ptr<uint32_t[]> pixels = AllocatePixels(path, h.width, h.height);
  std::fill_n(pixels.get(), static_cast<size_t>(h.width) * h.height,
              h.colours > 0 ? h.palette[0] : 0);
  if (std::fseek(f, static_cast<long>(h.offset), SEEK_SET) != 0) {
    FailLoad(path, std::strerror(errno));
  }
  CodeReader in(path, f);
  // The position: column x of stored row r (0 is the bottom row); r == height after the last
  // row's end of line.
  int32_t x = 0, r = 0;
  // Rows whose codes ran past their end: how many, and the first met (the lowest), numbered
  // from the top as the picture's rows are.
  int32_t spilledRows = 0, firstSpilled = 0, lastSpilledR = -1;
  // How many of `count` pixels from column x lie inside the row.
  auto inRow = [&](uint32_t count) -> uint32_t {
    if (r >= h.height) FailLoad(path, "its run-length codes go on past the top of the picture");
    const uint32_t room = static_cast<uint32_t>(h.width - x);
    if (count <= room) return count;
    if (r != lastSpilledR) {
      if (spilledRows++ == 0) firstSpilled = h.height - 1 - r;
      lastSpilledR = r;
    }
    return room;
  };
  auto put = [&](uint32_t index) {
    const int32_t y = h.height - 1 - r;
    if (index >= h.colours) FailIndex(path, h, x, y, index);
    pixels[static_cast<size_t>(y) * h.width + x] = h.palette[index];
    ++x;
  };
  for (;;) {
    const uint32_t count = in.Next();
    const uint32_t code = in.Next();
    if (count > 0) {  // a run of one index, or of two alternating ones
      const uint32_t n = inRow(count);
      for (uint32_t i = 0; i < n; ++i) put(four ? (i % 2 ? code & 15 : code >> 4) : code);
    } else if (code == 0) {  // end of line
      x = 0;
      if (++r > h.height) {
        FailLoad(path, "its run-length codes go on past the top of the picture");
      }
    } else if (code == 1) {  // end of picture
      break;
    } else if (code == 2) {  // delta: right and up
      const int32_t dx = in.Next();
      const int32_t dy = in.Next();
      x += dx;
      r += dy;
      if (x > h.width || r > h.height || (r == h.height && x > 0)) {
        FailLoad(path, "a delta of its run-length codes moves past the picture, to column " +
                           std::to_string(x) + " of stored row " + std::to_string(r));
      }
    } else {  // `code` indexes as they are, padded to an even number of bytes
      const uint32_t n = inRow(code);
      const uint32_t bytes = four ? (code + 1) / 2 : code;
      uint32_t b = 0;
      for (uint32_t i = 0; i < code; ++i) {
        if (!four || i % 2 == 0) b = in.Next();
        // Those past the row's end are read to keep the codes in step, and left out.
        if (i < n) put(four ? (i % 2 ? b & 15 : b >> 4) : b);
      }
      if (bytes % 2) in.Next();
    }
  }
  auto picture = std::make_unique<BufferPicture>(h.width, h.height, std::move(pixels));
  if (spilledRows > 0) {
    const std::string rows = spilledRows == 1 ? "row " + std::to_string(firstSpilled)
                                              : std::to_string(spilledRows) + " rows, from row " +
                                                    std::to_string(firstSpilled) + " up";
    picture->AddWarning("The picture's run-length codes run past the right edge of " + rows +
                        ": the pixels past column " + std::to_string(h.width - 1) +
                        " are left out.");
  }
  return picture;
}

}  // namespace

std::unique_ptr<Picture> LoadBitmap(const std::string& path) {
  FilePtr f(std::fopen(path.c_str(), "rb"));
  if (!f) FailLoad(path, std::strerror(errno));
  // The file header, the largest info header, the masks and the largest colour table.
  uint8_t bytes[14 + 124 + 16 + 256 * 4];
  const size_t got = std::fread(bytes, 1, sizeof bytes, f.get());
  if (std::ferror(f.get())) FailLoad(path, std::strerror(errno));
  struct stat st;
  if (fstat(fileno(f.get()), &st) != 0) FailLoad(path, std::strerror(errno));
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);

  const Header h = ParseHeader(path, bytes, got, fileSize);
  if (h.compression == kRle8 || h.compression == kRle4) return DecodeRle(path, f.get(), h);
  return DecodeRows(path, f.get(), fileSize, h);
}

}  // namespace dromland2
