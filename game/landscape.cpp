#include "landscape.h"

#include <cstring>

#include "main.h"
#include "runerror.h"

namespace qav {

namespace {
void PutLE32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
int32_t GetLE32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}
}  // namespace

tLandFileHeader MakeLandFileHeader(int32_t width, int32_t height) {
  tLandFileHeader h;
  std::memset(h.Bytes, 0, sizeof h.Bytes);
  PutLE32(h.Bytes, width);
  PutLE32(h.Bytes + 4, height);
  return h;
}

int32_t HeaderWidth(const tLandFileHeader& h) { return GetLE32(h.Bytes); }
int32_t HeaderHeight(const tLandFileHeader& h) { return GetLE32(h.Bytes + 4); }

// Placeholder bodies until the landscape work lands.
void AllocHeightTable(Game& g) {
  g.HeightTable = g.plat.heap().Alloc(WORLDWIDTH);
  g.WaterTable = g.plat.heap().Alloc(WORLDWIDTH);
  std::memset(g.HeightTable, 199, WORLDWIDTH);
  std::memset(g.WaterTable, 199, WORLDWIDTH);
}

void FreeHeightTable(Game& g) {
  g.plat.heap().Free(g.HeightTable, WORLDWIDTH);
  g.plat.heap().Free(g.WaterTable, WORLDWIDTH);
}

void LoadLandscape(Game&, const std::string&) {}

void AllocStrips(Game& g) {
  for (int i = 0; i < g.ScreenHeight; ++i) {
    g.Strip[i] = g.plat.heap().Alloc(WORLDWIDTH);
    std::memset(g.Strip[i], 0, WORLDWIDTH);
  }
}

void ClearStrips(Game&) {}

void FreeStrips(Game& g) {
  for (int i = 0; i < g.ScreenHeight; ++i) g.plat.heap().Free(g.Strip[i], WORLDWIDTH);
}

void VStripLine(Game&, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void RenderLandScape(Game&) {}
void MakeStars(Game&) {}

uint8_t& HeightAt(Game& g, int32_t column) {
  if (!g.HeightTable || column < 0 || column >= WORLDWIDTH) {
    throw RunError(kRangeCheck, "ground table column " + std::to_string(column) + " outside the world");
  }
  return g.HeightTable[column];
}

uint8_t& WaterAt(Game& g, int32_t column) {
  if (!g.WaterTable || column < 0 || column >= WORLDWIDTH) {
    throw RunError(kRangeCheck, "water table column " + std::to_string(column) + " outside the world");
  }
  return g.WaterTable[column];
}

uint8_t& StripAt(Game& g, int32_t row, int32_t column) {
  if (row < 0 || row >= WORLDHEIGHT || column < 0 || column >= WORLDWIDTH || !g.Strip[row]) {
    throw RunError(kRangeCheck, "world pixel (" + std::to_string(column) + ", " + std::to_string(row) +
                                    ") outside the world");
  }
  return g.Strip[row][column];
}

}  // namespace qav
