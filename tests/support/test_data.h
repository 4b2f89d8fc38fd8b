// Files for tests: temporary folders, little-endian bytes, and the game's data files (palette,
// landscape, pictures) written from scratch, alone or as a complete data set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qav::testdata {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Makes `dir` the current folder while it lives, as the game opens its files by relative name.
class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& dir);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  fs::path previous_;
};

// A temporary folder that is the current folder while it lives.
class ScratchFolder : public TempFolder {
 private:
  CurrentFolder current_{path()};  // left before the folder goes
};

void PutLE16(std::vector<uint8_t>& v, int32_t x);  // the low 16 bits
void PutLE32(std::vector<uint8_t>& v, uint32_t x);
// The same written over the bytes at `at`, which must be there.
void SetLE16(std::vector<uint8_t>& v, size_t at, uint32_t x);  // the low 16 bits
void SetLE32(std::vector<uint8_t>& v, size_t at, uint32_t x);
void PutBE32(std::vector<uint8_t>& v, uint32_t x);
// The CRC-32 that closes every PNG chunk (over its type and data).
uint32_t Crc32(const uint8_t* p, size_t n);
// Throws std::runtime_error when the file cannot be written.
void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes);

// --- palette "qav.pal": 256 x (red, green, blue), 6-bit components

// 256 different colours, with 0 and 63 among the components.
std::array<uint8_t, 768> TestPalette();
// The test palette cut, or padded with zeros, to `size` bytes.
std::vector<uint8_t> PaletteBytes(size_t size);
// `dir`/"qav.pal" of PaletteBytes(size).
void WritePalette(const fs::path& dir, size_t size = 768);

// --- landscape ".ln2": a 16-byte header (Width, Height as int32 LE, 8 zero bytes), then one
// 8-byte record per column (land row, water row, 6 zero bytes)

struct LandColumn {
  uint8_t land, water;
};
// 2599 columns of rolling ground with one lake.
std::vector<LandColumn> TestLandscape();
// The header says `width` (as given, any 32 bits) and Height 200; one record per column follows.
std::vector<uint8_t> LandscapeBytes(uint32_t width, const std::vector<LandColumn>& columns);
// A landscape file whose Width is the number of columns.
void WriteLandscape(const fs::path& file, const std::vector<LandColumn>& columns);

// --- pictures ".pic": records of one size, each a header of Width and Height (the last column
// and the last row, int16 LE), the pixels row after row, and 2 tail bytes

// The pixel byte at `byte` of record `record`, both from 0; `byte` counts from the end of the
// header, so the tail bytes come last.
using PixelFn = std::function<uint8_t(int record, size_t byte)>;
std::vector<uint8_t> PictureBytes(int16_t width, int16_t height, int records, size_t recordSize,
                                  const PixelFn& pixel);

// One of the picture files start-up loads.
struct GamePicture {
  const char* name;
  int16_t side;  // header Width and Height: pictures are side + 1 pixels wide
  int records;
  size_t recordSize;  // 262: 16 x 16 pixels; 486: 20 x 24 pixels; both with header and tail
};
// In the order start-up loads them: the buildings, the bomb, the aircraft right and left.
const std::vector<GamePicture>& GamePictures();
const GamePicture& GamePictureNamed(const std::string& name);

// The pixel byte at `byte` of record `record` of `pic`, as for PixelFn.
using SpritePixelFn = std::function<uint8_t(const GamePicture& pic, int record, size_t byte)>;
// Runs of transparent and coloured pixels that differ from record to record; zero tail bytes.
uint8_t PatternPixel(const GamePicture& pic, int record, size_t byte);
// `dir`/`pic`.name with its first `records` records.
void WriteGamePicture(const fs::path& dir, const GamePicture& pic, int records,
                      const SpritePixelFn& pixel);

// Every file the game reads, into `dir`: the test palette, the test landscape, and all the
// picture files with their full number of records, drawn by `pixel`.
void WriteDataSet(const fs::path& dir, const SpritePixelFn& pixel = PatternPixel);

}  // namespace qav::testdata
