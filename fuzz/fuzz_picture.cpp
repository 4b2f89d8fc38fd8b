// The picture loader on any bytes as a picture file: records 0, 31 and one chosen by the
// input are each loaded and encoded with the aircraft's and the buildings' lengths (482 and
// 258), drawn where the game draws them and at places taken from the input, on the page and
// on the screen, then released.
//
// The last 16 bytes of the input (zeros where it is shorter) choose: the third record (int16),
// a drawing width (int16) and three places (x, y as int16): on the page, on the screen, and on
// the page with that width. They stay part of the file, so a seed is a picture file as it is.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_game.h"
#include "fuzz_support.h"
#include "pictures.h"
#include "runerror.h"
#include "vga.h"

using namespace qav;

namespace {

struct Use {
  uint16_t len;   // bytes after the record header that are encoded
  int16_t width;  // the row length the game draws it with
};
constexpr Use kUses[] = {{482, 20}, {258, 16}};

struct Choice {
  int16_t record, width;
  int16_t pageX, pageY, screenX, screenY, otherX, otherY;
};

Choice ChoiceOf(const uint8_t* data, size_t size) {
  const size_t at = size >= 16 ? size - 16 : 0;
  const size_t room = size >= 16 ? 16 : size;
  std::vector<uint8_t> tail(16, 0);
  std::memcpy(tail.data(), data + at, room);
  auto v = [&](size_t i) { return fuzz::Le16At(tail.data(), tail.size(), 2 * i); };
  return {v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7)};
}

// The record size the first record's header gives, by the rules of the picture format.
uint32_t RecordSize(const uint8_t* data) {
  const int32_t w = fuzz::Le16At(data, 4, 0), h = fuzz::Le16At(data, 4, 2);
  uint32_t s = static_cast<uint16_t>((std::abs(w) + 1) * (std::abs(h) + 1) + 6);
  const uint32_t columns = static_cast<uint16_t>(w + 1);
  if (s == 127) s = 182;
  if (s == 106) s = static_cast<uint16_t>(columns * 16 + 6);
  if (s == 406) s = static_cast<uint16_t>(columns * 24 + 6);
  if (s == 262) s = static_cast<uint16_t>(columns * 16 + 6);
  return s;
}

// The run-length form of `in`: alternately a transparent and an opaque run, each only when
// not empty and at most 255 long; then the end code.
std::vector<uint8_t> Encoded(const uint8_t* in, size_t len) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < len) {
    size_t n = 0;
    while (i + n < len && in[i + n] == 0 && n < 255) ++n;
    if (n > 0) out.insert(out.end(), {1, static_cast<uint8_t>(n)});
    i += n;
    n = 0;
    while (i + n < len && in[i + n] != 0 && n < 255) ++n;
    if (n > 0) {
      out.insert(out.end(), {2, static_cast<uint8_t>(n)});
      out.insert(out.end(), in + i, in + i + n);
    }
    i += n;
  }
  out.push_back(0);
  return out;
}

std::string Where(int16_t record, const Use& use) {
  return "record " + std::to_string(record) + " encoded with length " + std::to_string(use.len);
}

// Nothing outside the screen memory changes: the palette lies right behind it.
void CheckPaletteKept(const fuzz::FreshGame& fresh, const std::array<uint8_t, 768>& before,
                      const std::string& what) {
  if (fresh.plat->Palette() != before) fuzz::Finding(what + " changed the colour registers");
}

