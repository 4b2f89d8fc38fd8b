// make_seeds: the fuzz targets' seed corpora, written from scratch: a few valid files made
// small, and a few at the edges of each format.
//
//   make_seeds FOLDER    writes FOLDER/<target>/seed-*, replacing earlier seeds of that name
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "bitmap_bytes.h"
#include "recording.h"
#include "test_data.h"
#include "types.h"

namespace {

namespace testdata = qav::testdata;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testdata::PutLE16;
using testdata::SetLE32;

void Seed(const fs::path& folder, const std::string& target, const std::string& name,
          const Bytes& bytes) {
  fs::create_directories(folder / target);
  testdata::WriteBytes(folder / target / ("seed-" + name), bytes);
}

// --- palette

void PaletteSeeds(const fs::path& out) {
  const std::string t = "fuzz_palette";
  Seed(out, t, "valid.pal", testdata::PaletteBytes(768));
  Seed(out, t, "longer.pal", testdata::PaletteBytes(800));
  Seed(out, t, "short.pal", testdata::PaletteBytes(767));
  Seed(out, t, "empty.pal", {});
  Seed(out, t, "bright.pal", Bytes(768, 0xFF));  // past the 6 bits of a register
}

// --- pictures

// The 16 bytes at the end that the picture target reads as its choices: the third record,
// a drawing width and three places.
Bytes Choices(int16_t record, int16_t width, std::initializer_list<int16_t> places) {
  Bytes v;
  PutLE16(v, record);
  PutLE16(v, width);
  for (int16_t p : places) PutLE16(v, p);
  return v;
}

void PictureSeeds(const fs::path& out) {
  const std::string t = "fuzz_picture";
  auto game = [](const char* name, int records) {
    const testdata::GamePicture& pic = testdata::GamePictureNamed(name);
    return testdata::PictureBytes(
        pic.side, pic.side, records, pic.recordSize,
        [&](int r, size_t i) { return testdata::PatternPixel(pic, r, i); });
  };
  Seed(out, t, "building.pic", game("hangar2.pic", 1));
  Seed(out, t, "bomb.pic", game("bomb32.pic", 32));
  Seed(out, t, "aircraft.pic", game("rqav32.pic", 4));
  Bytes placed = game("bomb32.pic", 4);
  const Bytes choices = Choices(2, 7, {300, 190, 310, 195, -5, -3});
  placed.insert(placed.end(), choices.begin(), choices.end());
  Seed(out, t, "placed.pic", placed);

  // Runs longer than 255, and single pixels between single gaps.
  Seed(out, t, "runs.pic", testdata::PictureBytes(19, 19, 2, 486, [](int r, size_t i) {
         if (r == 0) return static_cast<uint8_t>(i < 300 ? 0 : 1 + i % 250);
         return static_cast<uint8_t>(i % 2 ? 0 : 200);
       }));
  auto flat = [](int16_t w, int16_t h, int records, size_t size) {
    return testdata::PictureBytes(w, h, records, size,
                                  [](int r, size_t i) { return static_cast<uint8_t>(r + i % 3); });
  };
  Seed(out, t, "size127.pic", flat(10, 10, 2, 182));  // 127 becomes 182
  Seed(out, t, "size106.pic", flat(9, 9, 2, 166));    // 106 becomes 16 rows of 10
  Seed(out, t, "negative.pic", flat(-16, -16, 1, 295));
  Seed(out, t, "size0.pic", flat(9, 6552, 1, 64));      // 10 x 6553 + 6 wraps to 0
  Seed(out, t, "size6.pic", flat(255, 255, 2, 6));      // 256 x 256 + 6 wraps to 6
  Seed(out, t, "toolarge.pic", flat(254, 254, 1, 64));  // 65031 bytes: more than a block
  Seed(out, t, "header-only.pic", flat(15, 15, 1, 4));
  Seed(out, t, "short.pic", {15, 0, 15});
}

// --- landscapes

Bytes Landscape(uint32_t width, const std::vector<testdata::LandColumn>& columns,
                uint8_t look = 0) {
  Bytes v = testdata::LandscapeBytes(width, columns);
  v[8] = look;  // a reserved byte: the target's choice of night, day or snow
  return v;
}

void LandscapeSeeds(const fs::path& out) {
  const std::string t = "fuzz_landscape";
  const std::vector<testdata::LandColumn> world = testdata::TestLandscape();
  // 600 columns of hills with the lake.
  const std::vector<testdata::LandColumn> hills(world.begin() + 300, world.begin() + 900);
  Seed(out, t, "hills.ln2", Landscape(600, hills));
  Seed(out, t, "hills-day.ln2", Landscape(600, hills, 1));
  std::vector<testdata::LandColumn> deep, high;
  for (int x = 0; x < 64; ++x) {
    deep.push_back({static_cast<uint8_t>(190 + x), static_cast<uint8_t>(x * 4)});
    high.push_back({static_cast<uint8_t>(x % 6), static_cast<uint8_t>(x % 3)});
  }
  Seed(out, t, "below-world.ln2", Landscape(64, deep, 2));
  Seed(out, t, "top-rows.ln2", Landscape(64, high));
  Seed(out, t, "one-column.ln2", Landscape(1, {{150, 120}}));
  Seed(out, t, "no-columns.ln2", Landscape(0, {}));
  Seed(out, t, "negative.ln2", Landscape(0xFFFF8000u, {}));
  Seed(out, t, "wide.ln2", Landscape(70000, {hills.begin(), hills.begin() + 10}));
  Seed(out, t, "truncated.ln2", Landscape(100, {hills.begin(), hills.begin() + 50}));
  Seed(out, t, "short-header.ln2", {0x27, 0x0A, 0, 0, 200, 0, 0, 0, 0, 0});
}

// --- bitmaps

struct Rgb {
  uint8_t r, g, b;
};
// Sky, water, grass, earth, and the two greys on either side of the water test.
const Rgb kColours[] = {{0, 0, 0},     {0, 0, 200},     {40, 160, 40},
                        {120, 80, 30}, {100, 100, 121}, {100, 100, 120}};

// A landscape painting: black sky, hills of grass over earth, a lake, the two greys.
int Scene(int x, int y, int height) {
  const int ground = height / 2 + (x % 12 < 6 ? x % 12 : 12 - x % 12) - 3;
  if (x >= 10 && x < 16 && y >= ground - 4 && y < ground) return 1;
  if (x == 20 && y >= ground - 2 && y < ground) return 4;
  if (x == 21 && y >= ground - 2) return 5;
  if (y < ground) return 0;
  return y < ground + 2 ? 2 : 3;
}

struct BitmapForm {
  int bits;              // 1, 2, 4, 8, 16, 24 or 32
  uint32_t compression;  // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields, 6 with alpha
  uint32_t infoSize;     // 12 (core), 16 and 64 (OS/2), 40, 52, 56, 108 or 124
  bool topDown;
  bool wideFields = false;  // bit fields of 10 bits (32-bit) or of 4 bits with alpha (16-bit)
};

// Colours of a picture with a colour table: all six where its index has room for them.
int Colours(const BitmapForm& f) { return f.bits == 1 ? 2 : f.bits == 2 ? 4 : 6; }

// The red, green, blue and alpha masks of 16- and 32-bit pixels.
std::vector<uint32_t> Masks(const BitmapForm& f) {
  const bool fields = f.compression == 3 || f.compression == 6;
  if (f.bits == 16) {
    if (f.wideFields) return {0x0F00, 0x00F0, 0x000F, 0xF000};
    if (fields) return {0xF800, 0x07E0, 0x001F, 0};
    return {0x7C00, 0x03E0, 0x001F, 0};
  }
  if (f.wideFields) return {0x3FF00000, 0x000FFC00, 0x000003FF, 0};
  return {0x00FF0000, 0x0000FF00, 0x000000FF, f.compression == 6 ? 0xFF000000 : 0};
}

// A colour packed by the masks: each channel's top bits, alpha opaque.
uint32_t Pack(const Rgb& c, const std::vector<uint32_t>& masks) {
  const uint8_t channels[3] = {c.r, c.g, c.b};
  uint32_t v = masks[3];
  for (int i = 0; i < 3; ++i) {
    const int bits = __builtin_popcount(masks[i]);
    const int low = masks[i] ? __builtin_ctz(masks[i]) : 0;
    const uint32_t top =
        bits >= 8 ? uint32_t{channels[i]} << (bits - 8) : channels[i] >> (8 - bits);
    v |= (top << low) & masks[i];
  }
  return v;
}

// The colour value of a colour table's entry.
uint32_t ColourValue(const Rgb& c) { return c.r | c.g << 8 | c.b << 16; }

Bytes PixelRows(const BitmapForm& f, int w, int h, const std::function<int(int, int)>& pixel) {
  if (f.compression != 1 && f.compression != 2) {
    std::vector<std::vector<uint32_t>> rows(h, std::vector<uint32_t>(w));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int i = pixel(x, y);
        const Rgb c = kColours[i];
        rows[y][x] = f.bits <= 8    ? static_cast<uint32_t>(i)
                     : f.bits == 24 ? uint32_t{c.b} | c.g << 8 | c.r << 16
                                    : Pack(c, Masks(f));
      }
    }
    return testdata::PackRows(f.bits, rows, f.topDown);
  }
  // Runs of one index; each row ends with an end of line, the picture with an end.
  Bytes data;
  for (int row = 0; row < h; ++row) {
    const int y = f.topDown ? row : h - 1 - row;
    for (int x = 0; x < w;) {
      int n = 1;
      while (x + n < w && n < 255 && pixel(x + n, y) == pixel(x, y)) ++n;
      const int i = pixel(x, y);
      data.push_back(static_cast<uint8_t>(n));
      data.push_back(static_cast<uint8_t>(f.compression == 1 ? i : i | i << 4));
      x += n;
    }
    data.insert(data.end(), {0, 0});
  }
  data.back() = 1;  // the last end of line: end
  return data;
}

