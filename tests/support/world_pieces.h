// Pieces of the game's world for tests: a building as the level stands it, and the frame page
// as the drawing tests expect it.
#pragma once

#include <cstdint>
#include <vector>

#include "buildings.h"

namespace qav::testdata {

// Writes into `b` a building of `kind` whose 16 x 16 picture stands with its top left corner at
// (mapX, mapY), in hundredths of a pixel: whole (health 1) unless told, the Red team's unless
// told. Its other fields (its shots, its place on the screen) stay as they were.
tBuilding& StandBuilding(tBuilding& b, int32_t mapX, int32_t mapY, tBuildingKind kind,
                         int16_t health = 1, tTeam owner = tTeam::Red);

// The frame page's colour before a drawing test draws: no picture of the tests has it.
constexpr uint8_t kPageBackground = 0xAB;
// The frame page all of kPageBackground.
std::vector<uint8_t> BlankPage();
// The blank page with a square of `colour` drawn at (x, y), as a 16 x 16 picture with a
// transparent first column and coloured tail bytes draws: columns x+1..x+15 of rows y..y+15,
// and the tail byte under column x+1.
std::vector<uint8_t> PageWithSquare(int x, int y, uint8_t colour);

}  // namespace qav::testdata