void LoadDrawRelease(fuzz::FreshGame& fresh, const std::string& file, int16_t record,
                     const Use& use, const Choice& c, const uint8_t* data, size_t size) {
  Game& g = *fresh.game;
  Heap& heap = g.plat.heap();
  const size_t held = heap.BlocksHeld();
  const std::string where = Where(record, use);

  const uint32_t s = size >= 4 ? RecordSize(data) : 0;
  const bool loads = size >= 4 && s >= 1 && s <= MAXHEAPBLOCK && record >= 0 &&
                     (static_cast<uint64_t>(record) + 1) * s <= size;
  const bool encodes = loads && use.len + 4u <= s;

  PicHandle pic = nullptr;
  bool loaded = false;
  try {
    GenLoadPic(g, file, record, pic);
    loaded = true;
  } catch (const RunError&) {
  } catch (const ProgramExit&) {
  }
  if (loaded != loads) {
    fuzz::Finding("record " + std::to_string(record) + " of a " + std::to_string(size) +
                  "-byte file of " + std::to_string(s) + "-byte records was " +
                  (loaded ? "loaded" : "refused"));
  }
  if (!loaded) {
    if (heap.BlocksHeld() != held) fuzz::Finding("a refused record left a block held");
    return;
  }
  const uint8_t* record0 = data + static_cast<size_t>(record) * s;
  if (heap.BlockSize(pic) != s || std::memcmp(pic, record0, s) != 0) {
    fuzz::Finding("record " + std::to_string(record) + " is not the file's bytes");
  }

  bool encoded = false;
  try {
    EncodeRLE(g, pic, use.len);
    encoded = true;
  } catch (const RunError&) {
  } catch (const ProgramExit&) {
  }
  if (encoded != encodes) {
    fuzz::Finding(where + " (" + std::to_string(s) + "-byte records) was " +
                  (encoded ? "encoded" : "refused"));
  }
  if (!encoded) {
    // The game stops here; its raw record goes with it.
    if (pic && heap.BlockSize(pic) != 0) heap.Free(pic, heap.BlockSize(pic));
    return;
  }

  // The block: its size, 8 reserved bytes, the code stream with its end code, a spare byte.
  const std::vector<uint8_t> codes = Encoded(record0 + PICOFFSET, use.len);
  const size_t blockSize = codes.size() + 11;
  if (heap.BlockSize(pic) != blockSize ||
      static_cast<size_t>(pic[0] | (pic[1] << 8)) != blockSize ||
      std::memcmp(pic + 10, codes.data(), codes.size()) != 0) {
    fuzz::Finding(where + ": the run-length block is not the record's encoding");
  }

  // Where the game draws it, on a clear page: each opaque pixel p at row p div width, column
  // p mod width; the transparent ones leave the page as it was.
  std::memset(g.VPage, 0, PAGESIZE);
  TargetPage(g);
  ShowImageRLE(g, pic, use.width, 0, 0, 0);
  std::vector<uint8_t> expected(PAGESIZE, 0);
  for (size_t p = 0; p < use.len; ++p) {
    expected[(p / use.width) * 320 + p % use.width] = record0[PICOFFSET + p];
  }
  if (std::memcmp(g.VPage, expected.data(), PAGESIZE) != 0) {
    fuzz::Finding(where + ": drawn at the page's corner it does not show the record");
  }

  // At the input's places: nothing may land outside the page or the screen memory.
  const auto palette = fresh.plat->Palette();
  ShowImageRLE(g, pic, use.width, 0, c.pageX, c.pageY);
  ShowImageRLE(g, pic, c.width, 0, c.otherX, c.otherY);
  TargetScreen(g);
  ShowImageRLE(g, pic, use.width, 0, c.screenX, c.screenY);
  CheckPaletteKept(fresh, palette, where + " drawn on the screen");

  FreePic(g, pic);
  if (heap.BlocksHeld() != held) fuzz::Finding(where + ": released, it left a block held");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::WriteInput("fuzz.pic", data, size);
  const int freeFd = fuzz::LowestFreeDescriptor();
  fuzz::FreshGame fresh;
  Game& g = *fresh.game;
  AllocPage(g, g.VPage);
  const Choice c = ChoiceOf(data, size);
  for (const int16_t record : {int16_t{0}, int16_t{31}, c.record}) {
    for (const Use& use : kUses) LoadDrawRelease(fresh, file, record, use, c, data, size);
  }
  FreePage(g, g.VPage);
  if (g.plat.heap().BlocksHeld() != 0) fuzz::Finding("blocks left held after every release");
  if (fuzz::LowestFreeDescriptor() != freeFd) fuzz::Finding("the picture file was left open");
  return 0;
}
