// The PC keyboard behind every backend: a physical key, named by its USB HID usage (SDL's
// scancodes are these) or by the name a browser gives it (KeyboardEvent.code), as the bytes of
// scan code set 1 the game reads. One table serves both, so every backend sends the same bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "scancodes.h"

namespace qav {

// One key of a PC keyboard in scan code set 1: its code, and whether kExtendedPrefix comes first.
struct PcKey {
  PcKey() = default;
  PcKey(Scan key, bool grey = false) : code(key), extended(grey), known(true) {}
  Scan code = Scan::Esc;
  bool extended = false;  // kExtendedPrefix comes first
  bool known = false;     // false: no key of a PC keyboard
};

// The PC key at the physical place of a USB HID keyboard usage (page 7); layout and NumLock
// change nothing.
PcKey PcKeyForUsage(uint32_t usage);

// The PC key at the physical place a browser's KeyboardEvent.code names ("KeyA", "ArrowLeft").
PcKey PcKeyForCode(std::string_view code);

// The USB HID usage of the key a browser's KeyboardEvent.code names; 0 for none.
uint32_t UsageForCode(std::string_view code);

// The bytes the keyboard sends for `key` going down (make) or up (break); returns the count.
int PcKeyBytes(PcKey key, bool down, uint8_t out[2]);

}  // namespace qav
