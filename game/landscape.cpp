#include "landscape.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "main.h"
#include "runerror.h"
#include "tokgen.h"
#include "vga.h"

namespace qav {

namespace {

// Preview plots go straight to the screen; let the display show the trace as it grows.
constexpr int kPreviewRefreshColumns = 32;

// A world pixel written by VStripLine: rows outside the world are cut, a missing strip is an error.
inline void PutStripPixel(Game& g, int32_t row, int16_t x, int32_t value) {
  if (row < 0 || row >= WORLDHEIGHT) return;
  uint8_t* strip = g.Strip[row];
  if (!strip)
    throw RunError(kInvalidPointer, "world row " + std::to_string(row) + " not allocated");
  strip[x] = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

void AllocHeightTable(Game& g) {
  g.HeightTable = g.plat.heap().Alloc(WORLDWIDTH);
  g.WaterTable = g.plat.heap().Alloc(WORLDWIDTH);
  // Columns a narrow file leaves unset read as flat ground at the bottom, without water.
  std::memset(g.HeightTable, 199, WORLDWIDTH);
  std::memset(g.WaterTable, 199, WORLDWIDTH);
}

void FreeHeightTable(Game& g) {
  g.plat.heap().Free(g.HeightTable, WORLDWIDTH);
  g.plat.heap().Free(g.WaterTable, WORLDWIDTH);
  // Cleared so a late ground test is a clean error, not a read of a released block.
  g.HeightTable = nullptr;
  g.WaterTable = nullptr;
}

void LoadLandscape(Game& g, const std::string& landFile, const std::string& shownAs) {
  GameFile f;
  f.OpenRead(landFile, 1, shownAs);
  tLandFileHeader header;
  f.ReadRecords(header.Bytes.data(), header.Bytes.size());
  const int16_t n = ColumnsRead(header.Width());
  // A one-column file has no scale; its single pixel goes to x 0.
  const double c = n > 1 ? g.Screen.Width / static_cast<double>(n - 1) : 0.0;
  for (int16_t i = 0; i < n; ++i) {
    tLandFileElement e;
    f.ReadRecords(e.Bytes.data(), e.Bytes.size());
    WaterAt(g, i) = e.WaterHeight();
    if (e.LandHeight() > 199) Bop(g);
    HeightAt(g, i) = e.LandHeight();
    const int16_t px = static_cast<int16_t>(std::nearbyint(i * c));
    Dot(g, px, e.LandHeight(), e.LandHeight());
    if (i % kPreviewRefreshColumns == kPreviewRefreshColumns - 1) g.plat.Refresh();
  }
  f.Close();
  g.plat.Refresh();
  RenderLandScape(g);
  MakeStars(g);
}

void AllocStrips(Game& g) {
  if (g.ScreenHeight > WORLDHEIGHT) {
    throw RunError(kRangeCheck, std::to_string(g.ScreenHeight) +
                                    " screen rows exceed the world's " +
                                    std::to_string(WORLDHEIGHT));
  }
  for (int i = 0; i < g.ScreenHeight; ++i) {
    g.Strip[i] = g.plat.heap().Alloc(WORLDWIDTH);
    // Rendering rewrites it; zero keeps runs alike meanwhile.
    std::memset(g.Strip[i], 0, WORLDWIDTH);
  }
}

// Rendering writes every byte of every strip, so there is nothing to clear.
void ClearStrips(Game&) {}

void FreeStrips(Game& g) {
  for (int i = 0; i < g.ScreenHeight && i < WORLDHEIGHT; ++i) {
    g.plat.heap().Free(g.Strip[i], WORLDWIDTH);
    g.Strip[i] = nullptr;
  }
}

void VStripLine(Game& g, int16_t x, int16_t y1, int16_t y2, int16_t color, int16_t mode) {
  if (x < 0 || x >= WORLDWIDTH) {
    throw RunError(kRangeCheck, "world column " + std::to_string(x) + " outside the world");
  }
  if (y1 > y2) std::swap(y1, y2);
  const int32_t top = y1, bottom = y2;
  const int32_t c = color & 0xFF;
  // Every row makes its draws, also a row outside the world, so cutting never shifts the sequence.
  switch (mode) {
    case 0: {
      const int32_t k = top + 5 - g.Random(3);
      for (int32_t i = top; i <= bottom; ++i) {
        g.Random(6);  // made and not used
        int32_t v = 48 - i / 5 + g.Random(6) + k / 30;
        PutStripPixel(g, i, x, v < 17 ? 17 : v);
      }
      break;
    }
    case 1: {
      const int32_t cAbs = std::abs(static_cast<int32_t>(color)) & 0xFF;
      for (int32_t i = top; i <= bottom; ++i) PutStripPixel(g, i, x, cAbs - i % 8);
      break;
    }
    case 2:
      for (int32_t i = top; i <= bottom; ++i) PutStripPixel(g, i, x, i - top);
      break;
    case 3:
      for (int32_t i = top; i <= bottom; ++i) PutStripPixel(g, i, x, (bottom - i) / 2);
      break;
    case 4:
      for (int32_t i = top; i <= bottom; ++i) PutStripPixel(g, i, x, c + (bottom - i) / 2);
      break;
    case 5:
      for (int32_t i = top; i <= bottom; ++i) PutStripPixel(g, i, x, c);
      break;
    case 6: {
      g.Random(1);  // adds 0
      for (int32_t i = top; i <= bottom; ++i) PutStripPixel(g, i, x, c + 5 - g.Random(8) - i / 15);
      break;
    }
    default: break;
  }
}

void RenderLandScape(Game& g) {
  const double c = g.Screen.Width / static_cast<double>(WORLDWIDTH - 1);
  const bool night = g.Screen.Scenario == tScenario::Night;
  for (int16_t i = 0; i < WORLDWIDTH; ++i) {
    const int16_t h = HeightAt(g, i);
    const int16_t texture = static_cast<int16_t>(i % 8);
    if (night) {
      VStripLine(g, i, 0, h, 0, 5);
      VStripLine(g, i, h, 199, texture, 0);
      const int16_t water = WaterAt(g, i);
      if (water != 0 && water < h) {
        const int16_t r = static_cast<int16_t>(std::nearbyint(std::sin(i / 6.0)));
        VStripLine(g, i, static_cast<int16_t>(water + r), h, 95, 4);
      }
    } else {
      VStripLine(g, i, h, 199, texture, 0);
      VStripLine(g, i, 0, h, 93, 6);
    }
    // The band's two draws in this order: the upper row's first.
    const int16_t bandTop = static_cast<int16_t>(h + g.Random(0));
    const int16_t bandBottom = static_cast<int16_t>(h + 4 + g.Random(8));
    VStripLine(g, i, bandTop, bandBottom, 42, 4);
    Dot(g, static_cast<int16_t>(std::nearbyint(i * c)), static_cast<int16_t>(h - 1),
        static_cast<uint8_t>(h));
    if (i % kPreviewRefreshColumns == kPreviewRefreshColumns - 1) g.plat.Refresh();
  }
  g.plat.Refresh();
}

void MakeStars(Game& g) {
  if (g.Screen.Scenario != tScenario::Night) return;
  for (int n = 0; n < WORLDWIDTH; ++n) {
    const int32_t x = 2 + g.Random(2595);
    const int16_t top = Min(HeightAt(g, x), WaterAt(g, x));
    // Below row 4 the range wraps to 65532..65535: such stars end up in row 198.
    int32_t y = 2 + static_cast<int32_t>(g.Random(static_cast<uint16_t>(top - 4)));
    if (y > 198) y = 198;
    StripAt(g, y, x) = static_cast<uint8_t>(g.Random(12));
    if (g.Random(15) == 0) {
      StripAt(g, y, x) = 6;
      StripAt(g, y - 1, x) = 85;
      StripAt(g, y + 1, x) = 85;
      StripAt(g, y, x - 1) = 85;
      StripAt(g, y, x + 1) = 85;
    }
  }
}

uint8_t& HeightAt(Game& g, int32_t column) {
  if (!g.HeightTable || column < 0 || column >= WORLDWIDTH) {
    throw RunError(kRangeCheck,
                   "ground table column " + std::to_string(column) + " outside the world");
  }
  return g.HeightTable[column];
}

uint8_t& WaterAt(Game& g, int32_t column) {
  if (!g.WaterTable || column < 0 || column >= WORLDWIDTH) {
    throw RunError(kRangeCheck,
                   "water table column " + std::to_string(column) + " outside the world");
  }
  return g.WaterTable[column];
}

uint8_t& StripAt(Game& g, int32_t row, int32_t column) {
  if (row < 0 || row >= WORLDHEIGHT || column < 0 || column >= WORLDWIDTH || !g.Strip[row]) {
    throw RunError(kRangeCheck, "world pixel (" + std::to_string(column) + ", " +
                                    std::to_string(row) + ") outside the world");
  }
  return g.Strip[row][column];
}

}  // namespace qav
