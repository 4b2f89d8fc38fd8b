// Picture files and run-length sprites.
#pragma once

#include <cstdint>
#include <string>

#include "types.h"

namespace qav {

struct Game;

constexpr uint8_t SKIP = 1;
constexpr uint8_t COPY = 2;
constexpr int PICOFFSET = 4;

// Record size of a picture file from the header of its first record.
uint16_t PicRecordSize(int16_t width, int16_t height);
int16_t FImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GenLoadPic(Game& g, const std::string& filename, int16_t recNum, PicHandle& where);
void EncodeRLE(Game& g, PicHandle& pic, uint16_t len);
void ShowImageRLE(Game& g, const uint8_t* pic, int16_t width, int16_t height, int16_t x, int16_t y);
void FreePic(Game& g, PicHandle pic);

}  // namespace qav
