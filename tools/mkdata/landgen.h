// The landscape picture from readable parameters: rolling ground from seeded noise, hills
// and valleys, canyons, crags on the heights, lakes and a sea lying in basins, an open sea
// around islands, and level places for the buildings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bmp.h"
#include "landscape_file.h"

namespace mkdata {

struct Water {
  bool sea = false;
  int first = 0, last = 0;  // columns
  int depth = 0;            // rows from the surface down to the deepest ground
};

struct Hill {
  int centre = 0, halfWidth = 0;
  double rise = 0;       // rows upwards; negative digs a valley
  double sharpness = 1;  // 1 round, larger peaked
};

// A canyon: cut DEPTH rows into the ground from column FIRST to LAST, its walls the first and
// the last WALL columns of it, its floor level between them but for the ground's own rolling.
struct Canyon {
  int first = 0, last = 0;
  double depth = 0;
  int wall = 1;
};

struct Flat {
  int first = 0, last = 0;
  int level = -1;  // the ground row there; -1: the mean of the ground it replaces
};

// Columns where no ground may stand above `row`: room for a take-off with the nose level.
struct Clear {
  int first = 0, last = 0;
  int row = 0;
};

struct LandParams {
  uint64_t seed = 1;
  int width = qav::WORLDWIDTH, height = qav::WORLDHEIGHT;  // the world's, by default
  double base = 150;
  int top = 110, bottom = 180;  // ground rows allowed
  double noiseAmp = 0, noiseWave = 256, persistence = 0.5;
  int octaves = 1;
  // Crags on the heights: noise of up to cragRows rows at the top row, none at the plain's.
  double cragRows = 0, cragWave = 64;
  std::vector<Hill> hills;
  std::vector<Canyon> canyons;
  std::vector<Flat> flats;
  int flatRamp = 20;
  std::vector<Clear> clears;
  std::vector<Water> waters;
  int shoreRise = 1;  // rows from the lower bank down to the water surface
  int beach = 0;      // columns over which higher banks slope down to the water
  int seaLevel = -1;  // the open sea's surface row, over all ground below it; -1: none
  int grassDepth = 4;
  Rgb8 grassTop{}, grassBottom{}, earthTop{}, earthDeep{}, waterTop{}, waterDeep{}, pad{};
};

struct Landscape {
  std::vector<int> ground;  // row of the first land pixel, per column
  std::vector<int> water;   // row of the water surface, or -1 without water
  Picture24 picture{0, 0};
};

LandParams ReadLandParams(const std::string& path);

// Builds the profile and paints the picture; throws std::runtime_error when the result
// breaks a rule the game needs (uneven building place, water on one, ground out of range,
// ground in a stretch that must stay clear).
Landscape MakeLandscape(const LandParams& p);

}  // namespace mkdata
