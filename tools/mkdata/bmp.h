// A 24-bit Windows bitmap writer (bottom-up rows, each padded to 4 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mkdata {

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
};

struct Picture24 {
  int w = 0, h = 0;
  std::vector<Rgb8> px;  // row by row from the top
  Picture24(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}
  Rgb8& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  const Rgb8& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

std::vector<uint8_t> EncodeBmp(const Picture24& pic);

}  // namespace mkdata