Bytes Bitmap(const BitmapForm& f, int w, int h, const std::function<int(int, int)>& pixel) {
  testdata::BitmapFile b;
  b.infoSize = f.infoSize;
  b.width = w;
  b.height = f.topDown ? -h : h;
  b.bits = static_cast<uint16_t>(f.bits);
  b.compression = f.compression;
  // Bit masks after a plain info header, or inside a header from V2 on (not OS/2's).
  const bool fields = f.compression == 3 || f.compression == 6;
  if (fields && f.infoSize == 40) {
    b.masks = Masks(f);
    if (f.compression == 3) b.masks.pop_back();
  } else if (f.infoSize >= 52 && f.infoSize != 64 && f.bits >= 16) {
    b.masks = Masks(f);
  }
  if (f.bits <= 8) {
    const bool allEntries = f.infoSize == 12 || f.infoSize == 16;  // no count of colours
    const int entries = allEntries ? 1 << f.bits : Colours(f);
    for (int i = 0; i < entries; ++i) b.palette.push_back(i < 6 ? ColourValue(kColours[i]) : 0);
    b.colorsUsed = static_cast<uint32_t>(Colours(f));
  }
  b.pixels = PixelRows(f, w, h, pixel);
  Bytes v = b.Build();
  if (f.infoSize >= 108) SetLE32(v, 14 + 56, 0x73524742);  // 'sRGB'
  return v;
}

