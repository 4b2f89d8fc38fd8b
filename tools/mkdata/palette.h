// The palette source: index ranges with a name and a colour or a gradient, 6-bit components.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mkdata {

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;
};

struct Palette {
  std::array<Rgb6, 256> colour{};
  // Name of an entry -> its first index; "name+k" in a legend addresses the k-th index after it.
  std::map<std::string, int> names;

  // A legend's colour reference: a number 0..255, a name, or name+k. Throws std::invalid_argument.
  int Resolve(const std::string& ref) const;
  // The 768-byte file: R, G, B per index.
  std::vector<uint8_t> Bytes() const;
};

// Reads data/palette.txt. Later lines override earlier ones; every index must end up defined.
Palette ReadPalette(const std::string& path);

}  // namespace mkdata
