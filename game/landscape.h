// The landscape: its file records, the height tables and the world strips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "types.h"

namespace qav {

struct Game;

#pragma pack(push, 1)
// Header of a landscape file, 16 bytes, little-endian.
union tLandFileHeader {
  struct {
    int32_t Width;   // column records that follow
    int32_t Height;  // rows of the source picture; informational
    uint8_t Reserved[8];
  } f;
  uint8_t Bytes[16];  // Bytes[0] here is the file's first byte
};

// One column record, 8 bytes.
union tLandFileElement {
  struct {
    uint8_t LandHeight;   // row of the topmost land pixel
    uint8_t WaterHeight;  // row of the water surface; equal to LandHeight without water
    uint8_t Reserved[6];
  } f;
  uint8_t Bytes[8];
};
#pragma pack(pop)

static_assert(sizeof(tLandFileHeader) == 16, "landscape header is 16 bytes");
static_assert(sizeof(tLandFileElement) == 8, "landscape column record is 8 bytes");
static_assert(offsetof(tLandFileHeader, f.Height) == 4, "Height follows Width");
static_assert(offsetof(tLandFileElement, f.WaterHeight) == 1, "WaterHeight is the second byte");

// Little-endian views, so the byte layout holds on every host.
tLandFileHeader MakeLandFileHeader(int32_t width, int32_t height);
int32_t HeaderWidth(const tLandFileHeader& h);
int32_t HeaderHeight(const tLandFileHeader& h);

void AllocHeightTable(Game& g);
void FreeHeightTable(Game& g);
void LoadLandscape(Game& g, const std::string& landFile);

void AllocStrips(Game& g);
void ClearStrips(Game& g);
void FreeStrips(Game& g);
void VStripLine(Game& g, int16_t x, int16_t y1, int16_t y2, int16_t color, int16_t mode);
void RenderLandScape(Game& g);
void MakeStars(Game& g);

// Checked access to the tables and strips: an index outside the world is a run-time error.
uint8_t& HeightAt(Game& g, int32_t column);
uint8_t& WaterAt(Game& g, int32_t column);
uint8_t& StripAt(Game& g, int32_t row, int32_t column);

}  // namespace qav
