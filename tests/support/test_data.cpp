/*
 * Generates a complete, repeatable set of game data files, along with the scratch folders and byte
 * helpers tests need for it. The Bytes functions build contents in memory and the Write functions
 * pass them to WriteBytes, which throws on failure. WriteDataSet runs the whole chain, with a
 * callback supplying each picture's pixels. The two folder classes undo their work in their
 * destructors, where errors go into an error_code instead of being thrown.
 */
#include "test_data.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "types.h"

namespace qav::testdata {

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "qav9j-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
  // real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Read-only folders made by a test must not keep their contents.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  // Each folder gets its rights back when it is visited, before the increment that descends into
  // it; otherwise a locked one could not be listed or emptied.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

// The working folder belongs to the whole process, so nested objects must be destroyed in reverse
// order. If the change throws, no destructor runs, and none is needed.
CurrentFolder::CurrentFolder(const fs::path& dir) : previous_(fs::current_path()) {
  fs::current_path(dir);
}

CurrentFolder::~CurrentFolder() {
  std::error_code ec;
  fs::current_path(previous_, ec);
}

void PutLE16(std::vector<uint8_t>& v, int32_t x) {
  v.push_back(static_cast<uint8_t>(x & 0xFF));
  v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
}

void PutLE32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// Overwrites bytes that already exist and never grows the vector: at() throws std::out_of_range
// past the end.
void SetLE16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (size_t i = 0; i < 2; ++i) v.at(at + i) = static_cast<uint8_t>(x >> (8 * i));
}

void SetLE32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (size_t i = 0; i < 4; ++i) v.at(at + i) = static_cast<uint8_t>(x >> (8 * i));
}

void PutBE32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 3; i >= 0; --i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// The reflected CRC-32 that PNG and zlib use, computed bit by bit without a table. The ASCII
// digits 123456789 give 0xCBF43926, and empty input gives 0.
uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Components stay within 0 to 63. Red and green together identify the index, so no two entries are
// equal: entry 70 is 6, 21, 33.
std::array<uint8_t, 768> TestPalette() {
  std::array<uint8_t, 768> p{};
  for (int i = 0; i < 256; ++i) {
    p[3 * i + 0] = static_cast<uint8_t>(i % 64);         // 0..63 four times
    p[3 * i + 1] = static_cast<uint8_t>((i / 64) * 21);  // 0, 21, 42, 63
    p[3 * i + 2] = static_cast<uint8_t>(63 - (i * 5) % 64);
  }
  return p;
}

// A size below 768 cuts the palette short; a larger one pads it with zeros.
std::vector<uint8_t> PaletteBytes(size_t size) {
  const auto pal = TestPalette();
  std::vector<uint8_t> bytes(size, 0);
  for (size_t i = 0; i < size && i < pal.size(); ++i) bytes[i] = pal[i];
  return bytes;
}

void WritePalette(const fs::path& dir, size_t size) {
  WriteBytes(dir / "qav.pal", PaletteBytes(size));
}

std::vector<LandColumn> TestLandscape() {
  std::vector<LandColumn> cols(WORLDWIDTH);
  for (int x = 0; x < WORLDWIDTH; ++x) {
    // A triangle wave: x = 40 gives 40 and x = 79 gives 1, so land runs from 140 to 180.
    int tri = x % 80 < 40 ? x % 80 : 80 - x % 80;  // hills 40 rows high
    uint8_t land = static_cast<uint8_t>(140 + tri);
    cols[x] = {land, land};
  }
  for (int x = 600; x < 700; ++x) cols[x] = {190, 165};  // a lake
  return cols;
}

// A 16-byte header, then 8 bytes a column, so three columns make 40 bytes. The width is stored as
// given and may differ from the number of columns.
std::vector<uint8_t> LandscapeBytes(uint32_t width, const std::vector<LandColumn>& columns) {
  std::vector<uint8_t> v;
  PutLE32(v, width);
  PutLE32(v, 200);
  v.resize(16, 0);
  for (const LandColumn& c : columns) {
    v.push_back(c.land);
    v.push_back(c.water);
    v.resize(v.size() + 6, 0);
  }
  return v;
}

void WriteLandscape(const fs::path& file, const std::vector<LandColumn>& columns) {
  WriteBytes(file, LandscapeBytes(static_cast<uint32_t>(columns.size()), columns));
}

// recordSize includes the 4 bytes of width and height, which each record repeats. The callback's
// byte index starts at 0 just after them.
std::vector<uint8_t> PictureBytes(int16_t width, int16_t height, int records, size_t recordSize,
                                  const PixelFn& pixel) {
  std::vector<uint8_t> v;
  for (int r = 0; r < records; ++r) {
    PutLE16(v, width);
    PutLE16(v, height);
    for (size_t i = 4; i < recordSize; ++i) v.push_back(pixel(r, i - 4));
  }
  return v;
}

const std::vector<GamePicture>& GamePictures() {
  static const std::vector<GamePicture> pictures = {
      {"dead1.pic", 15, 1, 262},   {"tdead1.pic", 15, 1, 262},  {"fact4.pic", 15, 1, 262},
      {"petrol3.pic", 15, 1, 262}, {"tank5.pic", 15, 1, 262},   {"hangar2.pic", 15, 1, 262},
      {"bomb32.pic", 15, 32, 262}, {"rqav32.pic", 19, 32, 486}, {"Lqav32.pic", 19, 32, 486}};
  return pictures;
}

// The match is exact, including case; an unknown name throws instead of returning a null.
const GamePicture& GamePictureNamed(const std::string& name) {
  for (const GamePicture& pic : GamePictures()) {
    if (name == pic.name) return pic;
  }
  throw std::invalid_argument("no picture file " + name);
}

uint8_t PatternPixel(const GamePicture& pic, int record, size_t byte) {
  // A 262-byte record has 258 bytes after its sizes; the last two, 256 and 257, are the tail.
  if (byte >= pic.recordSize - 6) return 0;  // the tail
  const size_t r = static_cast<size_t>(record);
  // Three bytes in every eleven are 0, shifted by one per record so that records differ. The
  // others lie between 32 and 231: byte 5 of record 2 is 32 + 61 = 93.
  const bool clear = (byte + r) % 11 < 3;
  return clear ? 0 : static_cast<uint8_t>(32 + (byte * 7 + r * 13) % 200);
}

void WriteGamePicture(const fs::path& dir, const GamePicture& pic, int records,
                      const SpritePixelFn& pixel) {
  // Capturing by reference is sound because PictureBytes makes all its calls before it returns.
  WriteBytes(dir / pic.name, PictureBytes(pic.side, pic.side, records, pic.recordSize,
                                          [&](int r, size_t i) { return pixel(pic, r, i); }));
}

// The folder must already exist, since opening a file does not create it. Files of the same names
// are overwritten.
void WriteDataSet(const fs::path& dir, const SpritePixelFn& pixel) {
  WritePalette(dir);
  WriteLandscape(dir / "nqav2.ln2", TestLandscape());
  for (const GamePicture& pic : GamePictures()) WriteGamePicture(dir, pic, pic.records, pixel);
}

}  // namespace qav::testdata
