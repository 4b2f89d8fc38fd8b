// The shown screen as 8-bit RGB: how every picture of it written to a file looks, whichever
// program writes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform.h"

namespace qav {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

// The first 64000 bytes of `screen` through `palette` (6-bit components) as RGB triples, row
// by row from the top.
inline std::vector<uint8_t> ScreenToRgb(const uint8_t* screen,
                                        const std::array<uint8_t, 768>& palette) {
  constexpr size_t kPixels = static_cast<size_t>(kScreenWidth) * kScreenHeight;
  std::vector<uint8_t> rgb(kPixels * 3);
  for (size_t i = 0; i < kPixels; ++i) {
    const size_t c = screen[i] * 3u;
    rgb[3 * i + 0] = ScaleComponent(palette[c + 0]);
    rgb[3 * i + 1] = ScaleComponent(palette[c + 1]);
    rgb[3 * i + 2] = ScaleComponent(palette[c + 2]);
  }
  return rgb;
}

}  // namespace qav