void BitmapSeeds(const fs::path& out) {
  const std::string t = "fuzz_converter";
  struct Form {
    const char* name;
    BitmapForm form;
    int w, h;
  };
  const Form forms[] = {
      {"rgb24.bmp", {24, 0, 40, false}, 48, 32},
      {"top-down.bmp", {24, 0, 40, true}, 32, 16},
      {"index8.bmp", {8, 0, 40, false}, 48, 32},
      {"index4.bmp", {4, 0, 40, false}, 32, 20},
      {"index1.bmp", {1, 0, 40, false}, 32, 8},
      {"rle8.bmp", {8, 1, 40, false}, 32, 16},
      {"rle4.bmp", {4, 2, 40, false}, 32, 16},
      {"rgb555.bmp", {16, 0, 40, false}, 16, 12},
      {"fields565.bmp", {16, 3, 40, false}, 16, 12},
      {"v4-rgb32.bmp", {32, 3, 108, false}, 16, 12},
      {"v5-rgb32.bmp", {32, 0, 124, false}, 16, 12},
      {"core24.bmp", {24, 0, 12, false}, 16, 8},
      {"core8.bmp", {8, 0, 12, false}, 16, 8},
      {"core1.bmp", {1, 0, 12, false}, 16, 8},
      {"index2.bmp", {2, 0, 40, false}, 32, 8},
      {"os2-small24.bmp", {24, 0, 16, false}, 16, 8},
      {"os2-index4.bmp", {4, 0, 64, false}, 16, 8},
      {"os2-rle8.bmp", {8, 1, 64, false}, 16, 8},
      {"v2-fields565.bmp", {16, 3, 52, false}, 16, 12},
      {"v3-alpha32.bmp", {32, 6, 56, false}, 16, 12},
      {"alpha4444.bmp", {16, 6, 40, false, true}, 16, 12},
      {"v5-fields10.bmp", {32, 3, 124, false, true}, 16, 12},
      {"v5-top-down32.bmp", {32, 3, 124, true}, 16, 12},
  };
  for (const Form& f : forms) {
    Seed(out, t, f.name, Bitmap(f.form, f.w, f.h, [&](int x, int y) {
           return Scene(x, y, f.h) % Colours(f.form);
         }));
  }
  // One column of 300 rows: land first found in row 256 reads as nothing found.
  Seed(out, t, "tall.bmp", Bitmap({24, 0, 40, false}, 1, 300, [](int, int y) {
         return y >= 256 ? 2 : y == 0 ? 1 : 0;
       }));
  Seed(out, t, "one-pixel.bmp", Bitmap({24, 0, 40, false}, 1, 1, [](int, int) { return 2; }));
  // 4096 x 1024 pixels in a few bytes: run-length codes that jump up to the top rows with
  // deltas, paint a lake and hills there, and end; the rest stays black.
  Bytes big = Bitmap({8, 1, 40, false}, 1, 1, [](int, int) { return 0; });
  big.resize(big.size() - 4);  // the picture's own codes go
  for (int i = 0; i < 4; ++i) big.insert(big.end(), {0, 2, 0, 255});
  for (int row = 0; row < 3; ++row) {
    big.insert(big.end(), {0, 2, static_cast<uint8_t>(10 * row), 0, 200, 1, 255, 2, 255, 3});
    big.insert(big.end(), {0, 0});
  }
  big.insert(big.end(), {0, 1});
  SetLE32(big, 18, 4096);
  SetLE32(big, 22, 1024);
  SetLE32(big, 2, static_cast<uint32_t>(big.size()));
  Seed(out, t, "large-rle8.bmp", big);
  // Codes by hand: absolute runs, odd and even, with their padding; a delta; an early end.
  auto handCoded = [](int bits, const Bytes& codes) {
    Bytes v = Bitmap({bits, bits == 8 ? 1u : 2u, 40, false}, 8, 4, [](int, int) { return 0; });
    v.resize(v.size() - 4 * 4);  // the picture's own codes go: a run and an end a row
    v.insert(v.end(), codes.begin(), codes.end());
    SetLE32(v, 2, static_cast<uint32_t>(v.size()));
    return v;
  };
  Seed(out, t, "rle8-absolute.bmp", handCoded(8, {0, 3, 1, 2, 3, 0, 5, 4, 0, 0, 0, 4, 1, 2,
                                                  1, 2, 4, 3, 0, 0, 0, 2, 2, 1, 2, 5, 0, 1}));
  Seed(out, t, "rle4-absolute.bmp",
       handCoded(4, {0,    5,    0x12, 0x34, 0x50, 0, 3, 0x45, 0, 0, 0, 4,
                     0x12, 0x12, 0,    2,    0,    1, 4, 0x53, 0, 0, 0, 1}));
  // Codes past a row's end, which are cut: a run, absolute codes, and codes wholly past it.
  Seed(out, t, "rle8-past-row.bmp", handCoded(8, {9, 1, 0, 0, 0, 9, 1, 2, 3, 4, 5, 1, 2, 3, 4,
                                                  0, 0, 0, 8, 2, 2, 3, 0, 3, 4, 5, 1, 0, 0, 1}));
  Seed(out, t, "rle4-past-row.bmp", handCoded(4, {9,    0x12, 0, 0, 0, 9,    0x12, 0x34, 0x51, 0x23,
                                                  0x40, 0,    0, 0, 8, 0x33, 2,    0x44, 0,    1}));
  Bytes huge = Bitmap({24, 0, 40, false}, 1, 1, [](int, int) { return 2; });
  SetLE32(huge, 18, 8000);
  SetLE32(huge, 22, 8000);
  Seed(out, t, "header-only.bmp", huge);
  Seed(out, t, "magic-only.bmp", {'B', 'M'});
  Seed(out, t, "empty.bmp", {});
}

