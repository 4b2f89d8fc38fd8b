// make_seeds: the fuzz targets' seed corpora, written from scratch: a few valid files made
// small, and a few at the edges of each format.
//
//   make_seeds FOLDER    writes FOLDER/<target>/seed-*, replacing earlier seeds of that name
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

#include "test_data.h"
#include "types.h"

namespace {

namespace testdata = qav::testdata;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testdata::PutLE16;
using testdata::PutLE32;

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
  int bits;              // 1, 4, 8, 16, 24 or 32
  uint32_t compression;  // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
  uint32_t infoSize;     // 12 (core), 40, 108 or 124
  bool topDown;
};

// Colours of a picture with a colour table: all six where its index has room for them.
int Colours(const BitmapForm& f) { return f.bits == 1 ? 2 : 6; }

void PutLE(Bytes& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

Bytes PixelRows(const BitmapForm& f, int w, int h, const std::function<int(int, int)>& pixel) {
  Bytes data;
  for (int row = 0; row < h; ++row) {
    const int y = f.topDown ? row : h - 1 - row;
    if (f.compression == 1 || f.compression == 2) {
      // Runs of one index; each row ends with an end of line, the picture with an end.
      for (int x = 0; x < w;) {
        int n = 1;
        while (x + n < w && n < 255 && pixel(x + n, y) == pixel(x, y)) ++n;
        const int i = pixel(x, y);
        data.push_back(static_cast<uint8_t>(n));
        data.push_back(static_cast<uint8_t>(f.compression == 1 ? i : i | i << 4));
        x += n;
      }
      data.insert(data.end(), {0, 0});
      continue;
    }
    Bytes line;
    uint32_t acc = 0;
    int accBits = 0;
    for (int x = 0; x < w; ++x) {
      const int i = pixel(x, y);
      const Rgb c = kColours[i];
      switch (f.bits) {
        case 1:
        case 4:
        case 8:
          acc = acc << f.bits | static_cast<uint32_t>(i);
          accBits += f.bits;
          if (accBits == 8) {
            line.push_back(static_cast<uint8_t>(acc));
            acc = 0;
            accBits = 0;
          }
          break;
        case 16: {  // 5-6-5 with bit fields, else 5-5-5
          const uint32_t v = f.compression == 3 ? (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3
                                                : (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3;
          PutLE16(line, static_cast<int32_t>(v));
          break;
        }
        case 24: line.insert(line.end(), {c.b, c.g, c.r}); break;
        default: line.insert(line.end(), {c.b, c.g, c.r, 0}); break;
      }
    }
    if (accBits > 0) line.push_back(static_cast<uint8_t>(acc << (8 - accBits)));
    while (line.size() % 4) line.push_back(0);
    data.insert(data.end(), line.begin(), line.end());
  }
  if (f.compression == 1 || f.compression == 2) data.back() = 1;  // the last end of line: end
  return data;
}

Bytes Bitmap(const BitmapForm& f, int w, int h, const std::function<int(int, int)>& pixel) {
  Bytes info(f.infoSize, 0);
  if (f.infoSize == 12) {
    info[4] = static_cast<uint8_t>(w);
    info[5] = static_cast<uint8_t>(w >> 8);
    info[6] = static_cast<uint8_t>(h);
    info[7] = static_cast<uint8_t>(h >> 8);
    info[8] = 1;
    info[10] = static_cast<uint8_t>(f.bits);
  } else {
    PutLE(info, 4, static_cast<uint32_t>(w));
    PutLE(info, 8, static_cast<uint32_t>(f.topDown ? -h : h));
    info[12] = 1;
    info[14] = static_cast<uint8_t>(f.bits);
    PutLE(info, 16, f.compression);
    PutLE(info, 24, 2835);
    PutLE(info, 28, 2835);
    if (f.bits <= 8) PutLE(info, 32, static_cast<uint32_t>(Colours(f)));
    if (f.infoSize >= 108) {
      PutLE(info, 40, f.bits == 16 ? 0xF800 : 0x00FF0000);
      PutLE(info, 44, f.bits == 16 ? 0x07E0 : 0x0000FF00);
      PutLE(info, 48, f.bits == 16 ? 0x001F : 0x000000FF);
      PutLE(info, 56, 0x73524742);  // 'sRGB'
    }
  }
  PutLE(info, 0, f.infoSize);
  Bytes extra;  // bit masks after a plain info header, or the colour table
  if (f.compression == 3 && f.infoSize == 40) {
    for (uint32_t m : f.bits == 16 ? std::vector<uint32_t>{0xF800, 0x07E0, 0x001F}
                                   : std::vector<uint32_t>{0x00FF0000, 0x0000FF00, 0x000000FF})
      PutLE32(extra, m);
  }
  if (f.bits <= 8) {
    const int entries = f.infoSize == 12 ? 1 << f.bits : Colours(f);
    for (int i = 0; i < entries; ++i) {
      const Rgb c = i < 6 ? kColours[i] : Rgb{0, 0, 0};
      extra.insert(extra.end(), {c.b, c.g, c.r});
      if (f.infoSize != 12) extra.push_back(0);
    }
  }
  const Bytes data = PixelRows(f, w, h, pixel);
  Bytes v = {'B', 'M'};
  const uint32_t offset = 14 + f.infoSize + static_cast<uint32_t>(extra.size());
  PutLE32(v, offset + static_cast<uint32_t>(data.size()));
  PutLE32(v, 0);
  PutLE32(v, offset);
  v.insert(v.end(), info.begin(), info.end());
  v.insert(v.end(), extra.begin(), extra.end());
  v.insert(v.end(), data.begin(), data.end());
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
      {"rgb24.bmp", {24, 0, 40, false}, 48, 32},     {"top-down.bmp", {24, 0, 40, true}, 32, 16},
      {"index8.bmp", {8, 0, 40, false}, 48, 32},     {"index4.bmp", {4, 0, 40, false}, 32, 20},
      {"index1.bmp", {1, 0, 40, false}, 32, 8},      {"rle8.bmp", {8, 1, 40, false}, 32, 16},
      {"rle4.bmp", {4, 2, 40, false}, 32, 16},       {"rgb555.bmp", {16, 0, 40, false}, 16, 12},
      {"fields565.bmp", {16, 3, 40, false}, 16, 12}, {"v4-rgb32.bmp", {32, 3, 108, false}, 16, 12},
      {"v5-rgb32.bmp", {32, 0, 124, false}, 16, 12}, {"core24.bmp", {24, 0, 12, false}, 16, 8},
      {"core8.bmp", {8, 0, 12, false}, 16, 8},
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
  PutLE(big, 18, 4096);
  PutLE(big, 22, 1024);
  PutLE(big, 2, static_cast<uint32_t>(big.size()));
  Seed(out, t, "large-rle8.bmp", big);
  Bytes huge = Bitmap({24, 0, 40, false}, 1, 1, [](int, int) { return 2; });
  PutLE(huge, 18, 8000);
  PutLE(huge, 22, 8000);
  Seed(out, t, "header-only.bmp", huge);
  Seed(out, t, "magic-only.bmp", {'B', 'M'});
  Seed(out, t, "empty.bmp", {});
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
  } catch (const std::exception& e) {
    std::cerr << "make_seeds: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
