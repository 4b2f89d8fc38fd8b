// Pixel-art sources: a text grid, one character per pixel, read through a legend of
// palette references, with optional per-colour vote weights and hand touch-ups of
// generated rotations.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "palette.h"

namespace mkdata {

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // palette indices, row by row; 0 is transparent

  Image() = default;
  Image(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height, 0) {}
  uint8_t at(int x, int y) const {
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : px[y * w + x];
  }
  void set(int x, int y, uint8_t c) { px[y * w + x] = c; }
  bool operator==(const Image& o) const { return w == o.w && h == o.h && px == o.px; }
};

struct Sprite {
  std::string path;
  Image image;
  std::map<char, int> legend;     // character -> palette index
  std::array<int, 256> weight{};  // vote weight of each palette index in rotations
  std::map<int, Image> touchups;  // bearing index (1-based) -> drawn replacement
  bool smooth = true;             // enlarge with Scale2x before turning (else nearest)
  double clearShare = 0.62;       // share of transparent votes a transparent pixel needs
};

// Reads a sprite source. Grammar:
//   size W H
//   weight C N            (optional, repeatable: character C counts N times in a vote)
//   turn smooth|nearest S (optional: enlargement, share of transparent votes to win)
//   legend ... end        (lines "C ref", ref a palette index, name or name+k)
//   grid ... end          (H rows of W characters)
//   touchup N ... end     (optional: H rows replacing generated picture N)
Sprite ReadSprite(const std::string& path, const Palette& pal);

// The picture as text in the sprite's own legend (for copying into a touch-up block).
std::string ImageToText(const Image& image, const Sprite& sprite);

}  // namespace mkdata
