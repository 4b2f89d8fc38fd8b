// Helpers for the world tests: picture files whose records each show one colour, and an
// independent copy of the generator's formula.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