// --- PNG pictures, written by hand: the pixels in stored (uncompressed) deflate blocks

using testdata::Crc32;
using testdata::PutBE32;

void PngChunk(Bytes& png, const char* type, const Bytes& data) {
  PutBE32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBE32(png, Crc32(&png[start], png.size() - start));
}

// A zlib stream of stored blocks.
Bytes Zlib(const Bytes& raw) {
  Bytes z = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.insert(z.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                       static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at),
             raw.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBE32(z, b << 16 | a);
  return z;
}

struct PngForm {
  int colorType;  // 0 gray, 2 RGB, 3 palette, 4 gray and alpha, 6 RGB and alpha
  int depth;
  bool interlaced;
  bool filtered = false;  // rows marked with every kind of filter, which changes the colours
};

// The scene as a PNG of the form: palette indexes, or its colours as samples (gray from green),
// 16-bit ones repeating their byte; transparency and gamma chunks where the kind has them.
Bytes ScenePng(const PngForm& f, int w, int h) {
  const bool palette = f.colorType == 3;
  const int channels = f.colorType == 0 || palette ? 1
                       : f.colorType == 4          ? 2
                       : f.colorType == 2          ? 3
                                                   : 4;
  const uint32_t top = (1u << f.depth) - 1;
  auto samples = [&](int x, int y, std::vector<uint32_t>& out) {
    const int i = Scene(x, y, h) % (palette ? std::min<int>(6, static_cast<int>(top) + 1) : 6);
    if (palette) {
      out.push_back(static_cast<uint32_t>(i));
      return;
    }
    const Rgb c = kColours[i];
    const uint8_t values[4] = {channels <= 2 ? c.g : c.r, channels <= 2 ? uint8_t{255} : c.g, c.b,
                               255};
    for (int ch = 0; ch < channels; ++ch) {
      const uint32_t v = values[ch];
      out.push_back(f.depth == 16 ? v * 257 : v >> (8 - f.depth));
    }
  };
  // Adam7's passes: first column and row, then the steps; or the whole picture at once.
  static const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static const int kWhole[1][4] = {{0, 0, 1, 1}};
  Bytes raw;
  int filter = 0;
  for (int p = 0; p < (f.interlaced ? 7 : 1); ++p) {
    const int* pass = f.interlaced ? kPasses[p] : kWhole[0];
    if (pass[0] >= w) continue;
    for (int y = pass[1]; y < h; y += pass[3]) {
      raw.push_back(static_cast<uint8_t>(f.filtered ? filter++ % 5 : 0));
      std::vector<uint32_t> row;
      for (int x = pass[0]; x < w; x += pass[2]) samples(x, y, row);
      uint32_t acc = 0;
      int used = 0;
      for (uint32_t v : row) {
        if (f.depth == 16) {
          raw.insert(raw.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
          continue;
        }
        acc = acc << f.depth | v;
        used += f.depth;
        if (used == 8) {
          raw.push_back(static_cast<uint8_t>(acc));
          acc = 0;
          used = 0;
        }
      }
      if (used > 0) raw.push_back(static_cast<uint8_t>(acc << (8 - used)));
    }
  }

  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  PutBE32(ihdr, static_cast<uint32_t>(w));
  PutBE32(ihdr, static_cast<uint32_t>(h));
  ihdr.insert(ihdr.end(), {static_cast<uint8_t>(f.depth), static_cast<uint8_t>(f.colorType), 0, 0,
                           static_cast<uint8_t>(f.interlaced ? 1 : 0)});
  PngChunk(png, "IHDR", ihdr);
  PngChunk(png, "gAMA", {0, 0, 0xB1, 0x8F});  // 1 / 2.2
  if (palette) {
    Bytes plte, trns;
    for (int i = 0; i < std::min<int>(6, static_cast<int>(top) + 1); ++i) {
      plte.insert(plte.end(), {kColours[i].r, kColours[i].g, kColours[i].b});
      trns.push_back(static_cast<uint8_t>(i == 0 ? 0 : 255));
    }
    PngChunk(png, "PLTE", plte);
    PngChunk(png, "tRNS", trns);
  } else if (f.colorType == 0 || f.colorType == 2) {
    PngChunk(png, "tRNS", Bytes(f.colorType == 0 ? 2 : 6, 0));  // black is transparent
  }
  const Bytes z = Zlib(raw);
  // The pixels in two IDAT chunks, as a writer with a small buffer leaves them.
  const size_t half = z.size() / 2;
  PngChunk(png, "IDAT", Bytes(z.begin(), z.begin() + static_cast<ptrdiff_t>(half)));
  PngChunk(png, "IDAT", Bytes(z.begin() + static_cast<ptrdiff_t>(half), z.end()));
  PngChunk(png, "IEND", {});
  return png;
}

void PngSeeds(const fs::path& out) {
  const std::string t = "fuzz_converter";
  struct Form {
    const char* name;
    PngForm form;
    int w, h;
  };
  const Form forms[] = {
      {"gray1.png", {0, 1, false}, 24, 12},
      {"gray2.png", {0, 2, false}, 24, 12},
      {"gray4.png", {0, 4, false}, 24, 12},
      {"gray8.png", {0, 8, false}, 24, 12},
      {"gray16.png", {0, 16, false}, 24, 12},
      {"gray-alpha8.png", {4, 8, false}, 24, 12},
      {"gray-alpha16.png", {4, 16, false}, 16, 8},
      {"palette1.png", {3, 1, false}, 24, 12},
      {"palette2.png", {3, 2, false}, 24, 12},
      {"palette4.png", {3, 4, false}, 24, 12},
      {"palette8.png", {3, 8, false}, 32, 16},
      {"rgb8.png", {2, 8, false}, 32, 16},
      {"rgb16.png", {2, 16, false}, 16, 8},
      {"rgba8.png", {6, 8, false}, 16, 8},
      {"rgba16.png", {6, 16, false}, 16, 8},
      {"interlaced-rgb8.png", {2, 8, true}, 19, 13},
      {"interlaced-gray2.png", {0, 2, true}, 19, 13},
      {"interlaced-palette4.png", {3, 4, true}, 19, 13},
      {"interlaced-one-pixel.png", {6, 16, true}, 1, 1},
      {"filtered-rgb8.png", {2, 8, false, true}, 32, 16},
      {"filtered-interlaced-gray16.png", {0, 16, true, true}, 19, 13},
  };
  for (const Form& f : forms) Seed(out, t, f.name, ScenePng(f.form, f.w, f.h));
  const Bytes good = ScenePng({2, 8, false}, 16, 8);
  Seed(out, t, "cut.png", Bytes(good.begin(), good.end() - 40));
  Bytes crc = good;
  crc[crc.size() - 14] ^= 1;  // inside the last IDAT chunk's CRC
  Seed(out, t, "crc.png", crc);
  Seed(out, t, "signature.png", Bytes(good.begin(), good.begin() + 8));
}

// --- recordings, settings and key files: text

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes RecordingBytes(const qav::Recording& r) { return Text(qav::RecordingText(r)); }

void RecordingSeeds(const fs::path& out) {
  const std::string t = "fuzz_recording";
  qav::Recording play;
  play.args = {"-1"};
  play.time = {12, 34, 56, 78};
  play.dataDigest = 0x5e1f00aa3c2b9d17ull;
  play.waits = {{30, 2, {}}, {30, 1, {0xE0, 0x48}}, {100, 2, {0x39, 0xB9}}, {30, 0, {0x01}}};
  play.frames = 3;
  play.digest = 0x9a0c51b2f3e4d5c6ull;
  Seed(out, t, "play.rec", RecordingBytes(play));
  qav::Recording day = play;
  day.daylight = true;
  day.args = {"-1", "two words", "", "say \"hi\"", "\\ \x01\x7f\xff"};
  day.time = {23, 59, 59, 99};
  Seed(out, t, "day-odd-args.rec", RecordingBytes(day));
  // Over a landscape of its own, with checkpoints, stopped by a run-time error.
  qav::Recording land = play;
  land.landscape = std::string(70, '\x27') + std::string(1, '\0') + "\xff";
  land.checkpoints = {{100, 0x0123456789abcdefull}, {200, 0xfedcba9876543210ull}};
  land.frames = 250;
  land.error = 106;
  Seed(out, t, "land-fail.rec", RecordingBytes(land));
  qav::Recording cut = play;
  cut.cut = true;
  Seed(out, t, "cut.rec", RecordingBytes(cut));
  qav::Recording full;
  full.time = {0, 0, 0, 0};
  full.dataDigest = ~0ull;
  full.waits = {{4294967295u, 4294967295u, std::vector<uint8_t>(qav::kMaxKeysPerWait, 0xC8)}};
  full.frames = 4294967295u;
  full.digest = ~0ull;
  Seed(out, t, "bounds.rec", RecordingBytes(full));
  qav::Recording first = play;
  first.version = 1;
  Seed(out, t, "version1.rec", RecordingBytes(first));
  // By hand: line ends of another system, escapes the writer does not use, and files refused.
  Seed(out, t, "crlf.rec",
       Text("QAV9J recording 1\r\nargs \"\\x41\"\r\ntime 07 0 0 0\r\nlook day\r\n"
            "w 30 1 E0 4b\r\nend 1 0123456789ABCDEF\r\n"));
  Seed(out, t, "no-end.rec", Text("QAV9J recording 1\nargs\ntime 1 2 3 4\nw 30 2\n"));
  Seed(out, t, "after-end.rec",
       Text("QAV9J recording 1\nargs\ntime 1 2 3 4\nend 1 0000000000000000\nw 30 2\n"));
  Seed(out, t, "version.rec",
       Text("QAV9J recording 3\nargs\ntime 1 2 3 4\nend 1 0000000000000000\n"));
  Seed(out, t, "empty.rec", {});
}

void SettingsSeeds(const fs::path& out) {
  const std::string t = "fuzz_settings";
  // As the game writes a new file.
  Seed(out, t, "new.ini",
       Text("# QAV9J settings\nwindow_size = 960x720\nwindow_position = 100,50\n"
            "fullscreen = no\naspect = yes\nscaling = smooth\nvolume = 100\nmute = no\n"));
  // As a player edits it: comments, odd spacing and letter case, bindings, a bad line.
  Seed(out, t, "edited.ini",
       Text("# mine\n\n  Window_Size=1280 X 960\nwindow_position = centered\nFULLSCREEN = Yes\n"
            "scaling = whole\nvolume = 007\n\tmute = no\r\nbind W = Up\nbind Right Ctrl = "
            "Space\nbind pad:a = Space\nbind pad:leftx- = Left\nbind pad:righttrigger = Up\n"
            "speed = 11\nvolume = 101\n"));
  // Key names with "=" and "#" inside; bindings that are refused.
  Seed(out, t, "names.ini",
       Text("bind Keypad = = =\nbind = = Keypad =\nbind # = Keypad #\nbind Keypad = (AS400) = "
            "A\nbind pad:dpleft = pad:a\nbind pad:lefttrigger+ = B\nbind = A\nbind Nothing = "
            "A\nwindow_position = -16384 , 16384\nwindow_size = 319x400"));
  Seed(out, t, "empty.ini", {});
}

void KeyFileSeeds(const fs::path& out) {
  const std::string t = "fuzz_key_file";
  Seed(out, t, "flight.keys",
       Text("# take off\n1 0xE0\n1 0x48\n5 0xE0\n5 0xC8\n60 0x30 # a bomb\n61 176\n90 1\n"));
  Seed(out, t, "spacing.keys", Text("\n  2\t\t 0x2d   \r\n\v3 0X2D\f\n007 009#\n4 30"));
  Seed(out, t, "bounds.keys", Text("0 0\n5 0xff\n5 0x00\n4294967295 255\n"));
  Seed(out, t, "back.keys", Text("0 72\n5 1\n4 0xC8\n"));
  Seed(out, t, "fields.keys", Text("0 1 2\n0x10 1\n0 0x\n0 256\n"));
  Seed(out, t, "empty.keys", {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_seeds FOLDER\n";
    return 2;
  }
  try {
    const fs::path out = argv[1];
    PaletteSeeds(out);
    PictureSeeds(out);
    LandscapeSeeds(out);
    BitmapSeeds(out);
    PngSeeds(out);
    RecordingSeeds(out);
    SettingsSeeds(out);
    KeyFileSeeds(out);
  } catch (const std::exception& e) {
    std::cerr << "make_seeds: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
