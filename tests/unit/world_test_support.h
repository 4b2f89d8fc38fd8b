// Helpers for the world tests: picture files whose records each show one colour, and an
// independent copy of the generator's formula.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "projectiles.h"
#include "test_data.h"

namespace worldtest {

using qav::testdata::GamePicture;

// The colour of record 0 of each picture file in the square pictures; record r shows base + r.
inline uint8_t SquareBase(const GamePicture& pic) {
  static const std::map<std::string, uint8_t> bases = {
      {"dead1.pic", 103},   {"tdead1.pic", 106}, {"fact4.pic", 109},
      {"petrol3.pic", 112}, {"tank5.pic", 115},  {"hangar2.pic", 118},
      {"bomb32.pic", 60},   {"rqav32.pic", 150}, {"Lqav32.pic", 200}};
  return bases.at(pic.name);
}

// A filled square with a transparent first column, tail bytes included, so each record draws
// its own colour.
inline uint8_t SquarePixel(const GamePicture& pic, int record, size_t byte) {
  const bool border = byte % static_cast<size_t>(pic.side + 1) == 0;
  return border ? 0 : static_cast<uint8_t>(SquareBase(pic) + record);
}

// The game's generator written out again:
// state := state * 134775813 + 1, draw := state * n div 2^32.
struct RefRandom {
  uint32_t seed = 0;
  uint16_t operator()(uint16_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint16_t>((static_cast<uint64_t>(seed) * n) >> 32);
  }
};

// A 16 x 16 picture drawn whole or not at all, with the window's left edge at world column 1000:
// ScreenX = MapX div 100 - 1000, Screeny = Mapy div 100.
struct WholePictureCase {
  int32_t mapX, mapY;
  int16_t screenX, screenY;
  bool drawn;
};
inline const WholePictureCase kWholePictureCases[] = {
    {130300, 5000, 303, 50, true},                                     // right corner at 319
    {130399, 5099, 303, 50, true},    {130400, 5000, 304, 50, false},  // right corner at 320
    {100000, 5000, 0, 50, false},                                      // column 0 is outside
    {100100, 5000, 1, 50, true},      {99500, 5000, -5, 50, false},
    {150000, 5000, 500, 50, false},   {120000, 0, 200, 0, false},       // row 0 is outside
    {120000, 100, 200, 1, true},      {120000, 18300, 200, 183, true},  // bottom corner at 199
    {120000, 18400, 200, 184, false},                                   // bottom corner at 200
    {120000, -1600, 200, -16, false},
};

// Every field of a slot, so a comparison sees any write.
inline auto Fields(const qav::tBullet& b) {
  return std::make_tuple(b.MapX, b.Mapy, b.ScreenX, b.Screeny, b.Width, b.Height, b.XSpeed,
                         b.YSpeed, b.Used, static_cast<int>(b.Owner), b.Color, b.Age,
                         static_cast<int>(b.Kind));
}
inline auto Fields(const qav::tBomb& b) {
  return std::make_tuple(b.MapX, b.Mapy, b.ScreenX, b.Screeny, b.Width, b.Height, b.XSpeed,
                         b.YSpeed, b.Used, static_cast<int>(b.Owner), b.Angle);
}

// One piece of shrapnel as an explosion throws it.
struct Piece {
  int32_t xSpeed, ySpeed;
  int16_t color;
};

// One shrapnel colour inside band k, from the table of colour bands.
inline int16_t BandColour(RefRandom& r, int k) {
  if (k <= 6) return static_cast<int16_t>(152 + r(7));
  if (k <= 11) return static_cast<int16_t>(48 + r(8));
  if (k <= 15) return static_cast<int16_t>(20 + r(11));
  if (k <= 20) return static_cast<int16_t>(r(15));
  return static_cast<int16_t>(82 + r(29));
}

// The draws of an explosion that makes `made` pieces: the band first, then per piece its two
// speeds and its colour.
inline std::vector<Piece> ExpectedPieces(RefRandom& r, int made, int force) {
  const int k = r(28);
  std::vector<Piece> pieces;
  for (int i = 0; i < made; ++i) {
    Piece piece;
    piece.xSpeed = r(static_cast<uint16_t>(force)) - force / 2;
    piece.ySpeed = r(static_cast<uint16_t>(force)) - force / 2;
    piece.color = BandColour(r, k);
    pieces.push_back(piece);
  }
  return pieces;
}

}  // namespace worldtest
