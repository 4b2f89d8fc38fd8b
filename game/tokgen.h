// Small general routines: file test, text to number, the short beep, min and max.
#pragma once

#include <cstdint>
#include <string>

namespace qav {

struct Game;

// True when the file can be opened for reading (a read-only file counts as existing).
bool FileExist(const std::string& fileName);
// The number in `s` (decimal, or '$' and hexadecimal), low 16 bits; 0 when `s` is not a number.
int16_t FVal(const std::string& s);
// 80 Hz for 100 ms, holding the caller; silence before and after.
void Bop(Game& g);
inline int16_t Max(int16_t a, int16_t b) { return a > b ? a : b; }
inline int16_t Min(int16_t a, int16_t b) { return a < b ? a : b; }

}  // namespace qav
