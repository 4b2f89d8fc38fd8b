/*
 * Builds a synthetic data set byte by byte, so that the game can run in a scratch folder without
 * its real data. Palette and landscape contents come from fixed formulas, picture pixels from a
 * formula on position and record number, so every run gets identical files. The format writers
 * assemble a byte vector and hand it to WriteFile, which throws on failure. A test can write the
 * whole set first and then replace single files.
 */
#include "test_data.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace qav::testdata {

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "qav9j-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so `pattern` holds the real folder name only after
  // this call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Read-only folders made by a test must not keep their contents.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Access is restored before the iterator advances, because advancing is what opens this
    // subfolder.
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::array<uint8_t, 768> TestPalette() {
  std::array<uint8_t, 768> p{};
  for (int i = 0; i < 256; ++i) {
    p[3 * i + 0] = static_cast<uint8_t>(i % 64);          // 0..63 four times
    p[3 * i + 1] = static_cast<uint8_t>((i / 64) * 21);   // 0, 21, 42, 63
    p[3 * i + 2] = static_cast<uint8_t>(63 - (i * 5) % 64);
  }
  return p;
}

std::vector<LandColumn> TestLandscape() {
  std::vector<LandColumn> cols(2599);
  for (int x = 0; x < 2599; ++x) {
    // A triangle wave: x % 80 of 39, 40, 41 gives 39, 40, 39, so land stays within 140 to 180.
    int tri = x % 80 < 40 ? x % 80 : 80 - x % 80;  // hills 40 rows high
    uint8_t land = static_cast<uint8_t>(140 + tri);
    cols[x] = {land, land};
  }
  for (int x = 600; x < 700; ++x) cols[x] = {190, 165};  // a lake
  return cols;
}

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
  // Truncation lets a second write replace a file, as when a test swaps in its own landscape after
  // WriteDataSet.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void WritePalette(const fs::path& dir, size_t size) {
  const auto pal = TestPalette();
  std::vector<uint8_t> bytes(size, 0);
  for (size_t i = 0; i < size && i < pal.size(); ++i) bytes[i] = pal[i];
  WriteFile(dir / "qav.pal", bytes);
}

namespace {
void PutLE(std::vector<uint8_t>& v, uint32_t x, int bytes) {
  // Low byte first on any host: 2599 (0x0A27) in 4 bytes becomes 27 0A 00 00.
  for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
}  // namespace

void WriteLandscape(const fs::path& dir, const std::vector<LandColumn>& columns) {
  std::vector<uint8_t> bytes;
  PutLE(bytes, static_cast<uint32_t>(columns.size()), 4);
  PutLE(bytes, 200, 4);
  // Pads the 8 bytes written so far to a 16-byte header; records of 8 bytes follow, so 2599
  // columns make 20808 bytes.
  bytes.resize(16, 0);
  for (const LandColumn& c : columns) {
    bytes.push_back(c.land);
    bytes.push_back(c.water);
    bytes.resize(bytes.size() + 6, 0);
  }
  WriteFile(dir / "nqav2.ln2", bytes);
}

void WritePictureFile(const fs::path& file, int16_t width, int16_t height, int pixelBytes, int records) {
  std::vector<uint8_t> bytes;
  for (int r = 0; r < records; ++r) {
    PutLE(bytes, static_cast<uint16_t>(width), 2);
    PutLE(bytes, static_cast<uint16_t>(height), 2);
    for (int i = 0; i < pixelBytes; ++i) {
      // Runs of transparent and coloured pixels that differ from record to record.
      bool clear = (i + r) % 11 < 3;
      // Coloured pixels lie in 32 to 231, so none can be mistaken for the transparent 0.
      bytes.push_back(clear ? 0 : static_cast<uint8_t>(32 + (i * 7 + r * 13) % 200));
    }
    bytes.push_back(0);
    bytes.push_back(0);
  }
  WriteFile(file, bytes);
}

const std::vector<std::string>& PictureFileNames() {
  // WriteDataSet spells out these same nine names itself, so a change here must be made there too.
  static const std::vector<std::string> names = {"dead1.pic",  "tdead1.pic", "hangar2.pic", "petrol3.pic",
                                                 "tank5.pic",  "fact4.pic",  "bomb32.pic",  "rqav32.pic",
                                                 "Lqav32.pic"};
  return names;
}

void WriteDataSet(const fs::path& dir) {
  WritePalette(dir);
  WriteLandscape(dir, TestLandscape());
  for (const char* name : {"dead1.pic", "tdead1.pic", "hangar2.pic", "petrol3.pic", "tank5.pic", "fact4.pic"}) {
    WritePictureFile(dir / name, 15, 15, 256, 1);  // 262-byte records
  }
  WritePictureFile(dir / "bomb32.pic", 15, 15, 256, 32);
  WritePictureFile(dir / "rqav32.pic", 19, 19, 480, 32);  // 486-byte records
  WritePictureFile(dir / "Lqav32.pic", 19, 19, 480, 32);
}

}  // namespace qav::testdata
