/*
 * Sets up the plain values the tests start from or compare with: a building record and expected
 * frame pages.
 */
#include "world_pieces.h"

#include "types.h"

namespace qav::testdata {

tBuilding& StandBuilding(tBuilding& b, int32_t mapX, int32_t mapY, tBuildingKind kind,
                         int16_t health, tTeam owner) {
  b.MapX = mapX;
  b.Mapy = mapY;
  b.Width = 16;
  b.Height = 16;
  b.Health = health;
  b.Kind = kind;
  b.Owner = owner;
  return b;
}

std::vector<uint8_t> BlankPage() { return std::vector<uint8_t>(PAGESIZE, kPageBackground); }

std::vector<uint8_t> PageWithSquare(int x, int y, uint8_t colour) {
  std::vector<uint8_t> page = BlankPage();
  for (int row = y; row < y + 16; ++row)
    for (int col = x + 1; col < x + 16; ++col) page[row * 320 + col] = colour;
  // For (100, 90) this is index 106 * 320 + 101, so row y + 16 must still lie on the page.
  page[(y + 16) * 320 + x + 1] = colour;
  return page;
}

}  // namespace qav::testdata
