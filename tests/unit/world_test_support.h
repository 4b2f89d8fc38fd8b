// Helpers for the world tests: a scratch folder the game reads its files from, writers for
// landscape, picture and palette files, and an independent copy of the generator's formula.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace worldtest {

// Makes a fresh folder and works inside it: the game opens its files by relative name.
class ScratchFolder {
 public:
  ScratchFolder() {
    old_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "qav-world-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    if (!made) throw std::runtime_error("cannot make a scratch folder");
    dir_ = made;
    std::filesystem::current_path(dir_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
};

inline void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

inline void PutLE16(std::vector<uint8_t>& v, int32_t x) {
  v.push_back(static_cast<uint8_t>(x & 0xFF));
  v.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
}

inline void PutLE32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

struct Column {
  uint8_t land;
  uint8_t water;
};

// A landscape file: header with `width` (as written, any 32 bits), then one 8-byte record per column.
inline std::vector<uint8_t> LandFileBytes(uint32_t width, const std::vector<Column>& cols) {
  std::vector<uint8_t> v;
  PutLE32(v, width);
  PutLE32(v, 200);
  v.resize(16, 0);
  for (const Column& c : cols) {
    v.push_back(c.land);
    v.push_back(c.water);
    v.resize(v.size() + 6, 0);
  }
  return v;
}

inline void WriteLandFile(const std::string& name, const std::vector<Column>& cols) {
  WriteBytes(name, LandFileBytes(static_cast<uint32_t>(cols.size()), cols));
}

// A picture file of equal records: each record is the 4-byte header, then `body` bytes made by `pixel`.
template <typename PixelFn>
std::vector<uint8_t> PicFileBytes(int16_t width, int16_t height, int records, size_t recordSize, PixelFn pixel) {
  std::vector<uint8_t> v;
  for (int r = 0; r < records; ++r) {
    PutLE16(v, width);
    PutLE16(v, height);
    for (size_t i = 4; i < recordSize; ++i) v.push_back(pixel(r, i - 4));
  }
  return v;
}

// The game's sprite files: 16x16 records of 262 bytes, or aircraft records of 486 bytes.
inline void WriteSpriteFile(const std::string& name, int records, uint8_t colourBase, bool aircraft) {
  const int16_t side = aircraft ? 19 : 15;
  const size_t size = aircraft ? 486 : 262;
  const int rowLen = aircraft ? 20 : 16;
  WriteBytes(name, PicFileBytes(side, side, records, size, [&](int r, size_t i) -> uint8_t {
               // A filled square with a transparent border column, so each record draws its own colour.
               const bool border = static_cast<int>(i) % rowLen == 0;
               return border ? 0 : static_cast<uint8_t>(colourBase + r);
             }));
}

// Everything start-up reads, made from scratch: palette, landscape and the nine picture files.
inline void WriteCompleteDataSet() {
  std::vector<uint8_t> pal(768);
  for (size_t i = 0; i < pal.size(); ++i) pal[i] = static_cast<uint8_t>((i * 7) % 64);
  WriteBytes("qav.pal", pal);
  std::vector<Column> cols(2599);
  for (size_t i = 0; i < cols.size(); ++i) {
    const uint8_t land = static_cast<uint8_t>(150 + (i / 40) % 30);
    cols[i] = {land, static_cast<uint8_t>(i % 300 < 60 ? land - 12 : land)};
  }
  WriteLandFile("nqav2.ln2", cols);
  const char* buildings[] = {"dead1.pic", "tdead1.pic", "fact4.pic", "petrol3.pic", "tank5.pic", "hangar2.pic"};
  uint8_t base = 100;
  for (const char* b : buildings) WriteSpriteFile(b, 1, base += 3, false);
  WriteSpriteFile("bomb32.pic", 32, 60, false);
  WriteSpriteFile("rqav32.pic", 32, 150, true);
  WriteSpriteFile("Lqav32.pic", 32, 200, true);
}

// The game's generator written out again: state := state * 134775813 + 1, draw := state * n div 2^32.
struct RefRandom {
  uint32_t seed = 0;
  uint16_t operator()(uint16_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint16_t>((static_cast<uint64_t>(seed) * n) >> 32);
  }
};

}  // namespace worldtest
