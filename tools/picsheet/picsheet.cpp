// picsheet: draws every record of a picture file onto one PNG, numbered from 1 as the game
// numbers its pictures, transparent pixels as a grey checker.
//
//   picsheet PALETTE.pal FILE.pic RECORDWIDTH OUT.png [SCALE]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "pictures.h"
#include "platform.h"
#include "png_writer.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  // Stream buffer iterators deliver raw bytes; formatted reading would skip those that look like
  // whitespace.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An RGB picture, three bytes a pixel, row by row. It starts in grey 40, the shade also used for
// cells past a record's end, so those blend into the background.
struct Canvas {
  int w, h;
  std::vector<uint8_t> rgb;
  Canvas(int width, int height)
      : w(width), h(height), rgb(static_cast<size_t>(width) * height * 3, 40) {}
  void Put(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    size_t o = (static_cast<size_t>(y) * w + x) * 3;
    rgb[o] = r;
    rgb[o + 1] = g;
    rgb[o + 2] = b;
  }
};

// 3x5 digits, one row per byte, bit 2 the left column.
const uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// Draws n with (x, y) as its top left corner. It must not be negative, as a '-' would index
// outside kDigits.
void Label(Canvas& c, int x, int y, int n, int dot) {
  std::string s = std::to_string(n);
  for (char ch : s) {
    const uint8_t* d = kDigits[ch - '0'];
    for (int r = 0; r < 5; ++r)
      for (int col = 0; col < 3; ++col)
        if (d[r] & (4 >> col))
          for (int j = 0; j < dot; ++j)
            for (int i = 0; i < dot; ++i) c.Put(x + col * dot + i, y + r * dot + j, 230, 230, 230);
    // Three columns of digit and one blank: at dot 2 each digit moves on by 8 pixels.
    x += 4 * dot;
  }
}

int Run(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::cerr << "usage: picsheet PALETTE.pal FILE.pic RECORDWIDTH OUT.png [SCALE]\n";
    return 2;
  }
  auto pal = ReadAll(argv[1]);
  // 256 colours of three bytes, so whatever index a pixel holds stays inside the palette.
  if (pal.size() < 768) throw std::runtime_error(std::string(argv[1]) + ": shorter than 768 bytes");
  auto pic = ReadAll(argv[2]);
  const int width = std::atoi(argv[3]);
  const int scale = argc == 6 ? std::atoi(argv[5]) : 4;
  // atoi gives 0 for text that is no number, which the lower bounds refuse.
  if (width < 1 || width > 320 || scale < 1 || scale > 32)
    throw std::runtime_error("bad width or scale");
  if (pic.size() < 4) throw std::runtime_error(std::string(argv[2]) + ": no picture header");
  // Two bytes, low byte first, read as a signed number.
  auto h16 = [&pic](size_t o) { return static_cast<int16_t>(pic[o] | (pic[o + 1] << 8)); };
  const int size = qav::PicRecordSize(h16(0), h16(2));  // from the first record, as the game does
  // Also keeps zero and negative sizes away from the division and remainder below, and leaves at
  // least 3 bytes to draw.
  if (size <= 6) throw std::runtime_error(std::string(argv[2]) + ": its header gives no picture");
  const int count = static_cast<int>(pic.size() / size);
  // No whole record means the file is shorter than its own header claims.
  if (count < 1 || count > 1024) {
    throw std::runtime_error(std::string(argv[2]) + ": " + std::to_string(count) + " records of " +
                             std::to_string(size) + " bytes; not a picture file?");
  }
  if (pic.size() % size != 0) {
    std::cerr << "picsheet: " << argv[2] << ": " << pic.size() % size
              << " bytes after the last whole record\n";
  }
  // The game draws the S - 4 bytes after the header (pixels and tail) in rows of `width`.
  const int bytes = size - 4;
  // Rounded up: 66 bytes at width 16 make 5 rows, the last with 2 pixels and 14 background cells.
  const int rows = (bytes + width - 1) / width;
  const int perRow = count < 8 ? std::max(count, 1) : 8;
  // At scale 4 the gap is 16 and the label strip 18 (digits 10 high plus 8 of space), so a record
  // of 16 by 5 takes a cell of 80 by 54.
  const int gap = 4 * scale, labelH = 5 * std::max(1, scale / 2) + 2 * scale;
  const int cellW = width * scale + gap, cellH = rows * scale + labelH + gap;
  // Each cell carries its gap on the right and below; the extra one is the left margin, and
  // likewise the top. Ten such records give 8 * 80 + 16 = 656 by 2 * 54 + 16 = 124.
  const int64_t sheetW = static_cast<int64_t>(perRow) * cellW + gap;
  const int64_t sheetH = static_cast<int64_t>((count + perRow - 1) / perRow) * cellH + gap;
  // Checked in 64 bits before the casts to int; the limit of 64 Mi pixels means at most 192 MiB of
  // RGB.
  if (sheetW * sheetH > 64LL * 1024 * 1024)
    throw std::runtime_error("the sheet would be too large; lower the scale");
  Canvas c(static_cast<int>(sheetW), static_cast<int>(sheetH));
  for (int n = 0; n < count; ++n) {
    const int ox = gap + (n % perRow) * cellW, oy = gap + (n / perRow) * cellH;
    Label(c, ox, oy, n + 1, std::max(1, scale / 2));
    const uint8_t* rec = pic.data() + static_cast<size_t>(n) * size;
    for (int p = 0; p < rows * width; ++p) {
      const int x = p % width, y = p / width;
      uint8_t r, g, b;
      // Tested before rec[4 + p] is read, because the last record may end exactly where the file
      // does.
      if (p >= bytes) {
        r = g = b = 40;  // past the record: outside the picture
      } else if (rec[4 + p] == 0) {
        r = g = b = ((x + y) & 1) ? 96 : 128;
      } else {
        const uint8_t* e = &pal[rec[4 + p] * 3];
        r = qav::ScaleComponent(e[0]);
        g = qav::ScaleComponent(e[1]);
        b = qav::ScaleComponent(e[2]);
      }
      for (int j = 0; j < scale; ++j)
        for (int i = 0; i < scale; ++i)
          c.Put(ox + x * scale + i, oy + labelH + y * scale + j, r, g, b);
    }
  }
  std::string error;
  if (!qav::WritePng(argv[4], c.rgb, c.w, c.h, error)) throw std::runtime_error(error);
  return 0;
}

}  // namespace

// Exit status is 0 for a written sheet, 2 for a wrong argument count and 1 for errors thrown in
// Run.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "picsheet: " << e.what() << "\n";
    return 1;
  }
}
