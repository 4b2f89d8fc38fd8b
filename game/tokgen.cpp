/*
 * Turns text into a number in one strict pass, where a malformed character or an excessive size
 * gives 0, and sounds a beep that blocks its caller and counts itself in the game state.
 */
#include "tokgen.h"

#include <cstdint>

#include "main.h"
#include "platform.h"

namespace qav {

bool FileExist(const std::string& fileName) { return GameFile::CanOpenForReading(fileName); }

int16_t FVal(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;  // blanks only
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  }
  if (i == s.size()) return 0;  // no digits
  const uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  uint64_t value = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return 0;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Tested after each digit, so value is at most 2147483648 before the next multiplication and
    // cannot overflow 64 bits.
    if (value > limit) return 0;
  }
  int64_t signedValue = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  // Keeps the low 16 bits as a signed number: "40000" gives -25536 and "$FFFF" gives -1.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(signedValue) & 0xFFFFu));
}

void Bop(Game& g) {
  g.plat.NoSound();
  g.plat.Sound(80);
  ++g.BopCount;
  g.plat.Delay(100);
  g.plat.NoSound();
}

}  // namespace qav
