// The landscape file's records and the world the game makes of them: the whole contract between
// the converter and the game. Both programs build this file and nothing else of each other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qav {

// The world a landscape file describes: this many columns of this many rows.
constexpr int16_t WORLDWIDTH = 2599;
constexpr int WORLDHEIGHT = 200;

// Header, 16 bytes: Width and Height as little-endian 32-bit numbers, then 8 reserved bytes.
struct tLandFileHeader {
  static constexpr size_t kSize = 16;
  std::array<uint8_t, kSize> Bytes{};  // as in the file; Bytes[0] is its first byte

  int32_t Width() const;   // column records that follow
  int32_t Height() const;  // rows of the source picture; informational
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
};

// One column record, 8 bytes: the land row, the water row, 6 reserved bytes.
struct tLandFileElement {
  static constexpr size_t kSize = 8;
  std::array<uint8_t, kSize> Bytes{};

  uint8_t LandHeight() const { return Bytes[0]; }   // row of the topmost land pixel
  uint8_t WaterHeight() const { return Bytes[1]; }  // water surface; LandHeight without water
  void SetLandHeight(uint8_t row) { Bytes[0] = row; }
  void SetWaterHeight(uint8_t row) { Bytes[1] = row; }
};

// Where the game puts things on every world, whatever its landscape, so that the converter can
// show them to a painter: the column the aircraft stands on at the start, and the left column
// of each of the twenty buildings, left to right, whose ground it stands on.
constexpr int16_t kStartColumn = 1080;
constexpr std::array<int16_t, 20> kBuildingColumns = {7,    100,  225,  354,  500,  622,  749,
                                                      1025, 1055, 1256, 1365, 1565, 1595, 1839,
                                                      1975, 2094, 2206, 2364, 2493, 2578};

// A header with zero reserved bytes.
tLandFileHeader MakeLandFileHeader(int32_t width, int32_t height);

// The column records the game reads after a header whose Width is `width`: the low 16 bits as a
// signed count, at most WORLDWIDTH; a count of zero or less (32768 or more reads as negative)
// reads none. The world's columns past them are flat ground on the bottom row.
int16_t ColumnsRead(int32_t width);

}  // namespace qav
