#include "pictures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "main.h"
#include "platform.h"
#include "runerror.h"
#include "tokgen.h"
#include "vga.h"

namespace qav {

namespace {

// Layout of a picture block in run-length form.
constexpr size_t kBlockSizeBytes = 2;
constexpr size_t kCodeStart = 10;   // after the size and 8 reserved bytes
constexpr size_t kBlockExtra = 12;  // size, reserved, end code and the spare byte
constexpr uint8_t kEndCode = 0;

uint16_t BlockSize(const uint8_t* pic) { return static_cast<uint16_t>(pic[0] | (pic[1] << 8)); }

}  // namespace

int16_t FImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Widened first so |-32768| is exact; the result keeps the low 16 bits, as the 16-bit sum did.
  const int32_t w =
      std::abs(std::abs(static_cast<int32_t>(x1)) - std::abs(static_cast<int32_t>(x2))) + 1;
  const int32_t h =
      std::abs(std::abs(static_cast<int32_t>(y1)) - std::abs(static_cast<int32_t>(y2))) + 1;
  const uint16_t product =
      static_cast<uint16_t>(static_cast<uint32_t>(w) * static_cast<uint32_t>(h));
  return static_cast<int16_t>(static_cast<uint16_t>(product + 6u));
}

uint16_t PicRecordSize(int16_t width, int16_t height) {
  // Each step sees what the step before left; fixed sizes: the game's 16- and 24-row records.
  uint16_t s = static_cast<uint16_t>(FImageSize(0, 0, width, height));
  const uint16_t columns = static_cast<uint16_t>(width + 1);
  if (s == 127) s = 182;
  if (s == 106) s = static_cast<uint16_t>(columns * 16u + 6u);
  if (s == 406) s = static_cast<uint16_t>(columns * 24u + 6u);
  if (s == 262) s = static_cast<uint16_t>(columns * 16u + 6u);
  return s;
}

void GenLoadPic(Game& g, const std::string& filename, int16_t recNum, PicHandle& where) {
  if (!FileExist(filename)) CrashBomb(g, "Can't find picture file: " + filename);

  GameFile f;
  f.OpenRead(filename, 1);
  uint8_t head[PICOFFSET];
  f.ReadRecords(head, PICOFFSET);
  f.Close();
  const int16_t width = static_cast<int16_t>(head[0] | (head[1] << 8));
  const int16_t height = static_cast<int16_t>(head[2] | (head[3] << 8));
  const uint16_t s = PicRecordSize(width, height);
  if (s == 0 || s > MAXHEAPBLOCK) {
    throw RunError(kInvalidData, "picture file \"" + filename + "\": header " +
                                     std::to_string(width) + " x " + std::to_string(height) +
                                     " gives an unusable record size of " + std::to_string(s) +
                                     " bytes");
  }
  if (recNum < 0) {
    throw RunError(kRangeCheck,
                   "picture record " + std::to_string(recNum) + " of \"" + filename + "\"");
  }

  where = g.plat.heap().Alloc(s);
  try {
    f.OpenRead(filename, s);
    f.SeekRecord(static_cast<uint32_t>(recNum));
    f.ReadRecords(where, 1);
    f.Close();
  } catch (const RunError& e) {
    g.plat.heap().Free(where, s);
    where = nullptr;
    throw RunError(e.code(), "picture file \"" + filename + "\" has no complete record " +
                                 std::to_string(recNum) + " of " + std::to_string(s) + " bytes (" +
                                 e.detail() + ")");
  }
}

void EncodeRLE(Game& g, PicHandle& pic, uint16_t len) {
  Heap& heap = g.plat.heap();
  uint8_t* raw = pic;
  const size_t s = raw ? heap.BlockSize(raw) : 0;
  if (s == 0) throw RunError(kInvalidPointer, "picture to encode is not a loaded record");
  if (static_cast<size_t>(len) + PICOFFSET > s) {
    throw RunError(kReadPastEnd, "picture record too short: " + std::to_string(s) +
                                     " bytes cannot hold " + std::to_string(len) +
                                     " bytes after the " + std::to_string(PICOFFSET) +
                                     "-byte header");
  }

  // Worst case: every input byte costs at most 3 code bytes (a lone pixel); then the end code and
  // the spare byte. The game's pictures need far less than that.
  const uint8_t* in = raw + PICOFFSET;
  std::vector<uint8_t> buf(static_cast<size_t>(len) * 3 + 2, 0);
  size_t i = 0, o = 0;
  while (i < len) {
    size_t n = 0;
    while (i + n < len && in[i + n] == 0 && n < 255) ++n;
    if (n > 0) {
      buf[o++] = SKIP;
      buf[o++] = static_cast<uint8_t>(n);
      i += n;
    }
    n = 0;
    while (i + n < len && in[i + n] != 0 && n < 255) ++n;
    if (n > 0) {
      buf[o++] = COPY;
      buf[o++] = static_cast<uint8_t>(n);
      std::memcpy(&buf[o], in + i, n);
      o += n;
      i += n;
    }
  }
  buf[o] = kEndCode;  // the spare byte after it is already 0

  heap.Free(raw, s);
  pic = nullptr;
  const size_t total = o + kBlockExtra;
  uint8_t* block = heap.Alloc(total);  // more than a heap block holds is the heap's own error
  block[0] = static_cast<uint8_t>(total & 0xFF);
  block[1] = static_cast<uint8_t>(total >> 8);
  std::memset(block + kBlockSizeBytes, 0, kCodeStart - kBlockSizeBytes);
  std::memcpy(block + kCodeStart, buf.data(), o + 2);
  pic = block;
}

void ShowImageRLE(Game& g, const uint8_t* pic, int16_t width, int16_t /*height*/, int16_t x,
                  int16_t y) {
  if (!pic || width <= 0) return;
  // The block's own size bounds every read, whatever its codes say.
  const size_t end = BlockSize(pic);
  const int32_t rowStep = g.ScreenWidth;
  size_t pos = kCodeStart;
  int32_t p = 0;
  while (pos < end) {
    const uint8_t code = pic[pos];
    if (code == SKIP) {
      if (pos + 1 >= end) return;
      p += pic[pos + 1];
      pos += 2;
    } else if (code == COPY) {
      if (pos + 1 >= end) return;
      int32_t n = pic[pos + 1];
      const uint8_t* src = pic + pos + 2;
      if (pos + 2 + static_cast<size_t>(n) > end) n = static_cast<int32_t>(end - pos - 2);
      pos += 2 + static_cast<size_t>(n);
      // One move per stretch that stays on one picture row.
      while (n > 0) {
        const int32_t row = p / width, col = p % width;
        const int32_t stretch = std::min(n, width - col);
        // Far rows would overflow 32 bits; only the offset's low 16 bits matter to VidMove.
        const int64_t offset = (static_cast<int64_t>(y) + row) * rowStep + x + col;
        VidMove(g, src, static_cast<int32_t>(static_cast<uint32_t>(offset)),
                static_cast<int16_t>(stretch));
        src += stretch;
        p += stretch;
        n -= stretch;
      }
    } else {
      return;  // the end code, or a code no encoder makes
    }
  }
}

void FreePic(Game& g, PicHandle pic) {
  if (!pic) return;
  g.plat.heap().Free(pic, BlockSize(pic));
}

}  // namespace qav
