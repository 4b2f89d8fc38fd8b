// A small but complete data set for running the game in tests, written into a folder.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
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

// Test palette: 256 different colours of 6-bit components, with 0 and 63 among them.
std::array<uint8_t, 768> TestPalette();

struct LandColumn {
  uint8_t land, water;
};
// The test landscape: 2599 columns of rolling ground with one lake.
std::vector<LandColumn> TestLandscape();

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes);
// "qav.pal": the test palette, cut or padded with zeros to `size` bytes.
void WritePalette(const fs::path& dir, size_t size = 768);
// "nqav2.ln2": the header (Width = columns, Height = 200) and one record per column.
void WriteLandscape(const fs::path& dir, const std::vector<LandColumn>& columns);
// A picture file of `records` records: Width, Height (int16 LE), `pixelBytes` pixels, 2 tail bytes.
void WritePictureFile(const fs::path& file, int16_t width, int16_t height, int pixelBytes, int records);

// The names of the picture files the game loads.
const std::vector<std::string>& PictureFileNames();

// Every file the game reads: palette, landscape, building, bomb and aircraft pictures.
void WriteDataSet(const fs::path& dir);

}  // namespace qav::testdata
