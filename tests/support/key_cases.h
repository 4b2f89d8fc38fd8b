// The PC keys the keyboard tests name: a key's USB HID usage (SDL's scancode) and its browser
// name, with the bytes it sends; one table for the key table's test and the SDL backend's.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace qav::testdata {

struct PcKeyCase {
  uint32_t usage;              // USB HID keyboard usage, as SDL's scancodes number them
  const char* code;            // KeyboardEvent.code
  std::vector<int> make, brk;  // none for a key no PC keyboard has
};

const std::vector<PcKeyCase>& PcKeyCases();

inline void PrintTo(const PcKeyCase& c, std::ostream* os) {
  *os << '"' << c.code << "\" (usage " << c.usage << ")";
}

}  // namespace qav::testdata
